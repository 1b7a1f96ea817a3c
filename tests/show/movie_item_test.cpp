#include "show.h"

#include "../package/package_fixture.h"
#include "manual_clock.h"
#include "package_reader.h"
#include "test_pictures.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace show {
namespace {

constexpr QSize kScreen(64, 48);
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;

class NullView : public ShowView {
 public:
  void repaintScreen(int, const QRegion&, bool) override { ++repaints; }
  void applySlideTimer(bool enabled, int intervalMs) override {
    timerEnabled = enabled;
    // The interval of the last armed timer stays after a stop, so timerIntervalMs means something
    // just while timerEnabled is true; the tests check that first.
    if (enabled) timerIntervalMs = intervalMs;
  }
  void animationScheduleChanged() override {}
  void finishShow() override {}
  int repaints = 0;
  bool timerEnabled = false;
  int timerIntervalMs = 0;
};

// No worker: every change is a hard cut, so the new frame is on screen at once.
class NoWorker : public TransitionLauncher {
 public:
  bool start(trans::TransitionRequest, const std::shared_ptr<trans::TransitionFlags>&) override { return false; }
  void waitForWorker(const trans::TransitionFlags&, int) override {}
};

// Plays the movie items of one kind, as the video and Flash players do.
class FakePlayer : public ShowComponent {
 public:
  explicit FakePlayer(slideshow::MovieKind kind) : kind_(kind) {}
  MovieTaking takeMovieItem(const MovieItem& item) override {
    // The default answer declines the item, which leaves a Flash item out of video_.offered and a
    // video out of flash_.offered.
    if (item.kind != kind_) return {};
    offered.push_back(item);
    // Calls back into the Show from inside its own call to the player, so show must be set by
    // then; start() sets it before adding the player.
    if (endWhileTaking) show->movieItemEnded();
    return {true, durationFromNowOn};
  }
  void closeMovieItem() override { ++closes; }

  Show* show = nullptr;
  std::vector<MovieItem> offered;
  std::optional<int> durationFromNowOn;
  bool endWhileTaking = false;
  int closes = 0;

 private:
  slideshow::MovieKind kind_;
};

// A red picture, a movie item, a blue picture, in order, five seconds each.
class MovieItemTest : public ::testing::Test {
 protected:
  void build(const QByteArray& movieExt, int movieDuration, int movieSizeMode, bool movieOnly = false) {
    package::PackageBuilder builder;
    const auto addPicture = [&builder](QRgb colour) {
      package::PackageBuilder::Item item;
      item.record.Ext = ".PNG";
      item.data.bytes = support::encodedPicture(support::solidPicture(QSize(16, 12), colour), "PNG");
      builder.items.push_back(item);
    };
    if (!movieOnly) addPicture(kRed);
    package::PackageBuilder::Item movie;
    movie.record.Ext = movieExt;
    movie.record.Duration = movieDuration;
    movie.record.SizeMode = movieSizeMode;
    movie.data.bytes = QByteArray("not really a movie");
    builder.items.push_back(movie);
    if (!movieOnly) addPicture(kBlue);
    QString error;
    auto read = package::PackageReader::read(fixture_.write("movie.scr", builder), package::ReadScope::Everything,
                                             &error);
    // ASSERT_TRUE leaves the function with a plain return, so build() has to return void.
    ASSERT_TRUE(read) << error.toStdString();
    package_ = std::move(*read);
    // The global size mode that an item's SizeMode of -1 falls back to; the .WMV test sees it as
    // 1.
    package_.header.DefaultStretch = 1;
    settings_.Seconds = 5;
    settings_.DisplayOrder = 0;
    settings_.Effect.clear();
  }

  Show& start(bool withPlayers = true) {
    show_.emplace(package_, settings_, Show::Environment{view_, clock_, random_, launcher_, {}});
    for (FakePlayer* player : {&video_, &flash_}) {
      if (!withPlayers) break;
      player->show = &*show_;
      // Players join before the Show starts, because a movie in first place is offered before the
      // first tick.
      show_->addComponent(*player);
    }
    show_->createFirstScreen(kScreen, support::solidPicture(kScreen, 0xFF808080));
    show_->prepareBackgrounds();
    show_->start({});
    return *show_;
  }

  // A 16 x 12 picture has the screen's 4:3 shape, so the centre, pixel (32, 24), shows its colour.
  QRgb centre() { return show_->frameForScreen(0).pixel(kScreen.width() / 2, kScreen.height() / 2); }

  PackageFixture fixture_;
  package::SaverPackage package_;
  package::UserSettings settings_;
  NullView view_;
  NoWorker launcher_;
  platform::ManualClock clock_{1000};
  platform::Random random_{1};
  FakePlayer video_{slideshow::MovieKind::Video};
  FakePlayer flash_{slideshow::MovieKind::Flash};
  // Declared last so that it is destroyed first: the Show was given the view, clock, launcher and
  // players above.
  std::optional<Show> show_;
};

TEST(MovieKindTest, TheExtensionDecidesWithoutCase) {
  using slideshow::MovieKind;
  // The leading dot counts: "MP4" gives None while ".mp4" gives Video.
  const std::vector<std::pair<QByteArray, MovieKind>> cases = {
      {".SWF", MovieKind::Flash},  {".fla", MovieKind::Flash},  {".ASF", MovieKind::Video}, {".wmv", MovieKind::Video},
      {".AVI", MovieKind::Video},  {".MPEG", MovieKind::Video}, {".MPG", MovieKind::Video}, {".mp4", MovieKind::Video},
      {".M4V", MovieKind::Video},  {".MKV", MovieKind::Video},  {".webm", MovieKind::Video}, {".MOV", MovieKind::Video},
      {".JPG", MovieKind::None},   {"MP4", MovieKind::None},    {".MP3", MovieKind::None},  {"", MovieKind::None},
  };
  for (const auto& [ext, kind] : cases) EXPECT_EQ(slideshow::movieKindOf(ext), kind) << ext.constData();
}

TEST_F(MovieItemTest, AVideoShowsTheBackgroundsHoldsTheTimerAndItsEndBringsTheNextItemAtOnce) {
  build(".MP4", -1, 2);
  Show& show = start();
  ASSERT_EQ(centre(), kRed);
  show.TimerTimer();
  ASSERT_EQ(video_.offered.size(), 1u);
  const MovieItem& item = video_.offered.front();
  EXPECT_EQ(item.index, 1);
  EXPECT_EQ(item.sizeMode, 2);
  EXPECT_FALSE(item.onlyItem);
  EXPECT_EQ(item.screen, kScreen);
  EXPECT_TRUE(flash_.offered.empty());
  EXPECT_NE(centre(), kRed) << "the screen shows its background under the video";
  EXPECT_TRUE(show.videoPlaying());
  EXPECT_FALSE(view_.timerEnabled) << "no slide timer while the video plays";

  show.movieItemEnded();
  EXPECT_FALSE(show.videoPlaying());
  ASSERT_TRUE(view_.timerEnabled);
  // An interval of at most 1 ms means the next item is due at once and not after the usual 5000.
  EXPECT_LE(view_.timerIntervalMs, 1);
  show.TimerTimer();
  EXPECT_EQ(centre(), kBlue);
  EXPECT_EQ(video_.closes, 0) << "the player closed its video itself";
  EXPECT_TRUE(view_.timerEnabled);
  EXPECT_EQ(view_.timerIntervalMs, 5000);
}

TEST_F(MovieItemTest, NextWhileAVideoPlaysClosesItAndTheShowGoesOn) {
  build(".WMV", -1, -1);
  Show& show = start();
  show.TimerTimer();
  ASSERT_TRUE(show.videoPlaying());
  EXPECT_EQ(video_.offered.front().sizeMode, 1) << "-1 takes the global setting";
  show.next();
  show.TimerTimer();
  // No end was reported by the player, so the Show has to close it; the count covers next() and
  // the tick together, so a second close would fail here.
  EXPECT_EQ(video_.closes, 1);
  EXPECT_FALSE(show.videoPlaying());
  EXPECT_EQ(centre(), kBlue);
  EXPECT_TRUE(view_.timerEnabled);
}

// A watched Flash movie keeps the item one day and ends through its watch;
// the slide timer's tick closes it.
TEST_F(MovieItemTest, AFlashMovieKeepsTheTimerWithTheDurationItsPlayerGives) {
  build(".SWF", -1, 2);
  flash_.durationFromNowOn = 86400;
  Show& show = start();
  show.TimerTimer();
  ASSERT_EQ(flash_.offered.size(), 1u);
  EXPECT_EQ(flash_.offered.front().duration, -1);
  // The player was offered the item with its own -1; its answer is then written into
  // package_.items, so the Show works on the fixture's package and not on a copy.
  EXPECT_EQ(package_.items[1].Duration, 86400);
  EXPECT_TRUE(show.flashItemShown());
  ASSERT_TRUE(view_.timerEnabled);
  // 86400 s become 86,400,000 ms, which still fits a 32-bit int.
  EXPECT_EQ(view_.timerIntervalMs, 86400 * 1000);

  show.movieItemEnded();
  EXPECT_TRUE(show.flashItemShown()) << "shown until the timer's tick";
  ASSERT_TRUE(view_.timerEnabled);
  EXPECT_LE(view_.timerIntervalMs, 1);
  show.TimerTimer();
  EXPECT_EQ(flash_.closes, 1);
  EXPECT_FALSE(show.flashItemShown());
  EXPECT_EQ(centre(), kBlue);
}

TEST_F(MovieItemTest, WithoutAPlayerThePreviousSlideStaysForTheSlideTime) {
  build(".AVI", -1, 2);
  Show& show = start(false);
  show.TimerTimer();
  // Nobody took the movie at index 1, so the red picture of item 0 stays up.
  EXPECT_EQ(centre(), kRed);
  EXPECT_FALSE(show.videoPlaying());
  EXPECT_TRUE(view_.timerEnabled);
  EXPECT_EQ(view_.timerIntervalMs, 5000);
}

TEST_F(MovieItemTest, AnEndReportedWhileTheVideoIsTakenWaitsForTheTimerToSettle) {
  build(".MPG", -1, 2);
  video_.endWhileTaking = true;  // a file that fails at once
  Show& show = start();
  show.TimerTimer();
  // The end was reported inside the tick but takes effect later, once processEvents() has run the
  // pending work.
  EXPECT_TRUE(show.videoPlaying());
  EXPECT_FALSE(view_.timerEnabled);
  QCoreApplication::processEvents();
  EXPECT_FALSE(show.videoPlaying());
  ASSERT_TRUE(view_.timerEnabled);
  EXPECT_LE(view_.timerIntervalMs, 1);
}

// F2 acts on the picture on screen: none while a movie plays, and one whose
// player is missing leaves the picture before it there.
TEST_F(MovieItemTest, NoPictureIsShownWhileAMoviePlays) {
  struct Case {
    const char* ext;
    bool withPlayers;
    int shownDuringMovie;
  };
  for (const Case c : {Case{".MP4", true, -1}, Case{".SWF", true, -1}, Case{".AVI", false, 0}}) {
    show_.reset();  // its worker may still read the package that build() replaces
    build(c.ext, -1, 2);
    Show& show = start(c.withPlayers);
    EXPECT_EQ(show.shownItem(), 0) << c.ext;
    show.TimerTimer();
    EXPECT_EQ(show.shownItem(), c.shownDuringMovie) << c.ext;
    show.next();
    show.TimerTimer();
    EXPECT_EQ(show.shownItem(), 2) << c.ext;
    EXPECT_EQ(centre(), kBlue) << c.ext;
  }
}

TEST_F(MovieItemTest, ASingleVideoFirstOnScreenLeavesTheTimerOff) {
  build(".MKV", -1, 2, true);
  Show& show = start();
  // With movieOnly the movie is item 0, so it is offered without a tick.
  ASSERT_EQ(video_.offered.size(), 1u);
  EXPECT_TRUE(video_.offered.front().onlyItem);
  EXPECT_TRUE(show.videoPlaying());
  EXPECT_FALSE(view_.timerEnabled);
}

}  // namespace
}  // namespace show

namespace show {
namespace {

// One Flash item alone keeps the slide timer: each end of the watched movie
// shows it again.
TEST_F(MovieItemTest, ASingleFlashItemIsShownAgainOnTheTimer) {
  build(".FLA", -1, 2, true);
  flash_.durationFromNowOn = 86400;
  Show& show = start();
  ASSERT_EQ(flash_.offered.size(), 1u);
  ASSERT_TRUE(view_.timerEnabled);
  EXPECT_EQ(view_.timerIntervalMs, 86400 * 1000);
  show.movieItemEnded();
  ASSERT_TRUE(view_.timerEnabled);
  EXPECT_LE(view_.timerIntervalMs, 1);
  show.TimerTimer();
  EXPECT_EQ(flash_.closes, 1);
  ASSERT_EQ(flash_.offered.size(), 2u);
  // The first showing stored the player's 86400 in the item, so the second offer carries it in
  // place of the -1 given to build().
  EXPECT_EQ(flash_.offered.back().duration, 86400) << "watched from now on";
  EXPECT_TRUE(flash_.offered.back().onlyItem);
  EXPECT_TRUE(show.flashItemShown());
  EXPECT_TRUE(view_.timerEnabled);
}

}  // namespace
}  // namespace show
