/*
 * Looks up a sub-command by name in kCommands and runs its handler on the arguments that follow
 * the name. The handlers share one signature so that they fit the table, and their exit status is
 * passed back unchanged. They keep two kinds of failure apart: argumentError for a command line
 * that is wrong, commandFailure for work that could not be done. Most of the package reading,
 * packing and rendering is done by functions from other headers; extract puts its steps together
 * here.
 */
#include "saverkit_commands.h"

#include "command_line.h"

#include "extraction.h"
#include "hack_installer.h"
#include "pack_command.h"
#include "package_unpacker.h"
#include "package_json.h"
#include "package_reader.h"
#include "render_command.h"
#include "transition_command.h"
#include "windows1252.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

using namespace package;

namespace {

const char kPackUsage[] =
    "usage: saverkit pack MANIFEST.json [--runtime RUNTIME] [--allow-out-of-range] -o OUT\n"
    "       saverkit pack --pictures DIR... -o OUT [--name NAME] [--seconds S] [--runtime RUNTIME]\n"
    "  OUT is a copy of RUNTIME with the package the manifest describes appended; with\n"
    "  --pictures, a saver of every picture and video in the folders (recursively, in name\n"
    "  order). Without --runtime: SAVERKIT_RUNTIME, else the runtime installed beside saverkit.\n";

// Only fits runPackCommand to the table's signature; the output stream is not used.
int pack(const QStringList& arguments, QTextStream&, QTextStream& err) { return runPackCommand(arguments, err); }

const char kUnpackUsage[] =
    "usage: saverkit unpack SAVER DIR\n"
    "  Writes DIR/manifest.json and the files it names; saverkit pack DIR/manifest.json -o OUT\n"
    "  packs them back into the same bytes.\n";

int unpack(const QStringList& arguments, QTextStream&, QTextStream& err) { return runUnpackCommand(arguments, err); }

const char kInspectUsage[] =
    "usage: saverkit inspect SAVER --json\n"
    "  The package as read: header fields by name, text slots, records, named resources, captions.\n";

// `--json` is taken out wherever it stands and is not required: the output is JSON with or without
// it. The argument check has to come before arguments[0] is used.
int inspect(const QStringList& given, QTextStream& out, QTextStream& err) {
  QStringList arguments = given;
  arguments.removeAll(QStringLiteral("--json"));
  if (const QString wrong = leftoverError(arguments, 1, QStringLiteral("SAVER")); !wrong.isEmpty()) {
    return argumentError(err, "inspect", wrong);
  }
  QString error;
  const auto package = PackageReader::read(arguments[0], ReadScope::Everything, &error);
  if (!package) return commandFailure(err, QStringLiteral("%1: %2").arg(arguments[0], error));
  out << QJsonDocument(packageToJson(*package)).toJson(QJsonDocument::Indented);
  out.flush();
  return 0;
}

// nullopt means that the name is unknown, not that the package lacks the part: a known name gives
// a block even then, and the caller has to look at its size. Names are matched with their case, so
// `exitbanner` is unknown.
std::optional<DataBlock> namedBlock(const SaverPackage& package, const QString& what) {
  if (what == "preview") return package.previewBlock();
  if (what == "banner") return package.bannerBlock();
  if (what == "exitBanner") return package.exitBannerBlock();
  if (what == "logo") return package.logoBlock();
  if (what == "backImage") return package.backImageBlock();
  if (what == "flashModule") return package.flashModuleBlock();
  return std::nullopt;
}

// Indexes count from 0: in a package with three items, 0 to 2 give a block and 3 gives nullopt. An
// unknown kind gives nullopt as well.
std::optional<DataBlock> indexedBlock(const SaverPackage& package, const QString& kind, int index) {
  if (kind == "item") {
    if (index >= 0 && index < int(package.items.size())) return package.itemBlock(index);
  } else if (kind == "music") {
    if (index >= 0 && index < int(package.music.size())) return package.musicBlock(index);
  } else if (kind == "mask") {
    if (index >= 0 && index < int(package.masks.size())) return package.maskBlock(index);
  } else if (kind == "sound") {
    if (index >= 0 && index < int(package.enterSounds.size())) return package.enterSoundBlock(index);
  }
  return std::nullopt;
}

// QSaveFile writes to a temporary file and puts it in place of `path` only at commit. The
// conditions run from left to right, so after a failed open or a short write commit is not reached
// and an earlier file at `path` stays as it was.
bool writeFile(const QString& path, const QByteArray& bytes, QString* error) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return false;
  }
  return true;
}

const char kExtractUsage[] =
    "usage: saverkit extract SAVER (item|music|mask|sound) N -o FILE\n"
    "       saverkit extract SAVER resource NAME -o FILE\n"
    "       saverkit extract SAVER (preview|banner|exitBanner|logo|backImage|flashModule) -o FILE\n"
    "  One part of the package, inflated, as it was packed.\n";

int extract(const QStringList& given, QTextStream&, QTextStream& err) {
  QStringList arguments = given;
  QString output, wrong;
  // The output option is taken out first so that the rest can be read by position: the saver, the
  // part, then the number or the resource name.
  if (!takeRequiredOption(arguments, {"-o", "--output"}, output, &wrong)) return argumentError(err, "extract", wrong);
  // value(1) gives an empty string when the part is missing, where arguments[1] would be out of
  // range.
  const QString kind = arguments.value(1);
  const bool indexed = QStringList{"item", "music", "mask", "sound", "resource"}.contains(kind);
  // An empty package is enough here, because namedBlock chooses by name alone; a misspelt part is
  // thus reported before the saver is read. The size test leaves a part that is missing altogether
  // to the next check.
  if (arguments.size() >= 2 && !indexed && !namedBlock(SaverPackage{}, kind)) {
    return argumentError(err, "extract", QStringLiteral("there is no part called \"%1\"").arg(kind));
  }
  // `extract SAVER item -o FILE` leaves two words where three are needed, so the message asks for
  // N; `extract SAVER logo -o FILE` needs just the two.
  wrong = leftoverError(arguments, indexed ? 3 : 2,
                        arguments.isEmpty() ? QStringLiteral("SAVER") : indexed ? QStringLiteral("N") : QStringLiteral("the part"));
  if (!wrong.isEmpty()) return argumentError(err, "extract", wrong);
  const QString saver = arguments[0];

  QString error;
  const auto package = PackageReader::read(saver, ReadScope::Everything, &error);
  if (!package) return commandFailure(err, QStringLiteral("%1: %2").arg(saver, error));

  QByteArray bytes;
  // "resource" is in the indexed list only because it takes a third word. That word is a name, so
  // it is dealt with here, before anything is parsed as a number, and is looked up in
  // Windows-1252.
  if (kind == "resource") {
    if (!package->resources.ReadStream(bytes, toWindows1252(arguments[2]))) {
      return commandFailure(err, QStringLiteral("%1: no readable resource named \"%2\"").arg(saver, arguments[2]));
    }
  } else {
    std::optional<DataBlock> block;
    if (indexed) {
      bool ok = false;
      const int index = arguments[2].toInt(&ok);
      // Text that is no number is a wrong command line, while a number past the end, such as 7 in
      // a package with three items, is a failure of the work. The two give different exit
      // statuses.
      if (!ok) return argumentError(err, "extract", QStringLiteral("%1 is not a number").arg(arguments[2]));
      block = indexedBlock(*package, kind, index);
      if (!block) return commandFailure(err, QStringLiteral("%1: there is no %2 %3").arg(saver, kind, arguments[2]));
    } else {
      // The block is always set here: the name has already passed the same lookup on the empty
      // package.
      block = namedBlock(*package, kind);
      // An empty file would look like a part that is there.
      if (block->size <= 0) return commandFailure(err, QStringLiteral("%1 has no %2").arg(saver, kind));
    }
    const auto data = readBlock(*package, *block);
    if (!data) return commandFailure(err, QStringLiteral("%1: the %2 data are damaged").arg(saver, kind));
    bytes = *data;
  }
  // The output is opened only once all the bytes are in memory, so damaged data leave an existing
  // file untouched.
  if (!writeFile(output, bytes, &error)) return commandFailure(err, error);
  return 0;
}

// A request that does not parse ends as a usage error before the saver is opened; whatever goes
// wrong after that is reported as failed work.
int render(const QStringList& arguments, QTextStream&, QTextStream& err) {
  QString wrong;
  const auto request = parseRenderArguments(arguments, &wrong);
  if (!request) return argumentError(err, "render", wrong);
  QString error;
  if (!runRender(*request, &error)) return commandFailure(err, error);
  return 0;
}

int transition(const QStringList& arguments, QTextStream& out, QTextStream& err) {
  // `--list` counts only as the sole argument; together with others it goes to the parser like any
  // other word.
  if (arguments == QStringList{"--list"}) {
    listEffects(out);
    return 0;
  }
  QString wrong;
  const auto request = parseTransitionArguments(arguments, &wrong);
  if (!request) return argumentError(err, "transition", wrong);
  QString error;
  const auto frame = renderTransitionFrame(*request, &error);
  if (!frame) return commandFailure(err, error);
  // writeFrame is shared with render, so here too the suffix of the output chooses the picture
  // format.
  if (!writeFrame(*frame, request->output, &error)) return commandFailure(err, error);
  return 0;
}

// The commands, in the order the overall usage lists them. A new command is
// one line here and its usage string beside its code.
const SaverkitCommand kCommands[] = {
    {"pack", kPackUsage, pack},
    {"unpack", kUnpackUsage, unpack},
    {"inspect", kInspectUsage, inspect},
    {"extract", kExtractUsage, extract},
    {"render", kRenderUsage, render},
    {"transition", kTransitionUsage, transition},
    {"install-hack", kInstallHackUsage, runInstallHack},
    {"uninstall-hack", kUninstallHackUsage, runUninstallHack},
};

// Finds the help option at any position after the command, even where it would have been the value
// of another option.
bool asksForHelp(const QStringList& arguments) {
  return arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"));
}

// The caller chooses the stream: help that was asked for goes to `out`, a missing command to
// `err`.
void printOverallUsage(QTextStream& stream) {
  stream << "usage: saverkit COMMAND ARGUMENTS...   (saverkit COMMAND --help: one command's usage)\n"
            "       saverkit --version\n"
            "commands:\n";
  for (const SaverkitCommand& command : kCommands) {
    // The usage lines without their explanation.
    for (const QString& line : QString::fromUtf8(command.usage).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      if (line.startsWith(QLatin1String("  "))) break;
      stream << "  " << line.mid(QStringLiteral("usage: ").size()) << "\n";
    }
  }
  stream.flush();
}

}  // namespace

int runSaverkit(const QStringList& arguments, QTextStream& out, QTextStream& err) {
  // Without arguments the name is empty; it matches no command and reaches the usage text at the
  // end.
  const QString name = arguments.value(0);
  // `--version` followed by anything else is not taken here and ends as an unknown command.
  if (name == "--version" && arguments.size() == 1) {
    out << "saverkit " << SAVERKIT_VERSION << "\n";
    out.flush();
    return 0;
  }
  if (name == "--help" || name == "-h" || name == "help") {
    // "saverkit help COMMAND" is "saverkit COMMAND --help".
    if (arguments.size() == 2) return runSaverkit({arguments[1], QStringLiteral("--help")}, out, err);
    printOverallUsage(out);
    return 0;
  }
  for (const SaverkitCommand& command : kCommands) {
    if (name != QLatin1String(command.name)) continue;
    const QStringList rest = arguments.mid(1);
    // Tested before the handler runs, so `saverkit pack --help` prints the usage without
    // complaining about missing arguments, and no work is started.
    if (asksForHelp(rest)) {
      out << command.usage;
      out.flush();
      return 0;
    }
    return command.run(rest, out, err);
  }
  // Running saverkit without a command is an error, so the usage goes to `err` with the usage
  // status, whereas asking for help returns 0.
  if (name.isEmpty()) {
    printOverallUsage(err);
    return kExitUsage;
  }
  err << "saverkit: there is no command \"" << name << "\" (saverkit --help lists them)\n";
  err.flush();
  return kExitUsage;
}
