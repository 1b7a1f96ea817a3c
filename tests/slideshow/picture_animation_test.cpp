#include "picture_animation.h"
#include "still_picture_tick.h"

#include "../package/package_fixture.h"
#include "background_row.h"
#include "frame_composer.h"
#include "gif_writer.h"
#include "manual_clock.h"
#include "package_reader.h"
#include "placement.h"

#include "test_pictures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QTransform>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace slideshow;

namespace {

constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kYellow = 0xFFFFFF00;

QImage flat(QSize size, QRgb colour) { return support::solidPicture(size, colour); }

// Frames 0, 1 and 2 get palette entries 5, 46 and 87, and the modulus keeps the index below 252.
// Because the colours come from the writer's own palette, decoded pixels can be compared exactly.
QRgb gifColour(int frame) { return GifWriter::paletteColor((frame * 41 + 5) % 252); }

// GIF delays count hundredths of a second, so a delay of 10 makes frame 1 due at 100 ms and frame
// 2 at 200 ms.
QByteArray threeFrameGif(QSize size) {
  GifWriter writer(size, 0);
  for (int i = 0; i < 3; ++i) writer.addFrame(flat(size, gifColour(i)), 10);
  return writer.finish();
}

PictureAnimation::Settings panning() {
  PictureAnimation::Settings settings;
  settings.motion.SlideZoomPan = true;
  return settings;
}

// One 200 × 150 screen on a blue background, driven on a manual clock.
class PictureAnimationTest : public ::testing::Test {
 protected:
  static constexpr QSize kScreen{200, 150};

  PictureAnimationTest() {
    surfaces_.createFirstScreen(QRect(QPoint(0, 0), kScreen), QImage(), std::make_unique<NullHardwareCanvas>(), 0);
    surfaces_.screen(0).backg = flat(kScreen, kBlue);
    surfaces_.setCurrentScreen(0);
  }

  // Has to run before showStill(), which uses animation_. The hooks capture the fixture and read
  // its flags at call time, so a test may change a flag after this returns. customise_ is applied
  // to the hooks here and must therefore be set beforehand.
  PictureAnimation& make(PictureAnimation::Settings settings) {
    PictureAnimation::Hooks hooks;
    hooks.slideIntervalMs = [this] { return intervalMs_; };
    hooks.transitionRunning = [this] { return transitionRunning_; };
    hooks.transitionAbort = [this] { return transitionAbort_; };
    // Static overlays mark pixel (0, 0) and animated ones pixel (1, 1), so a test can tell from
    // two pixels which of them had been drawn when a frame was captured.
    hooks.drawStaticOverlays = [this](QImage& frame) {
      if (staticOverlays_) frame.setPixel(0, 0, kWhite);
    };
    hooks.overlayPass = [this](QImage& frame, bool capture) {
      captures_.push_back(capture);
      if (animatedOverlays_) frame.setPixel(1, 1, kYellow);
    };
    hooks.repaint = [this](int) { ++repaints_; };
    hooks.scheduleChanged = [this] { ++scheduleChanges_; };
    if (customise_) customise_(hooks);
    animation_ = std::make_unique<PictureAnimation>(surfaces_, settings, random_, clock_, hooks);
    return *animation_;
  }

  // The first frame of a still picture at `rect`, as LoadImage leaves it.
  void showStill(QRgb colour, const QRect& rect, bool tilt = false) {
    DisplaySurfaces::Screen& screen = surfaces_.screen(0);
    surfaces_.gifbackg = screen.backg;
    QImage frame(rect.width() + (tilt ? 2 : 0), rect.height() + (tilt ? 2 : 0), QImage::Format_ARGB32_Premultiplied);
    frame.fill(0);
    QPainter(&frame).fillRect(QRect(tilt ? 1 : 0, tilt ? 1 : 0, rect.width(), rect.height()), QColor::fromRgb(colour));
    surfaces_.ImageFrame = tilt ? frame : flat(rect.size(), colour);
    screen.BufferMain = fullBackground(screen.backg, kScreen).copy();
    QPainter(&screen.BufferMain).fillRect(rect, QColor::fromRgb(colour));
    screen.lastFrame = screen.BufferMain;
    animation_->setPictureRect(rect);
  }

  // Every kind of tick from the same start: slow motion with a tilt edge, a
  // still picture redrawn for its overlays, an enlarged GIF, and the capture
  // of a kept previous frame; the frames they drew, in order.
  std::vector<QImage> drawEveryKindOfTick() {
    std::vector<QImage> frames;
    const auto run = [&](PictureAnimation::Settings settings, const std::function<void()>& ticks) {
      random_ = platform::Random{5};
      clock_.setMs(0);
      make(settings);
      ticks();
      frames.push_back(buffer().copy());
    };
    const QRect S(50, 40, 60, 30);
    PictureAnimation::Settings tilted = panning();
    tilted.motion.SlideZoomTilt = true;
    run(tilted, [&] {
      showStill(kRed, S, true);
      animation_->AnimateGif();
      for (const int64_t at : {1000, 2500}) {
        clock_.setMs(at);
        animation_->GifTimerTimer();
        frames.push_back(buffer().copy());
      }
    });
    run({}, [&] {
      showStill(kGreen, S);
      animatedOverlays_ = true;
      animation_->AnimateGif();
      animation_->GifTimerTimer();
      animatedOverlays_ = false;
    });
    run({}, [&] {
      showStill(gifColour(0), QRect(23, 17, 130, 95));
      animation_->LoadGif(threeFrameGif(QSize(4, 3)));
      animation_->AnimateGif();
      clock_.setMs(100);
      animation_->GifTimerTimer();
    });
    PictureAnimation::Settings keeping;
    keeping.KeepPreviousFrame = true;
    run(keeping, [&] {
      showStill(kYellow, S);
      animation_->AnimateGif();
      animation_->StopGif();
      frames.push_back(fullBackground(surfaces_.screen(0).backg, kScreen));
    });
    return frames;
  }

  const QImage& buffer() { return surfaces_.screen(0).BufferMain; }
  const QImage& lastFrame() { return surfaces_.screen(0).lastFrame; }

  DisplaySurfaces surfaces_;
  platform::ManualClock clock_{0};
  platform::Random random_{5};
  // Declared after the surfaces, clock and random source it is built with, so it is destroyed
  // before them.
  std::unique_ptr<PictureAnimation> animation_;
  int intervalMs_ = 5000;
  bool transitionRunning_ = false;
  bool transitionAbort_ = false;
  bool staticOverlays_ = false;
  bool animatedOverlays_ = false;
  int repaints_ = 0;
  int scheduleChanges_ = 0;
  std::vector<bool> captures_;
  std::function<void(PictureAnimation::Hooks&)> customise_;
};

// Pixels well inside C are the picture, pixels well outside the background.
void expectPictureAt(const QImage& frame, const QRectF& C, QRgb picture, QRgb background) {
  // C can have fractional edges, so a band of one pixel either side of each edge is not checked.
  // With a left edge at 50.4, column 51 (centre 51.5) must be picture and column 48 (centre 48.5)
  // background, while columns 49 and 50 may be blends.
  const QRectF inside = C.adjusted(1, 1, -1, -1), outside = C.adjusted(-1, -1, 1, 1);
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      const QPointF centre(x + 0.5, y + 0.5);
      if (inside.contains(centre)) {
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ(frame.pixel(x, y), picture) << x << "," << y;
      } else if (!outside.contains(centre)) {
        ASSERT_EQ(frame.pixel(x, y), background) << x << "," << y;
      }
    }
  }
}

// Running and having a due time are separate states: a still picture counts as running although
// nextChangeMs() is empty.
TEST_F(PictureAnimationTest, AStillPictureWithoutSlowMotionNeedsNoTicks) {
  PictureAnimation& animation = make({});
  const QRect S(50, 40, 60, 30);
  showStill(kRed, S);
  const QImage composed = buffer().copy();
  animation.AnimateGif();
  EXPECT_TRUE(animation.running());
  EXPECT_EQ(animation.nextChangeMs(), std::nullopt);
  animation.GifTimerTimer();  // a tick anyway redraws the same frame
  EXPECT_EQ(buffer(), composed);
}

TEST_F(PictureAnimationTest, SlowMotionRedrawsThePictureAtCOnEveryTick) {
  PictureAnimation& animation = make(panning());
  const QRect S(50, 40, 60, 30);
  showStill(kRed, S);
  animation.AnimateGif();
  EXPECT_EQ(animation.nextChangeMs(), 0);
  for (const int64_t at : {1000, 2500, 4000}) {
    clock_.setMs(at);
    animation.GifTimerTimer();
    EXPECT_EQ(animation.slowMotion().lastTickMs(), at);
    expectPictureAt(buffer(), animation.slowMotion().C(), kRed, kBlue);
    EXPECT_EQ(animation.nextChangeMs(), at);  // still moving: the next frame as soon as may be
  }
  EXPECT_EQ(repaints_, 3);
  clock_.setMs(5000);
  animation.GifTimerTimer();  // the end position
  EXPECT_EQ(animation.nextChangeMs(), std::nullopt);
  const QRectF end = animation.slowMotion().C();
  const QRect E = animation.slowMotion().E();
  // After the whole 5000 ms interval C has covered 0.8 of the way from S to E, not all of it: a
  // left edge heading from 50 to 60 would end at 58.
  EXPECT_DOUBLE_EQ(end.left(), S.left() + (E.left() - S.left()) * 0.8);
}

TEST_F(PictureAnimationTest, StoppingCapturesTheFrameOnScreenWithoutMovingOn) {
  PictureAnimation& animation = make(panning());
  showStill(kRed, QRect(50, 40, 60, 30));
  const QImage composed = buffer().copy();
  animation.AnimateGif();
  clock_.setMs(2000);
  animation.GifTimerTimer();
  // The ticks draw in the buffer the last frame shared: the last frame gives
  // its pixels up (the end captures it anew) and no second frame is held.
  EXPECT_TRUE(lastFrame().isNull());
  EXPECT_TRUE(buffer().isDetached());
  EXPECT_NE(buffer(), composed);
  const QImage onScreen = buffer().copy();
  clock_.setMs(3000);
  animation.StopGif();
  EXPECT_EQ(lastFrame(), onScreen);
  EXPECT_EQ(buffer(), onScreen);
  EXPECT_FALSE(animation.running());
  EXPECT_TRUE(surfaces_.ImageFrame.isNull());
  EXPECT_EQ(captures_.back(), true);
}

TEST_F(PictureAnimationTest, StoppingMidGifCapturesTheFrameOnScreen) {
  PictureAnimation& animation = make({});
  const QRect rect(20, 10, 40, 30);
  showStill(gifColour(0), rect);
  ASSERT_TRUE(animation.LoadGif(threeFrameGif(rect.size())));
  animation.AnimateGif();
  EXPECT_EQ(animation.nextChangeMs(), 100);
  clock_.setMs(100);
  animation.GifTimerTimer();
  EXPECT_EQ(buffer().pixel(30, 20), gifColour(1));
  EXPECT_EQ(buffer().pixel(5, 5), kBlue);
  clock_.setMs(250);  // frame 2 is due, but frame 1 is what the screen shows
  animation.StopGif();
  EXPECT_EQ(lastFrame().pixel(30, 20), gifColour(1));
  EXPECT_FALSE(animation.gif().loaded());
}

// A small GIF enlarged to its rectangle: each frame fills the rectangle to
// its edges, in the frame's colour, and nothing around it changes.
TEST_F(PictureAnimationTest, AnEnlargedGifFillsItsRectangleToTheEdges) {
  PictureAnimation& animation = make({});
  const QRect rect(23, 17, 130, 95);
  showStill(gifColour(0), rect);
  ASSERT_TRUE(animation.LoadGif(threeFrameGif(QSize(4, 3))));
  animation.AnimateGif();
  clock_.setMs(100);
  animation.GifTimerTimer();
  // No blended band is allowed here, unlike in expectPictureAt(). The scale factors 130 / 4 and 95
  // / 3 are not whole numbers, so smoothing against the background would show up in columns 23 and
  // 152 or rows 17 and 111.
  for (int y = 0; y < kScreen.height(); ++y)
    for (int x = 0; x < kScreen.width(); ++x)
      ASSERT_EQ(buffer().pixel(x, y), rect.contains(x, y) ? gifColour(1) : kBlue) << x << "," << y;
}

// Decoding ahead on a worker, the ticks draw what decoding in the tick draws,
// for a GIF enlarged to its place and one drawn smaller, at the same moments
// once each frame is ready; until frame 0 is ready the composed frame stays.
TEST_F(PictureAnimationTest, GifFramesDecodedAheadDrawLikeThoseDecodedInTheTick) {
  const QRect rects[] = {QRect(23, 17, 130, 95), QRect(10, 10, 30, 20)};
  for (const QRect& rect : rects) {
    const QByteArray gif = threeFrameGif(QSize(64, 48).boundedTo(rect.size() * 2).expandedTo(QSize(4, 3)));
    std::vector<QImage> drawn[2];
    for (const bool ahead : {false, true}) {
      clock_.setMs(0);
      PictureAnimation::Settings settings;
      settings.decodeGifAhead = ahead;
      PictureAnimation& animation = make(settings);
      showStill(gifColour(0), rect);
      const QImage composed = buffer().copy();
      ASSERT_TRUE(animation.LoadGif(gif));
      animation.AnimateGif();
      for (const int64_t at : {0, 100, 200, 300}) {
        clock_.setMs(at);
        if (ahead) {
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
          while (animation.nextChangeMs() != at && std::chrono::steady_clock::now() < deadline) {
            // Before frame 0 is ready a tick leaves the screen as composed.
            if (at == 0) {
              const int repaints = repaints_;
              animation.GifTimerTimer();
              if (repaints_ == repaints) ASSERT_EQ(buffer(), composed);
            }
            std::this_thread::yield();
          }
        }
        animation.GifTimerTimer();
        drawn[ahead].push_back(buffer().copy());
      }
      animation.StopGif();
    }
    ASSERT_EQ(drawn[0].size(), drawn[1].size());
    for (size_t i = 0; i < drawn[0].size(); ++i) EXPECT_EQ(drawn[0][i], drawn[1][i]) << rect.width() << " tick " << i;
    EXPECT_EQ(drawn[1][1].pixel(rect.center()), gifColour(1));
  }
}

// A still picture shown without ImageFrame: the overlays' tick starts from
// the frame the slide was shown as, and draws what the redraw of the picture
// drew; the frame shown stays the slide's last frame.
TEST_F(PictureAnimationTest, AStillWithoutImageFrameTicksFromTheFrameItWasShownAs) {
  staticOverlays_ = true;
  animatedOverlays_ = true;
  const QRect S(50, 40, 60, 30);
  std::vector<QImage> frames;
  for (const bool kept : {true, false}) {
    make({});
    showStill(kRed, S);
    // The slide is shown with its static overlays, as LoadImage draws them.
    surfaces_.screen(0).BufferMain.setPixel(0, 0, kWhite);
    surfaces_.screen(0).lastFrame = surfaces_.screen(0).BufferMain;
    const QImage shown = lastFrame();
    if (!kept) {
      surfaces_.ImageFrame = QImage();
      surfaces_.stillAsComposed = true;
    }
    animation_->AnimateGif();
    const int repaints = repaints_;
    animation_->GifTimerTimer();
    EXPECT_EQ(repaints_, repaints + 1);
    EXPECT_EQ(buffer().pixel(1, 1), kYellow);  // the animated overlay
    EXPECT_EQ(lastFrame(), shown);
    EXPECT_EQ(lastFrame().pixel(1, 1), shown.pixel(1, 1)) << "the overlays never reach the last frame";
    frames.push_back(buffer().copy());
    animation_->StopGif();
    EXPECT_FALSE(surfaces_.stillAsComposed);
  }
  EXPECT_EQ(frames[1], frames[0]);
}

// A background held as one row draws every tick as the whole background did.
TEST_F(PictureAnimationTest, ABackgroundRowDrawsLikeTheWholeBackground) {
  const std::vector<QImage> whole = drawEveryKindOfTick();
  surfaces_.screen(0).backg = flat(QSize(kScreen.width(), 1), kBlue).convertToFormat(QImage::Format_RGB32);
  ASSERT_TRUE(isBackgroundRow(surfaces_.screen(0).backg, kScreen));
  const std::vector<QImage> row = drawEveryKindOfTick();
  ASSERT_EQ(row.size(), whole.size());
  for (size_t i = 0; i < whole.size(); ++i) {
    EXPECT_EQ(row[i].size(), kScreen) << "frame " << i;
    EXPECT_EQ(row[i], whole[i]) << "frame " << i;
  }
}

// LoadGif() returns false for a single frame, and AnimateGif() then treats the slide as a still:
// with panning on, slow motion starts and a tick is due at once.
TEST_F(PictureAnimationTest, AGifOfOneFrameIsAStillPicture) {
  PictureAnimation& animation = make(panning());
  const QRect rect(20, 10, 40, 30);
  showStill(kRed, rect);
  GifWriter writer(rect.size(), 0);
  writer.addFrame(flat(rect.size(), kRed), 10);
  EXPECT_FALSE(animation.LoadGif(writer.finish()));
  animation.AnimateGif();
  EXPECT_NE(animation.slowMotion().E(), animation.slowMotion().S());  // slow motion started
  EXPECT_EQ(animation.nextChangeMs(), 0);
}

// The order while stopping is static overlays, capture into lastFrame, then animated overlays.
// Capturing any later would freeze the yellow pixel into lastFrame.
TEST_F(PictureAnimationTest, StaticOverlaysAreDrawnEachTickAndTheCaptureComesBeforeTheAnimatedOnes) {
  PictureAnimation& animation = make(panning());
  staticOverlays_ = animatedOverlays_ = true;
  showStill(kRed, QRect(50, 40, 60, 30));
  animation.AnimateGif();
  clock_.setMs(1500);
  animation.GifTimerTimer();
  EXPECT_EQ(buffer().pixel(0, 0), kWhite);
  EXPECT_EQ(buffer().pixel(1, 1), kYellow);
  EXPECT_EQ(captures_, std::vector<bool>{false});
  animation.StopGif();
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(captures_, (std::vector<bool>{false, true}));
  EXPECT_EQ(lastFrame().pixel(0, 0), kWhite);  // the static overlays belong to the frame
  EXPECT_EQ(lastFrame().pixel(1, 1), kBlue);   // the clock and calendar do not
  EXPECT_EQ(buffer().pixel(1, 1), kYellow);
}

TEST_F(PictureAnimationTest, WhereTheWatchdogAppliesATickComesWhenTheSlideTimerWouldBeLate) {
  int checks = 0;
  customise_ = [&checks](PictureAnimation::Hooks& hooks) {
    hooks.timerWatchdog = [&checks] { ++checks; };
    hooks.timerWatchdogDueMs = [] { return std::optional<int64_t>(5101); };
  };
  PictureAnimation& animation = make({});
  showStill(kRed, QRect(50, 40, 60, 30));
  animation.AnimateGif();
  EXPECT_EQ(animation.nextChangeMs(), 5101);  // nothing moves, but the timer must be checked then
  clock_.setMs(5101);
  animation.GifTimerTimer();
  EXPECT_EQ(checks, 1);
}

// The transition flag counts at two points: AnimateGif() does not start while it is set, and a
// tick of an animation already running neither draws nor asks for a repaint.
TEST_F(PictureAnimationTest, NothingHappensWhileATransitionRuns) {
  PictureAnimation& animation = make(panning());
  showStill(kRed, QRect(50, 40, 60, 30));
  transitionRunning_ = true;
  animation.AnimateGif();
  EXPECT_FALSE(animation.running());
  transitionRunning_ = false;
  animation.AnimateGif();
  transitionRunning_ = true;
  const QImage before = buffer().copy();
  clock_.setMs(2000);
  animation.GifTimerTimer();
  EXPECT_EQ(buffer(), before);
  EXPECT_EQ(repaints_, 0);
  EXPECT_EQ(animation.nextChangeMs(), std::nullopt);
}

TEST_F(PictureAnimationTest, AnAbortedShowCapturesNothing) {
  PictureAnimation& animation = make(panning());
  showStill(kRed, QRect(50, 40, 60, 30));
  const QImage composed = buffer().copy();
  animation.AnimateGif();
  clock_.setMs(2000);
  animation.GifTimerTimer();
  const QImage onScreen = buffer().copy();
  const size_t captures = captures_.size();
  transitionAbort_ = true;
  animation.StopGif();
  // Nothing drawn, nothing captured: the last frame is the frame on screen.
  EXPECT_EQ(captures_.size(), captures);
  EXPECT_EQ(buffer(), onScreen);
  EXPECT_EQ(lastFrame(), onScreen);
  EXPECT_NE(lastFrame(), composed);
  EXPECT_FALSE(animation.running());
}

class KeepPreviousFrameTest : public PictureAnimationTest {
 protected:
  // Composes a small green picture, centred at its natural size, on the
  // screen's background as the next slide would be.
  QImage composeNext() {
    package::PackageBuilder builder;
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    flat(QSize(20, 10), kGreen).save(&out, "PNG");
    package::PackageBuilder::Item item;
    item.record.Ext = ".PNG";
    item.record.SizeMode = kSizeNaturalCentred;
    item.data.bytes = png;
    builder.items.push_back(item);
    QString error;
    const auto package =
        package::PackageReader::read(fixture_.write("keep.scr", builder), package::ReadScope::Everything, &error);
    // ASSERT macros need a function returning void, so a failure here is recorded with EXPECT and
    // a null image is returned, which the callers test for.
    EXPECT_TRUE(package) << error.toStdString();
    if (!package) return {};
    FrameComposer composer(*package, CompositionSettings{});
    const auto frame = composer.compose(0, kScreen, surfaces_.screen(0).backg, random_);
    EXPECT_TRUE(frame);
    return frame ? frame->screencopy : QImage();
  }

  PackageFixture fixture_;
};

// With KeepPreviousFrame set, StopGif() makes the captured frame the screen's background, and
// composeNext() starts from that background.
TEST_F(KeepPreviousFrameTest, TheNextPictureIsLaidOverThePreviousOne) {
  PictureAnimation::Settings settings;
  settings.KeepPreviousFrame = true;
  PictureAnimation& animation = make(settings);
  showStill(kRed, QRect(10, 10, 60, 40));
  animation.AnimateGif();
  animation.StopGif();
  EXPECT_EQ(surfaces_.screen(0).backg, lastFrame());
  const QImage next = composeNext();
  ASSERT_FALSE(next.isNull());
  // The green picture covers columns 90 to 109 and rows 70 to 79, the red one columns 10 to 69 and
  // rows 10 to 49, so the third point below lies outside both.
  EXPECT_EQ(next.pixel(100, 75), kGreen);  // the new picture, centred
  EXPECT_EQ(next.pixel(20, 20), kRed);     // the previous one around it
  EXPECT_EQ(next.pixel(150, 120), kBlue);
}

TEST_F(KeepPreviousFrameTest, WithoutItTheBackgroundStays) {
  PictureAnimation& animation = make({});
  showStill(kRed, QRect(10, 10, 60, 40));
  animation.AnimateGif();
  animation.StopGif();
  const QImage next = composeNext();
  ASSERT_FALSE(next.isNull());
  // This point was red on screen, but backg was left as it was, and composition starts from backg.
  EXPECT_EQ(next.pixel(20, 20), kBlue);
}

}  // namespace

// Without slow motion, a GIF or a kept previous frame, the screen already
// shows the slide as it was loaded: stopping draws nothing again.
TEST_F(PictureAnimationTest, StoppingAStillPictureRedrawsOnlyWhatMoves) {
  struct Case {
    const char* name;
    bool panning;
    bool keepPreviousFrame;
    bool redraws;
  };
  for (const Case& c : {Case{"still", false, false, false}, Case{"panning", true, false, true},
                        Case{"kept previous frame", false, true, true}}) {
    SCOPED_TRACE(c.name);
    PictureAnimation::Settings settings = c.panning ? panning() : PictureAnimation::Settings{};
    settings.KeepPreviousFrame = c.keepPreviousFrame;
    PictureAnimation& animation = make(settings);
    showStill(kRed, QRect(50, 40, 60, 30));
    const QImage composed = buffer().copy();
    animation.AnimateGif();
    repaints_ = 0;
    animation.StopGif();
    EXPECT_EQ(repaints_, c.redraws ? 1 : 0);
    EXPECT_FALSE(animation.running());
    if (!c.redraws) {
      EXPECT_EQ(lastFrame(), composed);
      EXPECT_EQ(buffer(), composed);
    }
  }
}

// The slow motion's picture is readied on a worker when the slide loads;
// the motion then draws exactly what it draws from a picture set at its start.
TEST(StillPictureTick, APreparedPictureDrawsAsOneSetAtTheStart) {
  QImage picture(64, 48, QImage::Format_ARGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgba(x * 4, y * 5, 128, x < 2 ? 0 : 255));
  const QImage other = support::solidPicture(QSize(30, 20), kGreen);
  const QImage background = support::solidPicture(QSize(120, 90), kBlue).convertToFormat(QImage::Format_RGB32);
  const QTransform transform = QTransform().translate(20.25, 10.5).rotate(7).scale(1.3, 1.2);
  const auto drawn = [&](StillPictureTick& tick) {
    QImage target;
    tick.kernel().draw(target, background, transform, 1);
    return target;
  };
  StillPictureTick direct;
  direct.setImageFrame(picture);
  StillPictureTick prepared;
  prepared.setImageFrame(other);  // the former slide's picture, whose memory is reused
  prepared.prepareImageFrame(picture);
  prepared.setImageFrame(picture);
  EXPECT_EQ(drawn(prepared), drawn(direct));
  // Prepared for one picture, started with another: the other is drawn.
  StillPictureTick mismatched;
  mismatched.prepareImageFrame(other);
  mismatched.setImageFrame(picture);
  EXPECT_EQ(drawn(mismatched), drawn(direct));
  // Handed the picture padded where its slide was composed: no worker pads it.
  StillPictureTick handed;
  handed.setImageFrame(other);
  handed.prepareImageFrame(picture, BilinearAffine::pad(picture));
  handed.setImageFrame(picture);
  EXPECT_EQ(drawn(handed), drawn(direct));
  StillPictureTick handedAnother;
  handedAnother.prepareImageFrame(other, BilinearAffine::pad(other));
  handedAnother.setImageFrame(picture);
  EXPECT_EQ(drawn(handedAnother), drawn(direct));
}
