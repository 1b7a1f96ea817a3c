#include "show.h"

#include "../package/package_fixture.h"
#include "desktop_wallpaper.h"
#include "manual_clock.h"
#include "package_reader.h"
#include "test_pictures.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace show {
namespace {

constexpr QSize kScreen(64, 48);
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBackground = 0xFF0000FF;  // BackColor and BackColor2 0x00FF0000
constexpr int kUnfoldFromLeft = 23;

class QuietView : public ShowView {
 public:
  void repaintScreen(int, const QRegion&, bool) override {}
  void applySlideTimer(bool, int) override {}
  void animationScheduleChanged() override {}
  void finishShow() override {}
};

// Keeps what each transition would have started from; no worker runs, so the
// new frame is on screen at once.
class RecordingNoWorker : public TransitionLauncher {
 public:
  bool start(trans::TransitionRequest request, const std::shared_ptr<trans::TransitionFlags>&) override {
    oldFrames.push_back(request.oldFrame);
    return false;
  }
  void waitForWorker(const trans::TransitionFlags&, int) override {}
  std::vector<QImage> oldFrames;
};

// Sets an environment variable for the test's life.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
    old_ = qgetenv(name);
    value.isNull() ? qunsetenv(name) : qputenv(name, value);
  }
  ~ScopedEnv() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

// A red picture, bytes that decode to nothing, a green picture; shown in
// order on a one-colour blue background.
class ShownPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    package::PackageBuilder builder;
    builder.header.BackColor = 0x00FF0000;
    builder.header.BackColor2 = 0x00FF0000;
    for (const QByteArray& bytes : {support::encodedPicture(support::solidPicture(QSize(16, 12), kRed), "PNG"),
                                    QByteArray("no picture in here"),
                                    support::encodedPicture(support::solidPicture(QSize(16, 12), kGreen), "PNG")}) {
      package::PackageBuilder::Item item;
      item.record.Ext = ".PNG";
      item.record.Duration = -1;
      item.record.EffectSpeed = -1;
      item.data.bytes = bytes;
      builder.items.push_back(item);
    }
    QString error;
    auto read = package::PackageReader::read(fixture_.write("shown.scr", builder), package::ReadScope::Everything,
                                             &error);
    ASSERT_TRUE(read) << error.toStdString();
    package_ = std::move(*read);
    package_.header.DefaultStretch = 1;  // the picture fills the screen
    settings_.Seconds = 5;
    settings_.DisplayOrder = 0;
    settings_.Effect = QByteArray(1, char(kUnfoldFromLeft));
  }

  // Screen i lies right of screen i − 1 with the size given; its desktop
  // showed grey 0x10 × (i + 1).
  static QRgb desktopColour(int screen) { return qRgb(0x10 * (screen + 1), 0x10 * (screen + 1), 0x10 * (screen + 1)); }

  Show& makeShow(const std::vector<QSize>& screens, bool desktopStart = false, bool start = true) {
    show_.emplace(package_, settings_, Show::Environment{view_, clock_, random_, launcher_, {}});
    show_->createFirstScreen(screens.front(), support::solidPicture(screens.front(), desktopColour(0)));
    int left = screens.front().width();
    for (size_t i = 1; i < screens.size(); ++i) {
      show_->addScreen(QRect(QPoint(left, 0), screens[i]),
                       support::solidPicture(screens[i], desktopColour(static_cast<int>(i))));
      left += screens[i].width();
    }
    show_->prepareBackgrounds();
    Show::CourseSettings course;
    course.desktopStart = desktopStart;
    if (start) show_->start(course);
    return *show_;
  }

  static QRgb centre(const QImage& frame) { return frame.pixel(frame.width() / 2, frame.height() / 2); }

  PackageFixture fixture_;
  package::SaverPackage package_;
  package::UserSettings settings_;
  QuietView view_;
  RecordingNoWorker launcher_;
  platform::ManualClock clock_{1000};
  platform::Random random_{1};
  std::optional<Show> show_;
};

// The first frame reaches every monitor at once: one of the first screen's
// size shows the same frame, one of another size its own background. Each
// screen's first transition starts from what it showed.
TEST_F(ShownPictureTest, TheFirstFrameReachesEveryScreenAtOnce) {
  struct Case {
    const char* name;
    std::vector<QSize> screens;
    bool desktopStart;
    std::vector<QRgb> shown;  // the middle of each screen after the first frame
  };
  const QSize other(40, 30);
  const std::vector<Case> cases = {
      {"three alike", {kScreen, kScreen, kScreen}, false, {kRed, kRed, kRed}},
      {"the third smaller", {kScreen, kScreen, other}, false, {kRed, kRed, kBackground}},
      {"desktop start", {kScreen, kScreen, other}, true, {desktopColour(0), desktopColour(1), desktopColour(2)}},
  };
  for (const Case& c : cases) {
    launcher_.oldFrames.clear();
    Show& show = makeShow(c.screens, c.desktopStart);
    for (int i = 0; i < show.screenCount(); ++i) {
      const QImage frame = show.frameForScreen(i);
      EXPECT_EQ(frame.size(), c.screens[static_cast<size_t>(i)]) << c.name << ", screen " << i;
      EXPECT_EQ(centre(frame), c.shown[static_cast<size_t>(i)]) << c.name << ", screen " << i;
    }
    if (c.desktopStart) continue;
    // Items 1 (not decodable) and 2 take screens 1 and 2 in turn.
    show.TimerTimer();
    show.TimerTimer();
    ASSERT_EQ(launcher_.oldFrames.size(), 1u) << c.name;
    EXPECT_EQ(centre(launcher_.oldFrames.front()), c.shown[2]) << c.name;
    EXPECT_EQ(centre(show.frameForScreen(1)), c.shown[1]) << c.name << ": the undecodable item left screen 1 as it was";
    EXPECT_EQ(centre(show.frameForScreen(2)), kGreen) << c.name;
  }
}

TEST_F(ShownPictureTest, AFurtherScreenShowsItsDesktopUntilTheFirstFrame) {
  Show& show = makeShow({kScreen, kScreen}, false, false);
  EXPECT_EQ(centre(show.frameForScreen(0)), desktopColour(0));
  EXPECT_EQ(centre(show.frameForScreen(1)), desktopColour(1));
}

// F2 exports the picture on screen: an item that could not be shown leaves
// the one before it there, and the desktop of a desktop start is no item.
TEST_F(ShownPictureTest, TheWallpaperIsThePictureOnScreen) {
  const ScopedEnv data("XDG_DATA_HOME", fixture_.path(QStringLiteral("data")).toUtf8());
  const ScopedEnv desktop("XDG_CURRENT_DESKTOP", QByteArray());  // no desktop is told
  struct Case {
    const char* name;
    bool desktopStart;
    int ticks;
    int shown;
    std::optional<QRgb> exported;
  };
  const std::vector<Case> cases = {
      {"the first item", false, 0, 0, kRed},
      {"after an item that cannot be decoded", false, 1, 0, kRed},
      {"the item after it", false, 2, 2, kGreen},
      {"the desktop of a desktop start", true, 0, -1, std::nullopt},
  };
  for (const Case& c : cases) {
    Show& show = makeShow({kScreen}, c.desktopStart);
    for (int i = 0; i < c.ticks; ++i) show.TimerTimer();
    EXPECT_EQ(show.shownItem(), c.shown) << c.name;
    const QString file = platform::wallpaperFilePath(package_.text(package::kSaverNameText));
    ASSERT_FALSE(file.isEmpty());
    QFile::remove(file);
    show.SetCurrentImageAsWallpaper();
    const QImage written(file);
    if (!c.exported) {
      EXPECT_TRUE(written.isNull()) << c.name;
      continue;
    }
    ASSERT_FALSE(written.isNull()) << c.name << ": nothing exported";
    EXPECT_EQ(written.size(), QSize(16, 12)) << c.name;
    EXPECT_EQ(written.pixel(8, 6), *c.exported) << c.name;
  }
}

}  // namespace
}  // namespace show
