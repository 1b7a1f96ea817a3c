/*
 * Turns a command line into a TransitionRequest, then renders from it the single frame on screen
 * at the requested moment. Parsing touches no files, so an unreadable picture shows up only during
 * rendering. The effect listing needs no request and reads straight from the effect table.
 */
#include "transition_command.h"

#include "command_line.h"
#include "effect_table.h"
#include "offline_transition.h"

#include <QImageReader>

std::optional<TransitionRequest> parseTransitionArguments(QStringList arguments) {
  TransitionRequest request;
  QString effect, duration, at, fps, seed;
  if (!takeOption(arguments, {"--effect"}, effect) || !takeOption(arguments, {"--old"}, request.oldPicture) ||
      !takeOption(arguments, {"--new"}, request.newPicture) || !takeOption(arguments, {"--at"}, at) ||
      !takeOption(arguments, {"-o", "--output"}, request.output)) {
    return std::nullopt;
  }
  bool ok = true;
  request.effect = effect.toInt(&ok);
  if (!ok) return std::nullopt;
  request.atMs = at.toLongLong(&ok);
  if (!ok) return std::nullopt;
  // An absent option keeps the struct's default, while a present but malformed one rejects the
  // whole command line.
  if (takeOption(arguments, {"--duration"}, duration)) {
    request.durationMs = duration.toInt(&ok);
    if (!ok || request.durationMs < 0) return std::nullopt;
  }
  if (takeOption(arguments, {"--fps"}, fps)) {
    request.fps = fps.toDouble(&ok);
    if (!ok || !(request.fps > 0 && request.fps <= 10000)) return std::nullopt;
  }
  if (takeOption(arguments, {"--seed"}, seed)) {
    request.seed = seed.toUInt(&ok);
    if (!ok) return std::nullopt;
  }
  // Leftover arguments, such as a misspelled option, make the command line malformed.
  if (!arguments.isEmpty()) return std::nullopt;
  return request;
}

namespace {

std::optional<QImage> readPicture(const QString& path, QString* error) {
  QImageReader reader(path);
  QImage image = reader.read();
  if (image.isNull()) {
    *error = QStringLiteral("cannot read %1: %2").arg(path, reader.errorString());
    return std::nullopt;
  }
  // Both pictures reach the transition in one 32-bit format without an alpha channel, whatever
  // their files held.
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

std::optional<QImage> renderTransitionFrame(const TransitionRequest& request, QString* error) {
  // The old picture is read first, so if both are unreadable the error names only that one.
  const auto oldFrame = readPicture(request.oldPicture, error);
  if (!oldFrame) return std::nullopt;
  const auto newFrame = readPicture(request.newPicture, error);
  if (!newFrame) return std::nullopt;
  trans::OfflineTransition transition(*oldFrame, *newFrame,
                                      {request.effect, request.durationMs, request.fps, request.seed});
  return transition.frameAt(request.atMs);
}

void listEffects(QTextStream& out) {
  for (const trans::EffectEntry& effect : trans::effectTable()) {
    out << effect.number << "\t" << effect.name << "\n";
  }
  out.flush();
}
