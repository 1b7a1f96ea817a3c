// Turning a 6000 × 4000 JPEG photo into the fitted picture of a screen: the
// DCT-scaled decode into reused memory against a full decode with Qt's reader
// and a smooth scale. Both results must look the same.
#include "bench_photo.h"
#include "decode_frame.h"
#include "ratio_report.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

void BM_FrameOurs(benchmark::State& state) {
  const QSize screen = screenOfWidth(state.range(0));
  for (auto _ : state) {
    QImage frame = bench::oursFrame(photo(), screen);
    if (frame.isNull()) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(frame);
  }
}
// Five repetitions make the library add a median, which arrives after the single runs and replaces
// them in the times that runWithRatios() compares.
BENCHMARK(BM_FrameOurs)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

void BM_FrameObvious(benchmark::State& state) {
  const QSize screen = screenOfWidth(state.range(0));
  for (auto _ : state) {
    QImage frame = bench::obviousFrame(photo(), screen);
    if (frame.isNull()) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(frame);
  }
}
BENCHMARK(BM_FrameObvious)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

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
    const QImage ours = bench::oursFrame(photo(), screen);
    const QImage obvious = bench::obviousFrame(photo(), screen);
    const double difference = meanAbsDifference(ours, obvious);
    const bool met = difference <= kLimit;
    // A miss is remembered rather than returned at once, so the line for the other screen is still
    // printed.
    same = same && met;
    std::printf("%dx%d frame %dx%d: mean absolute difference per channel %.3f (limit %.1f) %s\n", screen.width(),
                screen.height(), ours.width(), ours.height(), difference, kLimit, met ? "met" : "MISSED");
  }
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bool check = false;
  // The flag is only looked up here and stays in argv, because runWithRatios() needs to find it
  // too and removes it before the library parses the rest.
  for (int i = 1; i < argc; ++i) check = check || std::strcmp(argv[i], "--check") == 0;
  const bool same = framesLookTheSame();
  const int status = runWithRatios(
      argc, argv,
      {{"6000x4000 JPEG to a 1920x1080 frame: ours / obvious", "BM_FrameOurs/1920", "BM_FrameObvious/1920", 0.35,
        true},
       {"6000x4000 JPEG to a 3840x2160 frame: ours / obvious", "BM_FrameOurs/3840", "BM_FrameObvious/3840", 0.6,
        true}});
  // Differing pictures are always printed but change the exit status only with --check, as missed
  // goals do.
  return status != 0 || (check && !same) ? 1 : 0;
}
