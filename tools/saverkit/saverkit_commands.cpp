#include "saverkit_commands.h"

#include "command_line.h"

#include "extraction.h"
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

const char kUsage[] =
    "usage: saverkit pack MANIFEST.json [--runtime RUNTIME] [--allow-out-of-range] -o OUT\n"
    "       saverkit pack --pictures DIR... -o OUT [--name NAME] [--seconds S] [--runtime RUNTIME]\n"
    "       saverkit unpack SAVER DIR\n"
    "       saverkit inspect SAVER --json\n"
    "       saverkit extract SAVER (item|music|mask|sound) N -o FILE\n"
    "       saverkit extract SAVER resource NAME -o FILE\n"
    "       saverkit extract SAVER (preview|banner|exitBanner|logo|backImage|flashModule) -o FILE\n"
    "       saverkit render SAVER --item N --size WxH --seed S [--at MS] [--now YYYY-MM-DDTHH:MM:SS]\n"
    "                       [--locale NAME] -o FRAME.png\n"
    "       saverkit transition --effect N --old A.png --new B.png [--duration MS] --at MS [--fps F]\n"
    "                           [--seed S] -o FRAME.png\n"
    "       saverkit transition --list\n";

int usage(QTextStream& err) {
  err << kUsage;
  err.flush();
  return 2;
}

int failure(QTextStream& err, const QString& reason) {
  err << "saverkit: " << reason << "\n";
  err.flush();
  return 1;
}

int inspect(QStringList arguments, QTextStream& out, QTextStream& err) {
  arguments.removeAll(QStringLiteral("--json"));
  if (arguments.size() != 1) return usage(err);
  QString error;
  const auto package = PackageReader::read(arguments[0], ReadScope::Everything, &error);
  if (!package) return failure(err, QStringLiteral("%1: %2").arg(arguments[0], error));
  out << QJsonDocument(packageToJson(*package)).toJson(QJsonDocument::Indented);
  out.flush();
  return 0;
}

std::optional<DataBlock> namedBlock(const SaverPackage& package, const QString& what) {
  if (what == "preview") return package.previewBlock();
  if (what == "banner") return package.bannerBlock();
  if (what == "exitBanner") return package.exitBannerBlock();
  if (what == "logo") return package.logoBlock();
  if (what == "backImage") return package.backImageBlock();
  if (what == "flashModule") return package.flashModuleBlock();
  return std::nullopt;
}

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

bool writeFile(const QString& path, const QByteArray& bytes, QString* error) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return false;
  }
  return true;
}

int extract(QStringList arguments, QTextStream& err) {
  QString output;
  if (!takeOption(arguments, {"-o", "--output"}, output) || arguments.size() < 2 || arguments.size() > 3) {
    return usage(err);
  }
  const QString saver = arguments[0];
  const QString kind = arguments[1];
  const bool indexed = QStringList{"item", "music", "mask", "sound", "resource"}.contains(kind);
  if (indexed != (arguments.size() == 3)) return usage(err);
  if (!indexed && !namedBlock(SaverPackage{}, kind)) return usage(err);

  QString error;
  const auto package = PackageReader::read(saver, ReadScope::Everything, &error);
  if (!package) return failure(err, QStringLiteral("%1: %2").arg(saver, error));

  QByteArray bytes;
  if (kind == "resource") {
    if (!package->resources.ReadStream(bytes, toWindows1252(arguments[2]))) {
      return failure(err, QStringLiteral("%1: no readable resource named \"%2\"").arg(saver, arguments[2]));
    }
  } else {
    std::optional<DataBlock> block;
    if (indexed) {
      bool ok = false;
      const int index = arguments[2].toInt(&ok);
      if (!ok) return usage(err);
      block = indexedBlock(*package, kind, index);
      if (!block) return failure(err, QStringLiteral("%1: there is no %2 %3").arg(saver, kind, arguments[2]));
    } else {
      block = namedBlock(*package, kind);
    }
    const auto data = readBlock(*package, *block);
    if (!data) return failure(err, QStringLiteral("%1: the %2 data are damaged").arg(saver, kind));
    bytes = *data;
  }
  if (!writeFile(output, bytes, &error)) return failure(err, error);
  return 0;
}

int render(const QStringList& arguments, QTextStream& err) {
  const auto request = parseRenderArguments(arguments);
  if (!request) return usage(err);
  QString error;
  if (!runRender(*request, &error)) return failure(err, error);
  return 0;
}

int transition(const QStringList& arguments, QTextStream& out, QTextStream& err) {
  if (arguments == QStringList{"--list"}) {
    listEffects(out);
    return 0;
  }
  const auto request = parseTransitionArguments(arguments);
  if (!request) return usage(err);
  QString error;
  const auto frame = renderTransitionFrame(*request, &error);
  if (!frame) return failure(err, error);
  QSaveFile file(request->output);
  if (!file.open(QIODevice::WriteOnly) || !frame->save(&file, "PNG") || !file.commit()) {
    return failure(err, QStringLiteral("cannot write %1: %2").arg(request->output, file.errorString()));
  }
  return 0;
}

}  // namespace

int runSaverkit(const QStringList& arguments, QTextStream& out, QTextStream& err) {
  if (arguments.isEmpty()) return usage(err);
  const QString command = arguments[0];
  const QStringList rest = arguments.mid(1);
  if (command == "pack") return runPackCommand(rest, err);
  if (command == "unpack") return runUnpackCommand(rest, err);
  if (command == "inspect") return inspect(rest, out, err);
  if (command == "extract") return extract(rest, err);
  if (command == "render") return render(rest, err);
  if (command == "transition") return transition(rest, out, err);
  if (command == "--help" || command == "-h" || command == "help") {
    out << kUsage;
    out.flush();
    return 0;
  }
  return usage(err);
}
