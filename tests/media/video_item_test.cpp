#include "video_item_component.h"

#include "manual_clock.h"
#include "movie_package.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace media {
namespace {

constexpr QSize kScreen(1024, 768);

// MPlay as the component drives it; the test plays its events.
class FakeVideoPlayer : public VideoPlayer {
 public:
  void setEvents(Events events) override { this->events = std::move(events); }
  void play(const QString& file, bool mute) override {
    plays.push_back(file);
    muted = mute;
    // The file must be there while it plays.
    QFile in(file);
    fileBytes = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }
  void setOutputSize(QSize size) override { output = size; }
  void setKeepAspect(bool keep) override { keepAspect = keep; }
  void close() override { ++closes; }

  Events events;
  QStringList plays;
  QByteArray fileBytes;
  bool muted = false;
  QSize output;
  std::optional<bool> keepAspect;
  int closes = 0;
};

class VideoItemTest : public ::testing::Test {
 protected:
  // Can be called repeatedly within a test. The panel is a child of window_, which owns it, so
  // panels from earlier calls live until the window goes.
  void make(bool muteVideos = false, bool compress = false) {
    window_.resize(kScreen);
    panel_ = new PanelDisplay(&window_);
    auto read = test::moviePackage(fixture_, {{".MP4", QByteArray("first video")}, {".avi", QByteArray("second")}},
                                   compress);
    ASSERT_TRUE(read);
    package_ = std::move(*read);
    // Set before the component is built, so it holds from the component's first item on.
    package_.header.MuteVideos = muteVideos;
    VideoItemComponent::Environment environment{package_, player_, panel_, random_, clock_, tempDir_.path() + QDir::separator(),
                                                [this] { ++ended_; }, [this](const QString& line) { log_ << line; }};
    component_.emplace(std::move(environment));
  }

  show::MovieItem videoItem(int index, bool onlyItem = false, int mode = 2) {
    show::MovieItem item;
    item.index = index;
    item.kind = slideshow::MovieKind::Video;
    item.sizeMode = mode;
    item.onlyItem = onlyItem;
    item.screen = kScreen;
    return item;
  }

  // Joined exactly as the directory prefix given to the component, because the played path is
  // compared as a string.
  QString tempFile(const char* name) const { return tempDir_.path() + QDir::separator() + QString::fromLatin1(name); }

  PackageFixture fixture_;
  QTemporaryDir tempDir_;
  package::SaverPackage package_;
  QWidget window_;
  PanelDisplay* panel_ = nullptr;
  FakeVideoPlayer player_;
  platform::Random random_{1};
  platform::ManualClock clock_{1000};
  int ended_ = 0;
  QStringList log_;
  // Declared last, so it is destroyed first, while the player, panel, clock and counters it was
  // given still exist.
  std::optional<VideoItemComponent> component_;
};

TEST_F(VideoItemTest, TheItemPlaysFromItsTemporaryFileInAPanelPlacedByItsSize) {
  make(true, true);
  const show::MovieTaking taking = component_->takeMovieItem(videoItem(0));
  ASSERT_TRUE(taking.taken);
  EXPECT_FALSE(taking.durationFromNowOn);
  ASSERT_EQ(player_.plays, QStringList{tempFile("SSIMG.MP4")});
  EXPECT_EQ(player_.fileBytes, QByteArray("first video")) << "inflated into the file";
  EXPECT_TRUE(player_.muted) << "MuteVideos";
  EXPECT_TRUE(panel_->isHidden()) << "placed once the size is known";
  EXPECT_EQ(log_, QStringList{"Video: playing SSIMG.MP4"});

  player_.events.sized(QSize(640, 480));
  // Centred by the natural size: (1024 − 640) / 2 = 192 and (768 − 480) / 2 = 144. The panel is
  // then one pixel larger each way, 641 × 481.
  EXPECT_EQ(panel_->geometry(), QRect(192, 144, 641, 481));
  EXPECT_FALSE(panel_->isHidden());
  EXPECT_EQ(player_.output, QSize(640, 480)) << "the picture is not scaled for the one-pixel edge";
  const QImage frame(640, 480, QImage::Format_RGB32);
  player_.events.frame(frame);
  EXPECT_EQ(panel_->frame().size(), QSize(640, 480));
  // Placing again for this size would move the panel to 352, 264; a repeated announcement must
  // leave it where it is.
  player_.events.sized(QSize(320, 240));
  EXPECT_EQ(panel_->geometry(), QRect(192, 144, 641, 481)) << "placed once per showing";
}

// Stretched, a 640 x 480 video covers the whole 1024 x 768 screen, not a
// 4:3 part of it between black bars; the other modes keep its shape, which
// their panels have already.
TEST_F(VideoItemTest, OnlyTheStretchedVideoLosesItsShape) {
  make();
  const struct {
    int mode;
    QSize natural;
    QRect panel;
    QSize output;
    bool keepAspect;
  } cases[] = {
      {1, {640, 480}, {0, 0, 1024, 768}, {1024, 768}, false},
      {1, {160, 60}, {0, 0, 1024, 768}, {1024, 768}, false},
      {2, {160, 60}, {432, 354, 161, 61}, {160, 60}, true},
      {0, {640, 480}, {0, 0, 1024, 769}, {1024, 769}, true},
      {1, {2000, 500}, {0, 0, 1024, 768}, {1024, 768}, false},
  };
  for (const auto& c : cases) {
    player_.keepAspect.reset();
    component_->takeMovieItem(videoItem(0, false, c.mode));
    player_.events.sized(c.natural);
    EXPECT_EQ(panel_->geometry(), c.panel) << "mode " << c.mode;
    EXPECT_EQ(player_.output, c.output) << "mode " << c.mode;
    EXPECT_EQ(player_.keepAspect, std::optional<bool>(c.keepAspect)) << "mode " << c.mode;
  }
}

TEST_F(VideoItemTest, TheEndOfAVideoMovesTheShowOnAndDeletesItsFile) {
  make();
  // Index 1 is the .avi entry, and mode 1 covers the whole screen whatever the video's size.
  component_->takeMovieItem(videoItem(1, false, 1));
  ASSERT_TRUE(QFile::exists(tempFile("SSIMG.avi")));
  EXPECT_FALSE(player_.muted);
  player_.events.sized(QSize(640, 480));
  EXPECT_EQ(player_.output, kScreen) << "stretched";
  // Only the number of frames matters here; it comes back in the log line, with the time taken
  // from the manual clock.
  for (int i = 0; i < 3; ++i) player_.events.frame(QImage(kScreen, QImage::Format_RGB32));
  clock_.advanceMs(2500);
  player_.events.ended(sound::PlayResult::Successful);
  EXPECT_EQ(ended_, 1);
  EXPECT_FALSE(component_->VideoPlaying());
  EXPECT_FALSE(QFile::exists(tempFile("SSIMG.avi")));
  EXPECT_TRUE(panel_->isHidden());
  // The player is closed even though the video ended by itself.
  EXPECT_EQ(player_.closes, 1);
  EXPECT_TRUE(log_.contains("Video: ended successful"));
  EXPECT_EQ(log_.last(), "Video: 3 pictures in 2500 ms");
}

// The file's existence follows the playing state in each case: a loop or an end caused from
// outside keeps it, a failure removes it.
TEST_F(VideoItemTest, EndResultsDecideWhatFollows) {
  struct Case {
    sound::PlayResult result;
    bool onlyItem;
    int ended;      // the show moves on
    int plays;      // plays of the file, the first included
    bool playing;
  };
  const Case cases[] = {
      {sound::PlayResult::Successful, true, 0, 2, true},  // a single video loops
      {sound::PlayResult::Failed, false, 1, 1, false},    // a corrupt video: the next item at once
      {sound::PlayResult::Failed, true, 0, 1, false},     // alone it is not retried for ever
      {sound::PlayResult::Aborted, false, 0, 1, true},    // stopped by us: nothing to do
      {sound::PlayResult::Superseded, false, 0, 1, true},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(sound::playResultName(c.result)) + (c.onlyItem ? " alone" : "");
    // The fixture is shared by the cases of this loop, so the counters they check are reset by
    // hand.
    ended_ = 0;
    player_.plays.clear();
    make();
    component_->takeMovieItem(videoItem(0, c.onlyItem));
    player_.events.ended(c.result);
    EXPECT_EQ(ended_, c.ended) << name;
    EXPECT_EQ(player_.plays.size(), c.plays) << name;
    EXPECT_EQ(component_->VideoPlaying(), c.playing) << name;
    EXPECT_EQ(QFile::exists(tempFile("SSIMG.MP4")), c.playing) << name;
    // make() replaces the package and the panel before it builds the next component, so the old
    // component has to be gone by then.
    component_.reset();
  }
}

TEST_F(VideoItemTest, TheShowsEndClosesThePlayerAndRemovesTheFile) {
  make();
  component_->takeMovieItem(videoItem(0, true));
  ASSERT_TRUE(QFile::exists(tempFile("SSIMG.MP4")));
  component_->stopping();
  EXPECT_FALSE(QFile::exists(tempFile("SSIMG.MP4")));
  EXPECT_EQ(player_.closes, 1);
  // A player may still report the end of a file it was told to close. After stopping() such a
  // report must not move the show on.
  player_.events.ended(sound::PlayResult::Aborted);
  EXPECT_EQ(ended_, 0);
  // The next item replacing a playing video closes it the same way.
  component_->takeMovieItem(videoItem(1));
  component_->closeMovieItem();
  EXPECT_FALSE(QFile::exists(tempFile("SSIMG.avi")));
  // Covers both showings: neither the .MP4 nor the .avi, nor anything else, is left behind.
  EXPECT_TRUE(QDir(tempDir_.path()).isEmpty());
}

TEST_F(VideoItemTest, FlashItemsAreNotVideos) {
  make();
  show::MovieItem item = videoItem(0);
  // The item is otherwise one that would be taken, so the refusal rests on its kind alone.
  item.kind = slideshow::MovieKind::Flash;
  EXPECT_FALSE(component_->takeMovieItem(item).taken);
  EXPECT_TRUE(player_.plays.isEmpty());
}

}  // namespace
}  // namespace media
