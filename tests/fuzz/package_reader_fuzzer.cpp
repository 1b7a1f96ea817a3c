// Feeds arbitrary bytes to the package reader as a saver file and reads
// everything a running saver would: the records, every data block, the named
// resources and the captions. Inputs that do not end with the signature get
// it appended, so the fuzzer spends its time inside the header and sections.
#include "extraction.h"
#include "package_reader.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace package;

namespace {

const QString& scratchFile() {
  static QTemporaryDir dir;
  static const QString file = dir.filePath(QStringLiteral("fuzz.scr"));
  return file;
}

void exercise(const QString& path) {
  const auto package = PackageReader::read(path, ReadScope::Everything);
  if (!package) return;
  for (int i = 0; i < static_cast<int>(package->items.size()); ++i) (void)readBlock(*package, package->itemBlock(i));
  for (int i = 0; i < static_cast<int>(package->music.size()); ++i) (void)readBlock(*package, package->musicBlock(i));
  for (int i = 0; i < static_cast<int>(package->masks.size()); ++i) (void)readBlock(*package, package->maskBlock(i));
  for (int i = 0; i < static_cast<int>(package->enterSounds.size()); ++i) {
    (void)readBlock(*package, package->enterSoundBlock(i));
  }
  for (const DataBlock& block : {package->previewBlock(), package->bannerBlock(), package->exitBannerBlock(),
                                 package->logoBlock(), package->backImageBlock(), package->flashModuleBlock()}) {
    (void)readBlock(*package, block);
  }
  for (const TNamedDataEntry& entry : package->resources.entries()) {
    QByteArray bytes;
    int32_t value = 0;
    (void)package->resources.ReadStream(bytes, entry.Name);
    (void)package->resources.ReadInteger(value, entry.Name);
  }
  (void)package->captions.translate(QStringLiteral("Close"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (!bytes.endsWith(QByteArray(kSignature, kSignatureSize))) bytes.append(kSignature, kSignatureSize);
  QFile file(scratchFile());
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
  file.write(bytes);
  file.close();
  exercise(scratchFile());
  return 0;
}
