/*
 * Runs the pack command in one of two modes: from a JSON manifest, or from picture folders with
 * --pictures. runPackCommand takes the runtime and output options out of the arguments and passes
 * the rest to packManifest or packPictures, which produce a PackageBuilder. Both end in
 * writeSaver, which inspects the runtime and writes the output. Errors stop the run with an exit
 * status, while warnings are printed and packing goes on.
 */
#include "pack_command.h"

#include "command_line.h"
#include "manifest_loader.h"
#include "package_checks.h"
#include "picture_folder.h"
#include "saver_runtime.h"

#include <QFileInfo>

using namespace package;

namespace {

// Folders with at least this many files report their progress.
constexpr size_t kProgressFrom = 200;

// For mistakes in the command line itself; problems met while packing go through failure(), so
// that the two keep separate exit statuses.
int wrongUse(QTextStream& err, const QString& reason) { return argumentError(err, QStringLiteral("pack"), reason); }

int failure(QTextStream& err, const QString& reason) { return commandFailure(err, reason); }

// Flushed at once, so the warning shows before packing that may take a while.
void warn(QTextStream& err, const QString& reason) {
  err << "saverkit: warning: " << reason << "\n";
  err.flush();
}

// Returns 0 once the saver is written. An empty `runtimePath` means that no source named a
// runtime.
int writeSaver(const PackageBuilder& builder, const QString& runtimePath, const QString& output, QTextStream& err) {
  if (runtimePath.isEmpty()) {
    return failure(err, QStringLiteral("no saver runtime found; name one with --runtime (or SAVERKIT_RUNTIME)"));
  }
  QString error;
  const auto runtime = SaverRuntime::inspect(runtimePath, &error);
  if (!runtime) return failure(err, error);
  if (runtime->heldPackage) {
    warn(err, QStringLiteral("%1 is a saver already; its package is left out and its runtime alone is used")
                  .arg(runtimePath));
  }
  // runtimeBytes comes from the inspection, so a package already held by the runtime file is not
  // carried into the new saver.
  if (!builder.writeSaver(runtimePath, output, &error, runtime->runtimeBytes)) return failure(err, error);
  return 0;
}

// Range errors can be softened to a warning by --allow-out-of-range; a preview or banner that is
// not a BMP still stops packing. The flag is removed before leftoverError counts the remaining
// arguments.
int packManifest(QStringList arguments, QString runtime, const QString& output, QTextStream& err) {
  // Packages made to try the runtime on values outside their range.
  const bool rangeWarnsOnly = arguments.removeAll(QStringLiteral("--allow-out-of-range")) > 0;
  if (const QString wrong = leftoverError(arguments, 1, QStringLiteral("MANIFEST.json")); !wrong.isEmpty()) {
    return wrongUse(err, wrong);
  }
  QString error;
  ManifestExtras extras;
  const auto builder = ManifestLoader::load(arguments[0], &error, &extras);
  if (!builder) return failure(err, error);
  // Passing the given fields limits the check to what the manifest sets. The check stops at its
  // first finding, so one warning may stand for several bad values.
  if (const auto wrong = PackageChecks::rangeError(*builder, &extras.givenFields)) {
    if (!rangeWarnsOnly) return failure(err, *wrong);
    warn(err, *wrong);
  }
  if (const auto wrong = PackageChecks::bitmapError(*builder)) return failure(err, *wrong);
  for (const QString& line : PackageChecks::undecodableItems(*builder)) warn(err, line);
  // A runtime from the command line wins over the manifest's, and the default path comes last.
  if (runtime.isEmpty()) runtime = extras.runtime;
  if (runtime.isEmpty()) runtime = SaverRuntime::defaultPath();
  return writeSaver(*builder, runtime, output, err);
}

// Options are taken out first, so what remains must be folders.
int packPictures(QStringList arguments, QString runtime, const QString& output, QTextStream& err) {
  PictureFolder::Options options;
  QString seconds;
  takeOption(arguments, {"--name"}, options.name);
  if (takeOption(arguments, {"--seconds"}, seconds)) {
    bool ok = false;
    options.seconds = seconds.toInt(&ok);
    // PackageChecks is not run in this mode, so the 1 to 1000 limit is enforced here.
    if (!ok || options.seconds < 1 || options.seconds > 1000) {
      return wrongUse(err, QStringLiteral("--seconds is %1; it must be a whole number from 1 to 1000").arg(seconds));
    }
  }
  for (const QString& argument : arguments) {
    if (argument.startsWith('-')) return wrongUse(err, QStringLiteral("unknown option %1").arg(argument));
  }
  if (arguments.isEmpty()) return wrongUse(err, QStringLiteral("--pictures needs at least one folder"));
  // "out/my.trip.scr" gives the name "my.trip".
  if (options.name.isEmpty()) options.name = QFileInfo(output).completeBaseName();

  QString error;
  int skipped = 0;
  const auto media = PictureFolder::scan(arguments, &skipped, &error);
  if (!error.isEmpty()) return failure(err, error);
  if (media.empty()) return failure(err, QStringLiteral("no picture or video the saver can show in %1").arg(arguments.join(", ")));
  if (skipped > 0) warn(err, QStringLiteral("%1 files are neither pictures nor videos the saver can show; left out").arg(skipped));

  PackageBuilder builder = PictureFolder::build(media, options);
  if (media.size() >= kProgressFrom) {
    builder.itemProgress = [&err](size_t done, size_t total) {
      // Reports about ten times: with 250 files the step is 26, giving lines at 26, 52 and so on
      // to 234, then a last one at 250.
      if (done % (total / 10 + 1) == 0 || done == total) {
        err << "saverkit: packed " << done << " of " << total << " files\n";
        err.flush();
      }
    };
  }
  if (runtime.isEmpty()) runtime = SaverRuntime::defaultPath();
  return writeSaver(builder, runtime, output, err);
}

}  // namespace

// --runtime may be absent, but once present it needs a value; the output is required. Both are
// removed before the mode is chosen, so their values are not mistaken for a manifest or folder.
int runPackCommand(QStringList arguments, QTextStream& err) {
  QString runtime, output, wrong;
  if (arguments.contains(QStringLiteral("--runtime")) && !takeRequiredOption(arguments, {"--runtime"}, runtime, &wrong)) {
    return wrongUse(err, wrong);
  }
  if (!takeRequiredOption(arguments, {"-o", "--output"}, output, &wrong)) return wrongUse(err, wrong);
  if (arguments.removeAll(QStringLiteral("--pictures")) > 0) return packPictures(arguments, runtime, output, err);
  return packManifest(arguments, runtime, output, err);
}
