// The clock and the calendar are drawn on every animation tick and every
// transition frame: a draw when nothing moved must cost a small fraction of
// one copy of the frame. The clock's rebuild (once a second) and the
// calendar's render (once a day) are measured beside them.
#include "overlay_animation_analog_clock.h"
#include "overlay_animation_calendar.h"
#include "ratio_report.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPainter>

#include <cstring>
#include <string>
#include <vector>

namespace {

QSize frameSize(int height) { return height == 2160 ? QSize(3840, 2160) : QSize(1920, 1080); }

// Hands out one shared frame per height, made and filled on first use so that its memory is
// already touched when a timed loop starts. Nothing clears it between benchmarks: each draws over
// what the previous one left.
QImage& frame(int height) {
  static QImage hd, uhd;
  QImage& image = height == 2160 ? uhd : hd;
  if (image.isNull()) {
    image = QImage(frameSize(height), QImage::Format_RGB32);
    image.fill(0xFF336699u);
  }
  return image;
}

QByteArray pngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A round face and a hand of the face's size, as packages hold them.
QImage artwork(int side, bool hand) {
  QImage image(side, side, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels and the loop sets only those inside the shape, so the rest
  // must be made transparent first.
  image.fill(0);
  const int r = side / 2;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const int dx = x - r, dy = y - r;
      // Offsets are taken from the centre. For side 300, r is 150: the hand is a strip 7 pixels
      // wide covering rows 21 to 149, pointing straight up, and the face is a disc of radius 150.
      if (hand ? (std::abs(dx) <= 3 && dy < 0 && dy > -r + 20) : dx * dx + dy * dy < r * r) {
        image.setPixel(x, y, hand ? 0xFF101010u : 0xE0F0F0F0u);
      }
    }
  }
  return image;
}

// Serves overlay data from a map in memory, so no package file is read. Pictures, strings and
// integers share the one map, and an integer is simply an entry of exactly four bytes.
class MemoryProvider : public overlays::TOverlayDataProvider {
 public:
  QMap<QByteArray, QByteArray> data;
  void setInteger(const QByteArray& name, int32_t value) {
    // The value is stored in the machine's own byte order; ReadInteger() copies it back the same
    // way, so it survives the round trip.
    QByteArray bytes(4, 0);
    std::memcpy(bytes.data(), &value, 4);
    data.insert(name, bytes);
  }
  bool ReadStream(QByteArray& stream, const QByteArray& name) override {
    // An unknown name leaves the caller's stream as it was.
    if (!data.contains(name)) return false;
    stream = data.value(name);
    return true;
  }
  bool ReadString(QByteArray& text, const QByteArray& name) override { return ReadStream(text, name); }
  bool ReadInteger(int32_t& value, const QByteArray& name) override {
    // Zeroed first, so a missing entry or one that is not four bytes long yields 0 along with
    // false.
    value = 0;
    const QByteArray bytes = data.value(name);
    if (bytes.size() != 4) return false;
    std::memcpy(&value, bytes.constData(), 4);
    return true;
  }
  bool HasData(const QByteArray& name) override { return data.contains(name); }
  void NotifyOverlays(bool) override {}
};

// One provider serves both overlays and lives until the process ends, so the pointers given to the
// clocks and calendars stay valid. The map is filled on the first call only, when it is still
// empty.
MemoryProvider& provider() {
  static MemoryProvider p;
  if (p.data.isEmpty()) {
    p.data.insert("o:clock:face", pngBytes(artwork(300, false)));
    // The three hands get identical pictures of the same size as the face.
    for (const char* hand : {"o:clock:hand sec", "o:clock:hand min", "o:clock:hand h"}) {
      p.data.insert(hand, pngBytes(artwork(300, true)));
    }
    p.setInteger("o:clock:position", 5);
    p.setInteger("o:clock:spacing", 20);
    QImage background(600, 600, QImage::Format_ARGB32);
    background.fill(0xC0202020u);
    p.data.insert("o:cld:bg", pngBytes(background));
    p.setInteger("o:cld:aspect", 100000000);
    p.setInteger("o:cld:position", 1);
    p.setInteger("o:cld:months", 24);
    p.setInteger("o:cld:daynames", 14);
    p.setInteger("o:cld:dates", 30);
    p.setInteger("o:cld:outdates", 24);
    p.setInteger("o:cld:datec", 0x00FFFFFF);
  }
  return p;
}

// The baseline: main() divides the overlay times by the time of this copy at a matching frame
// size.
void BM_FrameCopy(benchmark::State& state) {
  const int height = int(state.range(0));
  static QImage source;
  // Made anew on each call, because the library may call this function several times and with
  // either height.
  source = QImage(frameSize(height), QImage::Format_RGB32);
  source.fill(0xFF102030u);
  QImage& target = frame(height);
  // bits() detaches the image if its data is shared, so it is called before the timing starts.
  uchar* destination = target.bits();
  for (auto _ : state) {
    std::memcpy(destination, source.constBits(), size_t(source.sizeInBytes()));
    // Makes the compiler treat the written pixels as read, so the copy cannot be dropped as unused
    // work.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameCopy)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClockSameSecond(benchmark::State& state) {
  const int height = int(state.range(0));
  platform::Random random(1);
  const QDateTime now(QDate(2026, 3, 14), QTime(10, 8, 42));
  overlays::TOverlayAnimationAnalogClock clock(&provider(), [now] { return now; }, random);
  QImage& target = frame(height);
  // This draw happens before the timing, so what the clock prepares on its first draw is not
  // counted. The time source returns a fixed moment, so the draws in the loop all fall in that
  // same second.
  clock.Draw(target, false, 1, 0);
  for (auto _ : state) {
    clock.Draw(target, false, 1, 16);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ClockSameSecond)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)->UseRealTime();

// A second later on every iteration, an hour of seconds over and over. The
// moments are made before the loop: stepping a local time looks the zone up,
// a cost of the bench's stepping and not of the clock (the runtime reads the
// time once a frame, rebuild or not).
void BM_ClockRebuild(benchmark::State& state) {
  const int height = int(state.range(0));
  platform::Random random(1);
  std::vector<QDateTime> moments;
  const QDateTime start(QDate(2026, 3, 14), QTime(10, 8, 42));
  for (int s = 1; s <= 3600; ++s) moments.push_back(start.addSecs(s));
  size_t next = 0;
  overlays::TOverlayAnimationAnalogClock clock(&provider(), [&] { return moments[next]; }, random);
  QImage& target = frame(height);
  for (auto _ : state) {
    next = next + 1 == moments.size() ? 0 : next + 1;
    clock.Draw(target, false, 1, 1000);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ClockRebuild)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CalendarSameDay(benchmark::State& state) {
  const int height = int(state.range(0));
  platform::Random random(1);
  // A fixed moment, so the date never changes between draws.
  const QDateTime now(QDate(2026, 3, 14), QTime(10, 8, 42));
  overlays::TOverlayAnimationCalendar calendar(&provider(), [now] { return now; }, random);
  QImage& target = frame(height);
  for (auto _ : state) {
    calendar.Draw(target, false, 1, 16);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CalendarSameDay)->Arg(1080)->Arg(2160)->Unit(benchmark::kMillisecond)->UseRealTime();

// The blend alone, on a square translucent picture of range(0) pixels a
// side over a 1080p frame: range(1) 0 gives it one alpha everywhere (a flat
// glass face or panel), 1 an alpha that changes from pixel to pixel (the
// costliest artwork). BM_PainterBlend is QPainter's blend of the same.
QImage translucentPicture(int side, bool varying) {
  QImage picture(side, side, QImage::Format_ARGB32);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const int alpha = varying ? 0x40 + (x * 7 + y * 13) % 0xA0 : 0xC0;
      picture.setPixel(x, y, qRgba(0x20, 0x80, 0xE0, alpha));
    }
  }
  return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void BM_RunsBlend(benchmark::State& state) {
  const QImage picture = translucentPicture(int(state.range(0)), state.range(1) != 0);
  const slideshow::AlphaRuns runs(picture);
  QImage& target = frame(1080);
  for (auto _ : state) {
    runs.blend(picture, target, QPoint(20, 100));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RunsBlend)->Args({300, 0})->Args({300, 1})->Args({600, 0})->Args({600, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PainterBlend(benchmark::State& state) {
  const QImage picture = translucentPicture(int(state.range(0)), state.range(1) != 0);
  QImage& target = frame(1080);
  for (auto _ : state) {
    QPainter painter(&target);
    painter.drawImage(QPoint(20, 100), picture);
    painter.end();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PainterBlend)->Args({300, 0})->Args({300, 1})->Args({600, 0})->Args({600, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CalendarDailyRender(benchmark::State& state) {
  platform::Random random(1);
  QDateTime now(QDate(2026, 3, 14), QTime(10, 8, 42));
  overlays::TOverlayAnimationCalendar calendar(&provider(), [&now] { return now; }, random);
  QImage& target = frame(1080);
  for (auto _ : state) {
    // A new date before each draw makes the calendar render again every time; the lambda sees it
    // because it captures by reference.
    now = now.addDays(1);
    calendar.Draw(target, false, 1, 16);
    benchmark::ClobberMemory();
  }
}
// Without an argument the recorded name has no "/1080" suffix, which is why main() looks it up as
// plain BM_CalendarDailyRender.
BENCHMARK(BM_CalendarDailyRender)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);  // fonts for the calendar
  std::vector<RatioGoal> goals;
  for (const int height : {1080, 2160}) {
    const std::string size = height == 2160 ? "3840x2160" : "1920x1080";
    const std::string arg = "/" + std::to_string(height);
    goals.push_back({"clock, same second " + size + " / frame memcpy", "BM_ClockSameSecond" + arg,
                     "BM_FrameCopy" + arg, 0.05, true});
    goals.push_back({"clock rebuild " + size + " / frame memcpy", "BM_ClockRebuild" + arg, "BM_FrameCopy" + arg,
                     0.2, true});
    goals.push_back({"calendar, same day " + size + " / frame memcpy", "BM_CalendarSameDay" + arg,
                     "BM_FrameCopy" + arg, 0.05, true});
  }
  // Measured, not bounded: the blend alone against QPainter's, one alpha or
  // an alpha changing every pixel, 300 and 600 pixels a side.
  for (const char* args : {"300/0", "300/1", "600/0", "600/1"}) {
    const std::string a = args;
    goals.push_back({"runs blend " + a + " / frame memcpy 1920x1080", "BM_RunsBlend/" + a, "BM_FrameCopy/1080",
                     1000.0, true});
    goals.push_back({"runs blend " + a + " / QPainter blend", "BM_RunsBlend/" + a, "BM_PainterBlend/" + a, 1000.0,
                     true});
  }
  // Measured, not bounded: once a day.
  goals.push_back({"calendar daily render / frame memcpy 1920x1080", "BM_CalendarDailyRender", "BM_FrameCopy/1080",
                   1000.0, true});
  return runWithRatios(argc, argv, goals);
}
