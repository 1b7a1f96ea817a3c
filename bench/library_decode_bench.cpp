// A 4032 × 3024 phone photo as HEIC, AVIF and JPEG XL turned into the fitted
// picture of a 1920 × 1080 screen, the way a slide is prepared (its size from
// the header, its rectangle, a decode reduced to that rectangle), against the
// format library's own decode of the same file to 8-bit RGB(A) alone.
#include "bench_photo.h"
#include "picture_decoder.h"
#include "placement.h"
#include "random.h"
#include "ratio_report.h"

#include <avif/avif.h>
#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>
#include <libheif/heif.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A 4:3 picture is limited by the height of a 16:9 screen: 1080 × 4 / 3 = 1440, so the fitted
// rectangle is about 1440 × 1080.
constexpr QSize kPhoneSize(4032, 3024);
constexpr QSize kScreen(1920, 1080);

// The photo encoded by a format's own command-line encoder at a normal
// quality; empty when the tool is missing or fails.
QByteArray encode(const QString& tool, const QStringList& args, const QString& suffix) {
  // The directory and both files in it vanish when this function returns, so the encoded result is
  // read into memory first.
  QTemporaryDir dir;
  if (!dir.isValid()) return {};
  const QString input = dir.filePath(QStringLiteral("photo.png"));
  const QString output = dir.filePath(QStringLiteral("photo.") + suffix);
  // PNG is lossless, so each encoder gets the exact pixels; quality 100 only asks for the least
  // compression, trading file size for speed.
  if (!bench::makePhotoImage(kPhoneSize).save(input, "PNG", 100)) return {};
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  // heif-enc takes its output through -o, while the other two tools expect the input followed by
  // the output.
  const QStringList files =
      tool == QLatin1String("heif-enc") ? QStringList{"-o", output, input} : QStringList{input, output};
  process.start(tool, args + files);
  // The wait is limited to five minutes and also fails when the tool could not be started. The
  // exit code means something only after a normal exit, so that is tested first.
  if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return {};
  QFile file(output);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Encoded on the first call and kept for the whole run. An empty result is kept too, so a missing
// tool is not tried again. main calls all three of these functions before the benchmarks start,
// which keeps the encoding out of the timings.
const QByteArray& heic() {
  static const QByteArray bytes = encode("heif-enc", {"-q", "80"}, "heic");
  return bytes;
}
const QByteArray& avif() {
  static const QByteArray bytes = encode("avifenc", {"-s", "8", "-j", "4", "--min", "10", "--max", "30"}, "avif");
  return bytes;
}
const QByteArray& jxl() {
  static const QByteArray bytes = encode("cjxl", {"-d", "1", "-e", "3"}, "jxl");
  return bytes;
}

// The slide's way: the size from the header, the rectangle from it, the
// decode reduced to that rectangle.
QImage oursFrame(const QByteArray& bytes, const QByteArray& ext) {
  // A new generator with the same seed on every call gives each iteration the same placement
  // input.
  platform::Random random(1);
  const auto size = slideshow::peekPictureSize(bytes, ext);
  if (!size) return {};
  const QRect rect = slideshow::placePicture(slideshow::kSizeFit, kScreen, *size, random);
  const auto picture = slideshow::decodePicture(bytes, ext, rect.size(), 0);
  // The decoder's picture is returned as it came, without the final smooth scale that
  // bench::oursFrame applies, so its size is the one the decoder chose.
  return picture ? picture->image : QImage();
}

void runOurs(benchmark::State& state, const QByteArray& bytes, const QByteArray& ext) {
  if (bytes.isEmpty()) return state.SkipWithError("the encoder made nothing");
  for (auto _ : state) {
    // The frame lives for one iteration, so releasing it is part of the measured time.
    QImage frame = oursFrame(bytes, ext);
    if (frame.isNull()) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(frame);
  }
}

void BM_HeicOurs(benchmark::State& state) { runOurs(state, heic(), ".heic"); }
void BM_AvifOurs(benchmark::State& state) { runOurs(state, avif(), ".avif"); }
void BM_JxlOurs(benchmark::State& state) { runOurs(state, jxl(), ".jxl"); }

// libheif: the primary picture to interleaved 8-bit RGB.
bool libheifDecode(const QByteArray& bytes) {
  // The context reads from the caller's bytes instead of a copy, so they must stay alive and
  // unchanged until it is freed.
  heif_context* context = heif_context_alloc();
  bool ok = heif_context_read_from_memory_without_copy(context, bytes.constData(), size_t(bytes.size()), nullptr).code ==
            heif_error_Ok;
  heif_image_handle* handle = nullptr;
  // Each step runs only if the ones before it succeeded. A pointer that is still null afterwards
  // marks something that was never made and needs no release.
  ok = ok && heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok;
  heif_image* image = nullptr;
  ok = ok && heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr).code ==
                 heif_error_Ok;
  if (image) heif_image_release(image);
  if (handle) heif_image_handle_release(handle);
  heif_context_free(context);
  return ok;
}

// libavif: the picture read and its YUV turned into 8-bit RGBA, with the
// threads our decoder gives it.
bool libavifDecode(const QByteArray& bytes) {
  avifDecoder* decoder = avifDecoderCreate();
  decoder->maxThreads = 2;
  avifImage* image = avifImageCreateEmpty();
  bool ok = avifDecoderReadMemory(decoder, image, reinterpret_cast<const uint8_t*>(bytes.constData()),
                                  size_t(bytes.size())) == AVIF_RESULT_OK;
  avifRGBImage rgb;
  // The defaults take width, height and depth from the decoded image, so this must follow the
  // read. Depth and format are then set before the allocation, which sizes the pixel buffer from
  // them; without the override, a 10-bit picture would be converted to 10-bit RGB.
  avifRGBImageSetDefaults(&rgb, image);
  rgb.depth = 8;
  rgb.format = AVIF_RGB_FORMAT_RGBA;
  avifRGBImageAllocatePixels(&rgb);
  ok = ok && avifImageYUVToRGB(image, &rgb) == AVIF_RESULT_OK;
  avifRGBImageFreePixels(&rgb);
  avifImageDestroy(image);
  avifDecoderDestroy(decoder);
  return ok;
}

// libjxl: the first frame to 8-bit RGBA, on its default thread runner as
// our decoder runs it.
bool libjxlDecode(const QByteArray& bytes) {
  JxlDecoder* decoder = JxlDecoderCreate(nullptr);
  void* runner = JxlThreadParallelRunnerCreate(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads());
  JxlDecoderSetParallelRunner(decoder, JxlThreadParallelRunner, runner);
  // Only the finished image is subscribed to, so the loop below gets no separate stops for header
  // information.
  JxlDecoderSubscribeEvents(decoder, JXL_DEC_FULL_IMAGE);
  JxlDecoderSetInput(decoder, reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
  // Says that no more bytes will follow, so a truncated file ends in an error instead of a request
  // for more input.
  JxlDecoderCloseInput(decoder);
  // Four 8-bit channels with no row padding: 4032 × 3024 × 4 = 48,771,072 bytes for the whole
  // picture.
  const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
  std::vector<uint8_t> pixels;
  bool ok = false;
  // The decoder stops to ask for an output buffer, gets one of the size it reports, and is called
  // again to fill it. Any other status ends the loop, and only a full image counts as success, so
  // later frames of an animation are not decoded.
  for (;;) {
    const JxlDecoderStatus status = JxlDecoderProcessInput(decoder);
    if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
      size_t size = 0;
      JxlDecoderImageOutBufferSize(decoder, &format, &size);
      pixels.resize(size);
      JxlDecoderSetImageOutBuffer(decoder, &format, pixels.data(), size);
    } else {
      ok = status == JXL_DEC_FULL_IMAGE;
      break;
    }
  }
  JxlThreadParallelRunnerDestroy(runner);
  JxlDecoderDestroy(decoder);
  return ok;
}

// Each decode function creates and frees its own decoder and pixels, so that setup is timed in
// every iteration.
void runLibrary(benchmark::State& state, const QByteArray& bytes, bool (*decode)(const QByteArray&)) {
  if (bytes.isEmpty()) return state.SkipWithError("the encoder made nothing");
  for (auto _ : state) {
    if (!decode(bytes)) state.SkipWithError("decode failed");
  }
}

void BM_HeicLibrary(benchmark::State& state) { runLibrary(state, heic(), libheifDecode); }
void BM_AvifLibrary(benchmark::State& state) { runLibrary(state, avif(), libavifDecode); }
void BM_JxlLibrary(benchmark::State& state) { runLibrary(state, jxl(), libjxlDecode); }

// Wall-clock time is used because decoding may run on worker threads, whose work the main thread's
// CPU time would not show.
BENCHMARK(BM_HeicOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_HeicLibrary)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_AvifOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_AvifLibrary)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_JxlOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_JxlLibrary)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The first pair is spelled out so that the list's element type can be deduced; the other two
  // entries convert to it. The pointers stay valid because they refer to function statics.
  for (const auto& [name, bytes] : {std::pair{"HEIC", &heic()}, {"AVIF", &avif()}, {"JPEG XL", &jxl()}}) {
    // The extension passed here names none of the three formats, unlike the ones in the
    // benchmarks. A picture that cannot be decoded is printed with a 0 × 0 frame.
    std::printf("photo: %d x %d %s, %lld bytes; frame %d x %d\n", kPhoneSize.width(), kPhoneSize.height(), name,
                static_cast<long long>(bytes->size()), oursFrame(*bytes, ".bin").width(),
                oursFrame(*bytes, ".bin").height());
  }
  // The names must match the registered benchmarks exactly. A ratio of 1.25 means that where the
  // library needs 100 ms, the slide's way takes 125 ms, including the reduction to the rectangle.
  return runWithRatios(argc, argv,
                       {{"4032x3024 HEIC to a 1920x1080 frame: ours / libheif", "BM_HeicOurs", "BM_HeicLibrary", 1.25,
                         true},
                        {"4032x3024 AVIF to a 1920x1080 frame: ours / libavif", "BM_AvifOurs", "BM_AvifLibrary", 1.25,
                         true},
                        {"4032x3024 JPEG XL to a 1920x1080 frame: ours / libjxl", "BM_JxlOurs", "BM_JxlLibrary", 1.25,
                         true}});
}
