/*
 * Follows a Show through slides, transitions, components and added items, with the timer and the
 * transition worker under the test's control. The fixture packs three one-colour pictures, and
 * makeShow() builds the Show, adds a component if the test set one, creates the screens, prepares
 * their backgrounds and starts the course. A call to TimerTimer() stands for one slide tick; with
 * an effect set it leaves a request in the fake launcher, and the change stays open until finish()
 * presents the new frame and runs the completion. Results are read from the recorded repaints and
 * timer values, the requests and the screens' pixels.
 */
#include "show.h"

#include "external_item.h"

#include "../package/package_fixture.h"
#include "manual_clock.h"
#include "package_reader.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace show {
namespace {

constexpr QSize kScreen(64, 48);
// The position is the item's index, so a pixel equal to kColours[1] shows that item 1 is on
// screen.
constexpr QRgb kColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
constexpr int kUnfoldFromLeft = 23;

// The window as the show sees it: what was repainted and how the slide timer stands.
class FakeView : public ShowView {
 public:
  void repaintScreen(int screen, const QRegion& region, bool) override {
    repaints.push_back(screen);
    regions.push_back(region);
  }
  void applySlideTimer(bool enabled, int intervalMs) override {
    timerEnabled = enabled;
    if (enabled) timerIntervalMs = intervalMs;
  }
  void animationScheduleChanged() override {}
  void finishShow() override { ++finishes; }

  std::vector<int> repaints;
  std::vector<QRegion> regions;
  bool timerEnabled = false;
  int timerIntervalMs = 0;
  int finishes = 0;
};

// Keeps each transition request; the test ends it when it likes, as the
// worker would: the whole new frame presented, then the completion.
class FakeLauncher : public TransitionLauncher {
 public:
  bool start(trans::TransitionRequest request, const std::shared_ptr<trans::TransitionFlags>& flags) override {
    // One worker at a time: while a transition is open a second request is refused and not
    // recorded, so the size of requests counts the accepted ones.
    if (flags->liveWorkers > 0) return false;
    // Cleared for the new run, so a skip or abort a test sees afterwards was set during this
    // transition.
    flags->TransitionAbort = false;
    flags->TransitionSkip = false;
    flags->TransitionRunning = true;
    ++flags->liveWorkers;
    flags_ = flags;
    requests.push_back(request);
    return true;
  }
  // Counts the call and returns without ending the worker, so a transition is still open after a
  // wait and the test can finish it later.
  void waitForWorker(const trans::TransitionFlags&, int) override { ++waits; }

  bool running() const { return flags_ && flags_->liveWorkers > 0; }
  void finish() {
    ASSERT_TRUE(running());
    const trans::TransitionRequest& request = requests.back();
    const QImage frame = request.newFrame;
    request.present(frame, {trans::EdgeRect{0, 0, frame.width(), frame.height()}});
    // The worker counts as gone before the completion runs: start() refuses while liveWorkers is
    // above 0, so with the order reversed a transition started from the completion would be turned
    // down. The frame is presented before that, so the completion finds the new picture on the
    // screen.
    flags_->TransitionRunning = false;
    --flags_->liveWorkers;
    if (request.completion) request.completion();
  }

  std::vector<trans::TransitionRequest> requests;
  int waits = 0;

 private:
  std::shared_ptr<trans::TransitionFlags> flags_;
};

// Writes the moments a component is called at.
class RecordingComponent : public ShowComponent {
 public:
  void startUp(StartUpMoment) override { moments.push_back("start-up"); }
  void started() override { moments.push_back("started"); }
  void itemShown(int index, int screen) override {
    moments.push_back("item " + std::to_string(index) + " on " + std::to_string(screen));
  }
  void transitionFinished(int screen) override { moments.push_back("finished on " + std::to_string(screen)); }
  void stopping() override { moments.push_back("stopping"); }
  void closeStep(CloseMoment) override { moments.push_back("close step"); }

  std::vector<std::string> moments;
};

// Paints a white square in the frame's corner on every pass, like a clock.
class SquareComponent : public ShowComponent {
 public:
  static constexpr QRect kSquare{0, 0, 8, 8};
  void drawPass(QImage& frame, const DrawPass& pass) override {
    for (int y = kSquare.top(); y <= kSquare.bottom(); ++y) {
      for (int x = kSquare.left(); x <= kSquare.right(); ++x) frame.setPixel(x, y, 0xFFFFFFFF);
    }
    passes.push_back(pass);
  }
  std::optional<int64_t> nextChangeMs(int, int64_t nowMs) const override { return nowMs + 1000; }
  // Has to cover what drawPass() paints, as this rectangle is what gets repainted when the picture
  // under it stands still.
  QRegion drawnRegion(int) const override { return QRegion(kSquare); }
  bool drawsOn(int) const override { return true; }
  std::vector<DrawPass> passes;
};

// Puts a band on the first picture only, as the news band does with its
// first headline.
class BandComponent : public ShowComponent {
 public:
  void prepareStaticLayers(int index, QSize frameSize, StaticLayers& layers) override {
    calls.push_back(index);
    sizes.push_back(frameSize);
    // The 6 x 6 band covers pixels 10 to 15 both ways: (12, 12) lies in it and the centre pixel
    // (32, 24) does not. Other items leave layers as they are.
    if (index == 0) layers.newsBackground.assign(support::solidPicture(QSize(6, 6), 0xFFFF00FF), 10, 10);
  }
  std::vector<int> calls;
  std::vector<QSize> sizes;
};

class ShowTest : public ::testing::Test {
 protected:
  // Three one-colour pictures shown in order, each five seconds, changed
  // by "Unfold From Left".
  void SetUp() override {
    package::PackageBuilder builder;
    for (QRgb colour : kColours) {
      package::PackageBuilder::Item item;
      item.record.Ext = ".PNG";
      // -1 takes the value from settings_: 5 seconds give a 5000 ms timer, and speed 10 gives a
      // 500 ms transition.
      item.record.Duration = -1;
      item.record.EffectSpeed = -1;
      item.data.bytes = support::encodedPicture(support::solidPicture(QSize(16, 12), colour), "PNG");
      builder.items.push_back(item);
    }
    QString error;
    auto read = package::PackageReader::read(fixture_.write("show.scr", builder), package::ReadScope::Everything,
                                             &error);
    ASSERT_TRUE(read) << error.toStdString();
    package_ = std::move(*read);
    settings_.Seconds = 5;
    settings_.DisplayOrder = 0;
    settings_.EffectSpeed = 10;
    // The effect is stored as one byte with the value 23, not as digits; the request carries it
    // back as the number 23.
    settings_.Effect = QByteArray(1, char(kUnfoldFromLeft));
  }

  Show& makeShow(int screens = 1, Show::CourseSettings course = {}) {
    show_.emplace(package_, settings_, Show::Environment{view_, clock_, random_, launcher_, {}});
    // Added before the start, so the component also hears of the first item.
    if (component_) show_->addComponent(*component_);
    show_->createFirstScreen(kScreen, support::solidPicture(kScreen, 0xFF808080));
    for (int i = 1; i < screens; ++i) {
      show_->addScreen(QRect(QPoint(kScreen.width() * i, 0), kScreen), support::solidPicture(kScreen, 0xFF808080));
    }
    show_->prepareBackgrounds();
    show_->start(course);
    return *show_;
  }

  // The colour in the middle of what screen `index` shows.
  QRgb shownColour(int index) { return show_->frameForScreen(index).pixel(kScreen.width() / 2, kScreen.height() / 2); }

  PackageFixture fixture_;
  package::SaverPackage package_;
  package::UserSettings settings_;
  FakeView view_;
  FakeLauncher launcher_;
  platform::ManualClock clock_{1000};
  platform::Random random_{1};
  RecordingComponent* component_ = nullptr;
  // Last member, so it is destroyed before the view, launcher, clock and random source it was
  // given.
  std::optional<Show> show_;
};

TEST_F(ShowTest, ASlideChangeRunsATransitionWhoseEndArmsTheNextTimer) {
  Show& show = makeShow();
  // The first item is shown directly and the timer runs for its five seconds.
  EXPECT_TRUE(launcher_.requests.empty());
  EXPECT_EQ(shownColour(0), kColours[0]);
  ASSERT_TRUE(view_.timerEnabled);
  EXPECT_EQ(view_.timerIntervalMs, 5000);

  clock_.advanceMs(5000);
  show.TimerTimer();
  ASSERT_EQ(launcher_.requests.size(), 1u);
  const trans::TransitionRequest& request = launcher_.requests.front();
  EXPECT_EQ(request.effect, kUnfoldFromLeft);
  EXPECT_EQ(request.durationMs, 500);  // speed 10
  EXPECT_EQ(request.clock, &clock_);
  EXPECT_TRUE(show.transitionRunning());
  EXPECT_EQ(show.transitionScreen(), 0);
  EXPECT_FALSE(view_.timerEnabled);  // held while the transition runs
  EXPECT_EQ(shownColour(0), kColours[0]);

  launcher_.finish();
  EXPECT_EQ(shownColour(0), kColours[1]);
  EXPECT_EQ(show.transitionScreen(), -1);
  EXPECT_TRUE(view_.timerEnabled);
  EXPECT_EQ(view_.timerIntervalMs, 5000);
}

TEST_F(ShowTest, TheWorkersRandomNumbersComeFromTheShows) {
  Show& show = makeShow();
  show.TimerTimer();
  launcher_.finish();
  show.TimerTimer();
  ASSERT_EQ(launcher_.requests.size(), 2u);
  EXPECT_NE(launcher_.requests[0].seed, launcher_.requests[1].seed);

  // The same seed gives the same show.
  const std::vector<uint32_t> first = {launcher_.requests[0].seed, launcher_.requests[1].seed};
  // The second transition is still open and is ended while the Show that asked for it exists;
  // makeShow() replaces that Show.
  launcher_.finish();
  launcher_.requests.clear();
  // Puts the generator back to the seed it was built with. The same steps then have to draw the
  // same numbers in the same order.
  random_.seed(1);
  makeShow();
  show_->TimerTimer();
  launcher_.finish();
  show_->TimerTimer();
  ASSERT_EQ(launcher_.requests.size(), 2u);
  EXPECT_EQ((std::vector<uint32_t>{launcher_.requests[0].seed, launcher_.requests[1].seed}), first);
}

TEST_F(ShowTest, NextAndBackDuringATransitionCutItShortAndBringTheChosenItemAtOnce) {
  struct Case {
    const char* name;
    void (Show::*press)();
  };
  for (const Case c : {Case{"next", &Show::next}, Case{"back", &Show::back}}) {
    // The launcher outlives the Show of each pass, so without this the second pass would count the
    // first one's request as well.
    launcher_.requests.clear();
    Show& show = makeShow();
    show.TimerTimer();
    ASSERT_TRUE(launcher_.running()) << c.name;
    (show.*c.press)();
    EXPECT_TRUE(show.flags().TransitionSkip) << c.name;
    EXPECT_EQ(launcher_.requests.size(), 1u) << c.name;  // no second worker while one runs
    launcher_.finish();
    // The chosen item follows at once.
    ASSERT_TRUE(view_.timerEnabled) << c.name;
    EXPECT_LE(view_.timerIntervalMs, 1) << c.name;
  }
}

TEST_F(ShowTest, PauseDuringATransitionEndsItAndHoldsTheTimer) {
  Show::CourseSettings presentation;
  presentation.isPresentation = true;
  Show& show = makeShow(1, presentation);
  ASSERT_TRUE(view_.timerEnabled);
  show.TimerTimer();
  show.pause();
  EXPECT_TRUE(show.flags().TransitionSkip);
  launcher_.finish();
  // The skipped transition still ends on its whole new frame; what the pause holds back is the
  // timer, which would otherwise be armed for 5000 ms here.
  EXPECT_EQ(shownColour(0), kColours[1]);
  EXPECT_FALSE(view_.timerEnabled);
  // Play brings the next item at once.
  show.play();
  EXPECT_TRUE(launcher_.running() || view_.timerEnabled);
}

TEST_F(ShowTest, ClosingDuringATransitionBringsNothingMore) {
  Show& show = makeShow();
  show.TimerTimer();
  // Set by hand so that a timer armed after this point, by the close or by the late completion,
  // shows up in the check below.
  view_.timerEnabled = false;
  show.close();
  show.waitForTransition(0);
  EXPECT_EQ(launcher_.waits, 1);
  launcher_.finish();  // the worker ends after the close
  EXPECT_FALSE(view_.timerEnabled);
  EXPECT_EQ(launcher_.requests.size(), 1u);
  // close() does not ask the view to finish; compare the test that sets TransitionAbort, where
  // finishShow() is called once.
  EXPECT_EQ(view_.finishes, 0);
}

TEST_F(ShowTest, ItemsRotateOverTheScreens) {
  Show& show = makeShow(2);
  std::vector<int> screens;
  for (int slide = 0; slide < 4; ++slide) {
    show.TimerTimer();
    ASSERT_TRUE(launcher_.running()) << slide;
    // Read before finish(), because transitionScreen() is -1 again once the transition has ended.
    screens.push_back(show.transitionScreen());
    launcher_.finish();
  }
  // Item 0 went to screen 0 at the start, so the ticks put item 1 on screen 1, item 2 on 0, item 0
  // on 1 and item 1 on 0. At the end screen 0 shows green and screen 1 red.
  EXPECT_EQ(screens, (std::vector<int>{1, 0, 1, 0}));
  // Item 1 went to screen 1, item 2 to screen 0.
  EXPECT_NE(shownColour(0), shownColour(1));
}

TEST_F(ShowTest, AComponentSeesTheShowsMomentsInOrder) {
  RecordingComponent component;
  component_ = &component;
  Show& show = makeShow();
  show.startUp(StartUpMoment::CreateOverlays);
  show.TimerTimer();
  launcher_.finish();
  show.stopping();
  show.closeStep(CloseMoment::FreeOverlays);
  // The first item is shown before started() is called, so a component must not count on started()
  // coming first.
  EXPECT_EQ(component.moments, (std::vector<std::string>{"item 0 on 0", "started", "start-up", "item 1 on 0",
                                                         "finished on 0", "stopping", "close step"}));
}

// The animated overlays are drawn on every presented transition frame but
// never end up in a screen's last frame, which the next transition starts from.
TEST_F(ShowTest, OverlaysAreShownButNeverKeptInTheLastFrame) {
  SquareComponent square;
  // component_ takes a RecordingComponent and nothing else, so the steps of makeShow() are written
  // out for this one, in the same order.
  show_.emplace(package_, settings_, Show::Environment{view_, clock_, random_, launcher_, {}});
  show_->addComponent(square);
  show_->createFirstScreen(kScreen, support::solidPicture(kScreen, 0xFF808080));
  show_->prepareBackgrounds();
  show_->start({});
  Show& show = *show_;
  ASSERT_NE(show.animation(), nullptr);
  show.animation()->GifTimerTimer();  // a tick of the still slide draws the overlays
  ASSERT_FALSE(square.passes.empty());
  EXPECT_FALSE(square.passes.back().live);
  EXPECT_EQ(show.frameForScreen(0).pixel(2, 2), 0xFFFFFFFFu);
  // The picture stands still: only the overlay's rectangle is repainted.
  ASSERT_FALSE(view_.regions.empty());
  EXPECT_EQ(view_.regions.back(), QRegion(SquareComponent::kSquare));

  show.TimerTimer();  // the slide's last tick captures its frame, then the transition starts
  ASSERT_EQ(launcher_.requests.size(), 1u);
  // A white pixel here would mean the square had been painted into the frame the transition starts
  // from.
  EXPECT_EQ(launcher_.requests.back().oldFrame.pixel(2, 2), kColours[0]);
  EXPECT_FALSE(launcher_.requests.back().onFrame);  // drawn on this thread, not the worker's

  view_.regions.clear();
  const trans::TransitionRequest request = launcher_.requests.back();
  request.present(request.newFrame, {trans::EdgeRect{20, 20, 30, 30}});
  EXPECT_TRUE(square.passes.back().live);
  EXPECT_EQ(show.frameForScreen(0).pixel(2, 2), 0xFFFFFFFFu);  // shown with the square
  ASSERT_FALSE(view_.regions.empty());
  // Only the changed part and the overlay reach the screen.
  EXPECT_EQ(view_.regions.back(), QRegion(QRect(20, 20, 10, 10)) + QRegion(SquareComponent::kSquare));
  launcher_.finish();
  EXPECT_EQ(show.frameForScreen(0).pixel(2, 2), kColours[1]);  // the last frame is clean
}

TEST_F(ShowTest, StaticLayersArePartOfTheSlideAndStayUntilRenewed) {
  settings_.Effect.clear();
  BandComponent band;
  show_.emplace(package_, settings_, Show::Environment{view_, clock_, random_, launcher_, {}});
  show_->addComponent(band);
  show_->createFirstScreen(kScreen, support::solidPicture(kScreen, 0xFF808080));
  show_->prepareBackgrounds();
  show_->start({});
  ASSERT_EQ(band.calls, std::vector<int>({0}));
  EXPECT_EQ(band.sizes.front(), kScreen);
  EXPECT_EQ(show_->frameForScreen(0).pixel(12, 12), 0xFFFF00FFu);
  show_->TimerTimer();  // item 1: the component leaves the band as it was
  EXPECT_EQ(band.calls, std::vector<int>({0, 1}));
  EXPECT_EQ(shownColour(0), kColours[1]);
  // The call for item 1 assigned nothing, and the band of item 0 is still in the new frame while
  // the centre has turned green.
  EXPECT_EQ(show_->frameForScreen(0).pixel(12, 12), 0xFFFF00FFu);
}

TEST_F(ShowTest, AnAddedExternalItemJoinsTheCourse) {
  settings_.Effect.clear();
  const QString path = fixture_.path(QStringLiteral("added.png"));
  ASSERT_TRUE(support::solidPicture(QSize(16, 12), 0xFFFFFF00).save(path, "PNG"));
  Show& show = makeShow();
  show.AddExternalItem([&path](package::SaverPackage& package) {
    package::AddExternalItem(package, path, QStringLiteral(".png"), QString(), QStringLiteral("fit"), false, false,
                             QString(), QString(), false, true, true, QString(), QString(), QString(), QString(),
                             QString(), QString());
  });
  // The Show edits the package it was given, so the fixture's own package_ has grown.
  ASSERT_EQ(package_.items.size(), 4u);
  std::vector<QRgb> shown;
  for (int i = 0; i < 4; ++i) {
    show.TimerTimer();
    shown.push_back(shownColour(0));
  }
  // The new item is appended as number 3: it comes after items 1 and 2 and before the course wraps
  // round to item 0.
  EXPECT_EQ(shown, std::vector<QRgb>({kColours[1], kColours[2], 0xFFFFFF00, kColours[0]}));
}

TEST_F(ShowTest, AnItemAddedToAOneItemShowStartsItsTimer) {
  settings_.Effect.clear();
  // The two lists and the count in the header describe the same items, so they are cut down
  // together.
  package_.items.resize(1);
  package_.extraItems.resize(1);
  package_.header.ItemCount = 1;
  const QString path = fixture_.path(QStringLiteral("added.png"));
  ASSERT_TRUE(support::solidPicture(QSize(16, 12), 0xFFFFFF00).save(path, "PNG"));
  Show& show = makeShow();
  EXPECT_FALSE(view_.timerEnabled);  // one still item stays
  show.AddExternalItem([&path](package::SaverPackage& package) {
    package::AddExternalItem(package, path, QStringLiteral(".png"), QString(), QStringLiteral("fit"), false, false,
                             QString(), QString(), false, true, true, QString(), QString(), QString(), QString(),
                             QString(), QString());
  });
  EXPECT_TRUE(view_.timerEnabled);
  EXPECT_EQ(view_.timerIntervalMs, 5000);
  std::vector<QRgb> shown;
  for (int i = 0; i < 3; ++i) {
    show.TimerTimer();
    shown.push_back(shownColour(0));
  }
  // The first tick brings item 0 once more, the second the added picture, and the third wraps
  // round.
  EXPECT_EQ(shown, std::vector<QRgb>({kColours[0], 0xFFFFFF00, kColours[0]}));
}

TEST_F(ShowTest, AHardCutNeedsNoWorker) {
  settings_.Effect.clear();
  Show& show = makeShow();
  show.TimerTimer();
  EXPECT_TRUE(launcher_.requests.empty());
  EXPECT_EQ(shownColour(0), kColours[1]);
  EXPECT_FALSE(show.transitionRunning());
  EXPECT_TRUE(view_.timerEnabled);
}

// Asked to finish while a transition ran: the exit banner's moment comes when
// that transition ends.
TEST_F(ShowTest, FinishingDuringATransitionReachesTheExitBannerMomentAtItsEnd) {
  RecordingComponent component;
  component_ = &component;
  Show& show = makeShow();
  show.TimerTimer();
  // Set after the tick, because starting a transition clears this flag.
  show.flags().TransitionAbort = true;
  // Drops the entries from the start and the tick, so the list below holds what the end of the
  // transition caused.
  component.moments.clear();
  launcher_.finish();
  EXPECT_EQ(view_.finishes, 1);
  EXPECT_EQ(component.moments, (std::vector<std::string>{"finished on 0", "close step"}));
}

TEST_F(ShowTest, ANoticeIsWrittenOnTheFirstScreenAndShownAtOnce) {
  Show& show = makeShow();
  view_.repaints.clear();
  show.writeNotice(QStringLiteral("Setting this picture as wallpaper"), QPoint(2, 3));
  EXPECT_EQ(view_.repaints, (std::vector<int>{0}));
  const QImage shown = show.frameForScreen(0);
  EXPECT_EQ(shown.pixel(2, 3), 0xFFFFFFFFu) << "the notice's box starts at its place";
  EXPECT_EQ(shown.pixel(1, 3), kColours[0]) << "and nothing left of it changes";
}

}  // namespace
}  // namespace show
