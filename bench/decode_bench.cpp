// Turning a 6000 × 4000 JPEG photo into the fitted picture of a screen the
// way a slide is decoded (the size from the header, the picture rectangle
// from it, a DCT-scaled decode reduced to the rectangle row by row into
// reused memory) against its floor: libjpeg-turbo alone decoding the same
// photo at the same scale into the same pixel format (BGRX), with nothing
// done to the rows. The slide's picture must look like the obvious one (a
// full decode with Qt's reader and a smooth scale).
#include "area_reduction.h"
#include "bench_photo.h"
#include "decode_frame.h"
#include "picture_decoder.h"
#include "placement.h"
#include "random.h"
#include "ratio_report.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cmath>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE declared first
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <turbojpeg.h>

namespace {

// The photo is built on the first call and kept for the rest of the process. main() compares the
// frames before it starts the benchmarks, so drawing and encoding the photo stay out of the timed
// loops.
const QByteArray& photo() {
  static const QByteArray bytes = bench::makePhotoJpeg();
  return bytes;
}

// Gives a 16:9 screen. The multiplication comes first because 9 / 16 alone would be 0 in integers:
// 1920 * 9 / 16 = 1080 and 3840 gives 2160.
QSize screenOfWidth(int64_t width) { return QSize(int(width), int(width * 9 / 16)); }

QRect pictureRect(QSize screen) {
  platform::Random random(1);
  return slideshow::placePicture(slideshow::kSizeFit, screen, bench::kPhotoSize, random);
}

// The smallest DCT scale (in eighths) whose decode covers the rectangle, as
// the slide's decoder picks it.
int eighthsFor(QSize rect) {
  for (int eighths = 1; eighths < 8; ++eighths) {
    const tjscalingfactor factor{eighths, 8};
    if (TJSCALED(bench::kPhotoSize.width(), factor) >= rect.width() &&
        TJSCALED(bench::kPhotoSize.height(), factor) >= rect.height())
      return eighths;
  }
  return 8;
}

// The slide's way, into a picture that is kept from one slide to the next.
bool slideDecode(const QByteArray& jpeg, QSize screen, QImage& into) {
  platform::Random random(1);
  const auto size = slideshow::peekPictureSize(jpeg, ".JPG");
  if (!size) return false;
  const QRect rect = slideshow::placePicture(slideshow::kSizeFit, screen, *size, random);
  if (into.size() != rect.size()) into = QImage(rect.size(), QImage::Format_RGB32);
  // Handed over and given back, so that its memory is written, not a copy's.
  auto picture = slideshow::decodePictureReduced(jpeg, rect.size(), {}, std::move(into));
  if (!picture || picture->image.size() != rect.size()) return false;
  into = std::move(picture->image);
  return true;
}

void BM_SlideDecode(benchmark::State& state) {
  const QSize screen = screenOfWidth(state.range(0));
  QImage into;
  for (auto _ : state) {
    if (!slideDecode(photo(), screen, into)) state.SkipWithError("the slide's reduced decode did not apply");
    benchmark::DoNotOptimize(into.constBits());
  }
}
BENCHMARK(BM_SlideDecode)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// libjpeg-turbo's own API: the whole scaled picture into one buffer.
void BM_TurboDecompress(benchmark::State& state) {
  const int eighths = eighthsFor(pictureRect(screenOfWidth(state.range(0))).size());
  const tjscalingfactor factor{eighths, 8};
  const int width = TJSCALED(bench::kPhotoSize.width(), factor), height = TJSCALED(bench::kPhotoSize.height(), factor);
  std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4);
  const auto* data = reinterpret_cast<const unsigned char*>(photo().constData());
  for (auto _ : state) {
    tjhandle handle = tjInitDecompress();
    if (tjDecompress2(handle, data, static_cast<unsigned long>(photo().size()), pixels.data(), width, width * 4,
                      height, TJPF_BGRX, 0) != 0)
      state.SkipWithError("tjDecompress2 failed");
    tjDestroy(handle);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_TurboDecompress)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

struct Trap {
  jpeg_error_mgr manager{};
  std::jmp_buf jump{};
};
[[noreturn]] void leave(j_common_ptr info) { std::longjmp(reinterpret_cast<Trap*>(info->err)->jump, 1); }

// libjpeg's scanline API with the slide decoder's settings (accurate DCT,
// smooth chroma upsampling), a band of 16 rows at a time that is then
// dropped: the decode without the reduction.
bool scanlineDecode(const QByteArray& jpeg, int eighths, std::vector<uint32_t>& band) {
  jpeg_decompress_struct info{};
  Trap trap;
  info.err = jpeg_std_error(&trap.manager);
  trap.manager.error_exit = leave;
  if (setjmp(trap.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  info.scale_num = unsigned(eighths);
  info.scale_denom = 8;
  info.out_color_space = JCS_EXT_BGRX;
  info.dct_method = JDCT_ISLOW;
  info.do_fancy_upsampling = TRUE;
  jpeg_start_decompress(&info);
  constexpr int kBandRows = 16;
  const size_t width = info.output_width;
  band.resize(width * kBandRows);
  JSAMPROW rows[kBandRows];
  for (int k = 0; k < kBandRows; ++k) rows[k] = reinterpret_cast<JSAMPROW>(band.data() + width * size_t(k));
  while (info.output_scanline < info.output_height) {
    if (jpeg_read_scanlines(&info, rows, kBandRows) == 0) break;
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

void BM_TurboScanlines(benchmark::State& state) {
  const int eighths = eighthsFor(pictureRect(screenOfWidth(state.range(0))).size());
  std::vector<uint32_t> band;
  for (auto _ : state) {
    if (!scanlineDecode(photo(), eighths, band)) state.SkipWithError("jpeg_read_scanlines failed");
    benchmark::DoNotOptimize(band.data());
  }
}
BENCHMARK(BM_TurboScanlines)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// The reduction alone, from the slide's decoded size to its rectangle, on
// each path: how much of the slide's time above the floor it takes.
void BM_AreaReduction(benchmark::State& state) {
  const QSize rect = pictureRect(screenOfWidth(state.range(0))).size();
  const tjscalingfactor factor{eighthsFor(rect), 8};
  const QSize scaled(TJSCALED(bench::kPhotoSize.width(), factor), TJSCALED(bench::kPhotoSize.height(), factor));
  const auto path = static_cast<slideshow::AreaReduction::Path>(state.range(1));
  if (!slideshow::AreaReduction::pathAvailable(path)) {
    state.SkipWithError("the path is not available here");
    return;
  }
  // A band of decoded-looking rows, fed round and round.
  constexpr int kBandRows = 16;
  std::vector<uint32_t> band(size_t(scaled.width()) * kBandRows);
  for (size_t i = 0; i < band.size(); ++i) band[i] = 0xff000000u | uint32_t(i * 2654435761u >> 8);
  QImage into(rect, QImage::Format_RGB32);
  for (auto _ : state) {
    slideshow::AreaReduction reduction(scaled, rect, std::move(into));
    reduction.setPath(path);
    for (int y = 0; y < scaled.height(); ++y) reduction.addRow(band.data() + size_t(y % kBandRows) * scaled.width());
    into = reduction.take();
    benchmark::DoNotOptimize(into.constBits());
  }
}
BENCHMARK(BM_AreaReduction)
    ->ArgsProduct({{1920, 3840},
                   {int(slideshow::AreaReduction::Path::Reference), int(slideshow::AreaReduction::Path::Avx2)}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);

// The mean absolute difference per colour channel between the two frames.
double meanAbsDifference(const QImage& a, const QImage& b) {
  // Infinity fails the caller's limit test, so a failed decode or a differing size counts as a
  // miss. Two null images have equal sizes, hence the extra test, which also keeps the division
  // below from being by zero.
  if (a.size() != b.size() || a.isNull()) return INFINITY;
  // With both frames in one 32-bit format, the rows can be read as QRgb whatever format each
  // decode returned.
  const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  double sum = 0;
  for (int row = 0; row < x.height(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    for (int col = 0; col < x.width(); ++col)
      sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
             std::abs(qBlue(p[col]) - qBlue(q[col]));
  }
  // Averages over three channels per pixel: two pixels that differ by 3 in red alone give 3 / (3 *
  // 2) = 0.5.
  return sum / (3.0 * x.width() * x.height());
}

// Prints the difference for each screen; false when one is above the limit.
bool framesLookTheSame() {
  constexpr double kLimit = 2.0;
  bool same = true;
  std::printf("photo: %d x %d JPEG, %lld bytes\n", bench::kPhotoSize.width(), bench::kPhotoSize.height(),
              static_cast<long long>(photo().size()));
  for (int width : {1920, 3840}) {
    const QSize screen = screenOfWidth(width);
    QImage slide;
    const bool decoded = slideDecode(photo(), screen, slide);
    const QImage obvious = bench::obviousFrame(photo(), screen);
    const double difference = decoded ? meanAbsDifference(slide, obvious) : INFINITY;
    const bool met = difference <= kLimit;
    same = same && met;
    std::printf("%dx%d frame %dx%d (decoded at %d/8): mean absolute difference per channel %.3f (limit %.1f) %s\n",
                screen.width(), screen.height(), slide.width(), slide.height(), eighthsFor(slide.size()),
                difference, kLimit, met ? "met" : "MISSED");
  }
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bool check = false;
  for (int i = 1; i < argc; ++i) check = check || std::strcmp(argv[i], "--check") == 0;
  const bool same = framesLookTheSame();
  // The floor is libjpeg-turbo's reduced decode of the same photo in the same
  // run; the slide adds the reduction to the rectangle and little else.
  const int status = runWithRatios(
      argc, argv,
      {{"6000x4000 JPEG to 1920x1080: slide / jpeg_read_scanlines", "BM_SlideDecode/1920", "BM_TurboScanlines/1920",
        1.15, true},
       {"6000x4000 JPEG to 1920x1080: slide / tjDecompress2", "BM_SlideDecode/1920", "BM_TurboDecompress/1920", 1.15,
        true},
       {"6000x4000 JPEG to 3840x2160: slide / jpeg_read_scanlines", "BM_SlideDecode/3840", "BM_TurboScanlines/3840",
        1.15, true},
       {"6000x4000 JPEG to 3840x2160: slide / tjDecompress2", "BM_SlideDecode/3840", "BM_TurboDecompress/3840", 1.15,
        true},
       // The reduction's share of the floor, and the vector path against the plain one.
       {"2250x1500 to 1620x1080 reduction (AVX2) / jpeg_read_scanlines", "BM_AreaReduction/1920/1",
        "BM_TurboScanlines/1920", 0.15, true},
       {"3750x2500 to 3240x2160 reduction (AVX2) / jpeg_read_scanlines", "BM_AreaReduction/3840/1",
        "BM_TurboScanlines/3840", 0.15, true},
       {"2250x1500 to 1620x1080 reduction: AVX2 / plain", "BM_AreaReduction/1920/1", "BM_AreaReduction/1920/2", 0.5,
        true},
       {"3750x2500 to 3240x2160 reduction: AVX2 / plain", "BM_AreaReduction/3840/1", "BM_AreaReduction/3840/2", 0.5,
        true}});
  return status != 0 || (check && !same) ? 1 : 0;
}
