/*
 * Renders one moment of a transition between two picture files. parseTransitionArguments takes
 * known options out of its own copy of the arguments, so whatever remains at the end is an error.
 * renderTransitionFrame then loads both pictures and lets trans::OfflineTransition run the effect
 * to the requested moment; writing the frame is left to the caller.
 */
#include "transition_command.h"

#include "command_line.h"
#include "effect_table.h"
#include "offline_transition.h"

#include <QImageReader>

const char kTransitionUsage[] =
    "usage: saverkit transition --effect N --old A.png --new B.png [--duration MS] --at MS [--fps F]\n"
    "                           [--seed S] -o FRAME.png\n"
    "       saverkit transition --list\n"
    "  The frame effect N shows MS ms into its run from picture A to picture B, on a clock stepped at F\n"
    "  frames a second; --list prints the effect numbers and names.\n";

namespace {

// Returns nullopt_t, so a parser can report and leave in one statement. `error` may be null here,
// as the header's default argument allows.
std::nullopt_t wrong(QString* error, const QString& what) {
  if (error) *error = what;
  return std::nullopt;
}

}  // namespace

std::optional<TransitionRequest> parseTransitionArguments(QStringList arguments, QString* error) {
  TransitionRequest request;
  QString effect, duration, at, fps, seed;
  // The chain stops at the first option that fails, so `error` describes that one.
  if (!takeRequiredOption(arguments, {"--effect"}, effect, error) ||
      !takeRequiredOption(arguments, {"--old"}, request.oldPicture, error) ||
      !takeRequiredOption(arguments, {"--new"}, request.newPicture, error) ||
      !takeRequiredOption(arguments, {"--at"}, at, error) ||
      !takeRequiredOption(arguments, {"-o", "--output"}, request.output, error)) {
    return std::nullopt;
  }
  bool ok = true;
  request.effect = effect.toInt(&ok);
  if (!ok) return wrong(error, QStringLiteral("--effect %1 is not a number").arg(effect));
  request.atMs = at.toLongLong(&ok);
  if (!ok) return wrong(error, QStringLiteral("--at %1 is not a number of milliseconds").arg(at));
  if (takeOption(arguments, {"--duration"}, duration)) {
    request.durationMs = duration.toInt(&ok);
    // 0 is accepted, -1 is not; without the option the request keeps its 4000 ms.
    if (!ok || request.durationMs < 0) {
      return wrong(error, QStringLiteral("--duration %1 is not a number of milliseconds").arg(duration));
    }
  }
  if (takeOption(arguments, {"--fps"}, fps)) {
    request.fps = fps.toDouble(&ok);
    if (!ok || !(request.fps > 0 && request.fps <= 10000)) {
      return wrong(error, QStringLiteral("--fps %1 is not a rate above 0 and up to 10000").arg(fps));
    }
  }
  if (takeOption(arguments, {"--seed"}, seed)) {
    // toUInt also fails on overflow, so 4294967296 is refused instead of wrapping to 0.
    request.seed = seed.toUInt(&ok);
    if (!ok) return wrong(error, QStringLiteral("--seed %1 is not a number from 0 to 4294967295").arg(seed));
  }
  // Has to come last: an option not yet taken out would be reported as a leftover.
  if (const QString leftover = leftoverError(arguments, 0, {}); !leftover.isEmpty()) return wrong(error, leftover);
  return request;
}

namespace {

// Both pictures are brought to the same 32-bit format without alpha, whatever their files hold.
// `error` must not be null here, unlike in the parser.
std::optional<QImage> readPicture(const QString& path, QString* error) {
  QImageReader reader(path);
  QImage image = reader.read();
  if (image.isNull()) {
    *error = QStringLiteral("cannot read %1: %2").arg(path, reader.errorString());
    return std::nullopt;
  }
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

std::optional<QImage> renderTransitionFrame(const TransitionRequest& request, QString* error) {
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
