// Package reading locates data by arithmetic: reading the header, texts and
// directory costs the same whatever the package's size, and a stored block
// is copied about as fast as a plain file copy.
#include "extraction.h"
#include "package_builder.h"
#include "package_reader.h"
#include "ratio_report.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace package;

namespace {

QTemporaryDir& scratch() {
  static QTemporaryDir dir;
  return dir;
}

// A saver with one stored item of `itemBytes` zero bytes, a caption table and
// a few named resources. The item comes from a sparse file, so building the
// large package costs one sequential write.
QString makeSaver(const QString& name, qint64 itemBytes) {
  const QString path = scratch().filePath(name);
  if (QFile::exists(path)) return path;
  const QString source = scratch().filePath(name + ".item");
  {
    QFile item(source);
    item.open(QIODevice::WriteOnly);
    item.resize(itemBytes);
  }
  const QString runtime = scratch().filePath("runtime");
  {
    QFile stub(runtime);
    stub.open(QIODevice::WriteOnly);
    stub.write(QByteArray(64 * 1024, 'R'));
  }
  PackageBuilder builder;
  builder.texts[0] = "Benchmark";
  builder.texts[15] = "Screen Saver\r\nClose=Zu\r\nAbout=Info";
  builder.items.push_back({TSaverItem{}, BlockSource{{}, source, false}});
  for (int i = 0; i < 40; ++i) builder.resources.push_back({"o:res:" + QByteArray::number(i), "0123"});
  QString error;
  if (!builder.writeSaver(runtime, path, &error)) std::fprintf(stderr, "%s\n", qPrintable(error));
  QFile::remove(source);
  return path;
}

void BM_ReadHeaderTextsDirectory(benchmark::State& state) {
  const qint64 size = state.range(0) << 20;
  const QString saver = makeSaver(QStringLiteral("saver-%1MiB.scr").arg(state.range(0)), size);
  for (auto _ : state) {
    auto package = PackageReader::read(saver, ReadScope::HeaderAndTexts);
    benchmark::DoNotOptimize(package);
  }
}
BENCHMARK(BM_ReadHeaderTextsDirectory)->Arg(1)->Arg(1024)->Unit(benchmark::kMicrosecond);

constexpr qint64 kExtractBytes = qint64(200) << 20;

void BM_ExtractStoredBlock(benchmark::State& state) {
  const QString saver = makeSaver(QStringLiteral("saver-200MiB.scr"), kExtractBytes);
  const auto package = PackageReader::read(saver, ReadScope::Everything);
  const DataBlock block = package->itemBlock(0);
  const QString target = scratch().filePath("extracted.bin");
  for (auto _ : state) {
    if (!ExtractToFile(saver, target, false, block.size, 0, block.position)) state.SkipWithError("extract failed");
  }
  state.SetBytesProcessed(state.iterations() * kExtractBytes);
}
BENCHMARK(BM_ExtractStoredBlock)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: the same bytes copied with stdio, 1 MiB at a time.
void BM_PlainFileCopy(benchmark::State& state) {
  const QString saver = makeSaver(QStringLiteral("saver-200MiB.scr"), kExtractBytes);
  const auto package = PackageReader::read(saver, ReadScope::Everything);
  const DataBlock block = package->itemBlock(0);
  const QString target = scratch().filePath("copied.bin");
  std::vector<char> buffer(1 << 20);
  for (auto _ : state) {
    std::FILE* in = std::fopen(qPrintable(saver), "rb");
    std::FILE* out = std::fopen(qPrintable(target), "wb");
    std::fseek(in, static_cast<long>(block.position), SEEK_SET);
    qint64 left = block.size;
    while (left > 0) {
      const size_t piece = static_cast<size_t>(std::min<qint64>(left, qint64(buffer.size())));
      const size_t got = std::fread(buffer.data(), 1, piece, in);
      std::fwrite(buffer.data(), 1, got, out);
      left -= static_cast<qint64>(got);
      if (got == 0) break;
    }
    std::fclose(in);
    std::fclose(out);
  }
  state.SetBytesProcessed(state.iterations() * kExtractBytes);
}
BENCHMARK(BM_PlainFileCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return runWithRatios(argc, argv,
                       {{"read header+texts+directory: 1 GiB package / 1 MiB package",
                         "BM_ReadHeaderTextsDirectory/1024", "BM_ReadHeaderTextsDirectory/1", 1.5, true},
                        {"extract 200 MiB stored block: plain copy time / extract time", "BM_PlainFileCopy",
                         "BM_ExtractStoredBlock", 0.5, false}});
}
