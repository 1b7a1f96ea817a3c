/*
 * Checks how a Flash item is placed, watched and ended when no player exists. The small tests
 * cover the rule that turns a duration into a watch and the handler for the movie's commands. The
 * fixture tests then drive a FlashItemComponent through takeMovieItem() and closeMovieItem() over
 * a package of three items: a good movie, a damaged one and a video. Its callbacks count in ended_
 * (move on to the next item) and finishes_ (end the show).
 */
#include "flash_command_handler.h"
#include "flash_end_watch.h"
#include "flash_item_component.h"

#include "movie_package.h"
#include "swf_fixture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace media {
namespace {

constexpr QSize kScreen(1024, 768);

// Negative durations are replaced by 86400, the seconds of a day, while zero and above are kept,
// shown by an empty durationFromNowOn. Of the cases here, -2 alone starts without a watch.
TEST(FlashEndWatchTest, MinusTwoIsUnwatchedOnlyTheFirstTime) {
  struct Case {
    int duration;
    bool watch;
    std::optional<int> from;
  };
  const Case cases[] = {
      {-1, true, 86400}, {-2, false, 86400}, {-7, true, 86400}, {0, true, std::nullopt}, {30, true, std::nullopt},
      {86400, true, std::nullopt},
  };
  for (const Case& c : cases) {
    const FlashEndWatch::Showing showing = FlashEndWatch::forDuration(c.duration);
    EXPECT_EQ(showing.watch, c.watch) << c.duration;
    EXPECT_EQ(showing.durationFromNowOn, c.from) << c.duration;
  }
  // The second showing of a −2 item reads the stored day: watched.
  EXPECT_TRUE(FlashEndWatch::forDuration(*FlashEndWatch::forDuration(-2).durationFromNowOn).watch);
}

// The match is exact: neither case nor surrounding spaces are forgiven. The return value tells
// whether the command was acted on, and the second argument may be empty.
TEST(FlashCommandHandlerTest, OnlyQuitInLowerCaseEndsTheShow) {
  int finishes = 0;
  FlashCommandHandler handler([&finishes] { ++finishes; });
  for (const char* command : {"Quit", "QUIT", "quit ", " quit", "exit", "fullscreen", ""}) {
    EXPECT_FALSE(handler.FSCommand(QString::fromLatin1(command), QStringLiteral("true"))) << command;
  }
  EXPECT_EQ(finishes, 0);
  EXPECT_TRUE(handler.FSCommand(QStringLiteral("quit"), QString()));
  EXPECT_EQ(finishes, 1);
}

class FlashItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.resize(kScreen);
    panel_ = new PanelDisplay(&window_);
    // Items are addressed by index in the tests: 0 is the good movie, 1 the damaged one, 2 the
    // video. The damaged bytes carry an explicit length of 20 because they contain zeros, which
    // would otherwise cut the string short.
    auto read = test::moviePackage(fixture_, {{".SWF", test::swfMovie("FWS", 15, 11000, 8000)},
                                              {".swf", QByteArray("CWS\x0a\x10\x00\x00\x00garbage-body", 20)},
                                              {".WMV", QByteArray("video")}});
    ASSERT_TRUE(read);
    package_ = std::move(*read);
    FlashItemComponent::Environment environment{package_, panel_, random_, {}, [this] { ++ended_; },
                                                [this] { ++finishes_; }, {}, {}};
    component_.emplace(std::move(environment));
  }

  // The kind is derived from the package's own extension, so the index alone decides whether the
  // item counts as Flash. Mode 2 centres the movie at its own size; mode 1 stretches it over the
  // screen.
  show::MovieItem flashItem(int index, int duration, int mode = 2) {
    show::MovieItem item;
    item.index = index;
    item.kind = slideshow::movieKindOf(package_.items[size_t(index)].Ext);
    item.sizeMode = mode;
    item.duration = duration;
    item.screen = kScreen;
    return item;
  }

  PackageFixture fixture_;
  package::SaverPackage package_;
  QWidget window_;
  PanelDisplay* panel_ = nullptr;
  platform::Random random_{1};
  int ended_ = 0;
  int finishes_ = 0;
  // Declared last, so it is destroyed first, while the package, the random source and the window
  // that owns panel_ still exist.
  std::optional<FlashItemComponent> component_;
};

TEST_F(FlashItemTest, AMovieGetsItsPanelAndAWatchThatEndsItWithoutAPlayer) {
  const show::MovieTaking taking = component_->takeMovieItem(flashItem(0, -1));
  ASSERT_TRUE(taking.taken);
  EXPECT_EQ(taking.durationFromNowOn, 86400);
  // 11000 by 8000 twips, at 20 to the pixel, is 550 by 400. That centres at (1024 - 550) / 2 = 237
  // and (768 - 400) / 2 = 184, and the panel comes out one pixel larger each way.
  EXPECT_EQ(panel_->geometry(), QRect(237, 184, 551, 401));
  // window_ is not shown in these tests, so isVisible() would be false either way; isHidden()
  // reports the panel's own state.
  EXPECT_FALSE(panel_->isHidden());
  EXPECT_TRUE(component_->FlashShown());
  ASSERT_TRUE(component_->watching());

  // No Flash player exists: the movie never plays and the watch's first
  // tick moves the show on, within 100 ms.
  QElapsedTimer clock;
  clock.start();
  QEventLoop loop;
  // An upper limit, so that a watch that never fires fails the checks below instead of hanging the
  // test.
  QTimer::singleShot(1000, &loop, &QEventLoop::quit);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [this, &loop] {
    if (ended_ > 0) loop.quit();
  });
  poll.start(5);
  loop.exec();
  EXPECT_EQ(ended_, 1);
  EXPECT_LT(clock.elapsed(), 100 + 50);  // the watch's interval, and the test's polling

  component_->closeMovieItem();
  EXPECT_TRUE(panel_->isHidden());
  EXPECT_FALSE(component_->FlashShown());
  EXPECT_FALSE(component_->watching());
  // Calls the tick by hand, as if one had still arrived after the close.
  component_->FlashTimerTimer();
  EXPECT_EQ(ended_, 1) << "a closed movie is not watched";
}

TEST_F(FlashItemTest, MinusTwoIsNotWatchedTheFirstTime) {
  const show::MovieTaking taking = component_->takeMovieItem(flashItem(0, -2));
  EXPECT_TRUE(taking.taken);
  EXPECT_FALSE(component_->watching());
  EXPECT_EQ(taking.durationFromNowOn, 86400);
  component_->closeMovieItem();
  // Feeds the returned duration back in, as the next showing would: 86400 is not -2, so this time
  // the movie is watched.
  EXPECT_TRUE(component_->takeMovieItem(flashItem(0, *taking.durationFromNowOn)).taken);
  EXPECT_TRUE(component_->watching());
}

TEST_F(FlashItemTest, ADamagedMovieIsPlacedAsZeroByZero) {
  EXPECT_TRUE(component_->takeMovieItem(flashItem(1, 10)).taken);
  // A size of 0 by 0 centres at (512, 384), and the same extra pixel makes the panel 1 by 1. The
  // item still counts as taken.
  EXPECT_EQ(component_->panelRect(), QRect(512, 384, 1, 1));
  // Stretched, it takes the whole screen.
  component_->closeMovieItem();
  EXPECT_TRUE(component_->takeMovieItem(flashItem(1, 10, 1)).taken);
  EXPECT_EQ(component_->panelRect(), QRect(QPoint(0, 0), kScreen));
}

TEST_F(FlashItemTest, VideosAreNotFlashItems) {
  EXPECT_FALSE(component_->takeMovieItem(flashItem(2, -1)).taken);
  EXPECT_TRUE(panel_->isHidden());
}

TEST_F(FlashItemTest, QuitFromTheMovieFinishesTheShow) {
  // No movie has to be open for this: the command goes through the component's handler straight to
  // the finish callback.
  component_->commands().FSCommand(QStringLiteral("quit"), QString());
  EXPECT_EQ(finishes_, 1);
}

}  // namespace
}  // namespace media
