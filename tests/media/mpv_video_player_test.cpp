#include "mpv_video_player.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

namespace media {
namespace {

// libmpv for real, with its null audio output.
class MpvVideoPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the player is constructed, so the variable is in place however early it is read.
    qputenv("SAVER_AUDIO_OUTPUT", "null");
    player_.emplace();
    ASSERT_TRUE(player_->valid());
    VideoPlayer::Events events;
    events.sized = [this](QSize size) { sizes_.push_back(size); };
    events.frame = [this](const QImage& frame) {
      ++frames_;
      // A deep copy, because a QImage can wrap a buffer that its sender reuses after the callback
      // returns.
      lastFrame_ = frame.copy();
    };
    events.ended = [this](sound::PlayResult result) { results_.push_back(result); };
    player_->setEvents(std::move(events));
  }
  // The callbacks write to members declared after player_, which are destroyed before it.
  // Destroying the player here means no late event can reach a dead vector.
  void TearDown() override { player_.reset(); }

  // Runs the event loop until `done` or `longestMs` passed.
  void runUntil(const std::function<bool()>& done, int longestMs) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested between slices of about 10 ms. A timeout returns silently, so
    // callers must assert the condition themselves afterwards.
    while (!done() && clock.elapsed() < longestMs) {
      QEventLoop loop;
      QTimer::singleShot(10, &loop, &QEventLoop::quit);
      loop.exec();
    }
  }

  QString file(const char* name, const QByteArray& bytes) {
    const QString path = dir_.filePath(QString::fromLatin1(name));
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(bytes);
    return path;
  }

  QTemporaryDir dir_;
  std::optional<MpvVideoPlayer> player_;
  std::vector<QSize> sizes_;
  std::vector<sound::PlayResult> results_;
  int frames_ = 0;
  QImage lastFrame_;
};

TEST_F(MpvVideoPlayerTest, FilesThatCannotBePlayedEndAsFailed) {
  QByteArray noise(64 * 1024, '\0');
  // Fixed noise that is the same on every run: i = 1 gives 7919 >> 3 = 989, whose low byte is 221.
  for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919) >> 3);
  for (const QString& path : {file("SSIMG.MP4", noise), dir_.filePath("missing.avi")}) {
    // Without this the second path would find the first one's result and not wait at all.
    results_.clear();
    player_->play(path, false);
    runUntil([this] { return !results_.empty(); }, 10000);
    ASSERT_EQ(results_.size(), 1u) << path.toStdString();
    EXPECT_EQ(results_.front(), sound::PlayResult::Failed) << path.toStdString();
  }
  EXPECT_TRUE(sizes_.empty());
}

// A short clip made by ffmpeg: its size comes, pictures are rendered at the
// output size, the end is successful; a closed file reports no end.
TEST_F(MpvVideoPlayerTest, AClipPlaysToItsEnd) {
  const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
  if (ffmpeg.isEmpty()) GTEST_SKIP() << "ffmpeg makes the clip";
  const QString clip = dir_.filePath(QStringLiteral("SSIMG.MKV"));
  const int made = QProcess::execute(ffmpeg, {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=96x64:rate=10",
                                              "-t", "0.6", "-c:v", "mpeg4", "-y", clip});
  ASSERT_EQ(made, 0);

  player_->play(clip, true);
  runUntil([this] { return !sizes_.empty(); }, 10000);
  ASSERT_FALSE(sizes_.empty());
  // libmpv may announce the size more than once; it is the same size.
  for (QSize size : sizes_) EXPECT_EQ(size, QSize(96, 64));
  // Half the clip's size on each axis, set while it is already playing; the last frame must have
  // followed the change.
  player_->setOutputSize(QSize(48, 32));
  runUntil([this] { return !results_.empty(); }, 10000);
  ASSERT_EQ(results_.size(), 1u);
  EXPECT_EQ(results_.front(), sound::PlayResult::Successful);
  ASSERT_GT(frames_, 0);
  EXPECT_EQ(lastFrame_.size(), QSize(48, 32));
  // The test source is colourful: the picture is not black.
  int lit = 0;
  // The mask drops alpha, so opaque black counts as unlit. More than half of the 48 × 32 = 1536
  // pixels, that is over 768, must be lit.
  for (int y = 0; y < lastFrame_.height(); ++y) {
    for (int x = 0; x < lastFrame_.width(); ++x) lit += (lastFrame_.pixel(x, y) & 0xFFFFFF) != 0;
  }
  EXPECT_GT(lit, lastFrame_.width() * lastFrame_.height() / 2);

  results_.clear();
  // A size left from the first showing would end the next wait at once, and close() could then
  // come before the file was open.
  sizes_.clear();
  player_->play(clip, true);
  runUntil([this] { return !sizes_.empty(); }, 10000);
  player_->close();
  // The condition is never true, so this waits the full second. The clip lasts 0.6 s, so its
  // natural end would fall within the wait.
  runUntil([] { return false; }, 1000);
  EXPECT_TRUE(results_.empty()) << "no end for a file closed on purpose";
}

// A wide yellow clip in a square output: kept in shape it lies between
// black bars; stretched, it covers the output to its corners.
TEST_F(MpvVideoPlayerTest, AStretchedPictureCoversTheWholeOutput) {
  const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
  if (ffmpeg.isEmpty()) GTEST_SKIP() << "ffmpeg makes the clip";
  const QString clip = dir_.filePath(QStringLiteral("SSIMG.MKV"));
  ASSERT_EQ(QProcess::execute(ffmpeg, {"-v", "error", "-f", "lavfi", "-i", "color=c=yellow:size=96x32:rate=10", "-t",
                                       "3", "-c:v", "mpeg4", "-q:v", "2", "-y", clip}),
            0);
  auto yellow = [](QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) < 60; };
  for (const bool keep : {true, false}) {
    sizes_.clear();
    results_.clear();
    frames_ = 0;
    player_->play(clip, true);
    runUntil([this] { return !sizes_.empty(); }, 10000);
    ASSERT_FALSE(sizes_.empty());
    player_->setKeepAspect(keep);
    player_->setOutputSize(QSize(48, 48));
    // A few pictures, so that the last one is drawn the new way.
    runUntil([this] { return frames_ >= 5; }, 10000);
    ASSERT_GE(frames_, 5);
    ASSERT_EQ(lastFrame_.size(), QSize(48, 48));
    EXPECT_TRUE(yellow(lastFrame_.pixel(24, 24))) << "the middle, keep " << keep;
    for (const QPoint corner : {QPoint(0, 0), QPoint(47, 0), QPoint(0, 47), QPoint(47, 47)}) {
      EXPECT_EQ(yellow(lastFrame_.pixel(corner)), !keep) << "keep " << keep << " at " << corner.x() << "," << corner.y();
      if (keep) EXPECT_EQ(lastFrame_.pixel(corner) & 0xFFFFFF, 0u) << "a black bar";
    }
    player_->close();
    player_->setOutputSize({});
  }
}

// Starting libmpv (and loading it) takes a good part of a second: the first
// video waits for it, the caller does not; nor does a thread the caller
// starts before it returns to its event loop (the slide change that shows a
// video starts the next slide's preparation), which a library being loaded
// meanwhile would hold until the loading is done.
TEST_F(MpvVideoPlayerTest, TheFirstVideoDoesNotWaitForLibmpvToStart) {
  const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
  if (ffmpeg.isEmpty()) GTEST_SKIP() << "ffmpeg makes the clip";
  const QString clip = dir_.filePath(QStringLiteral("SSIMG.MKV"));
  ASSERT_EQ(QProcess::execute(ffmpeg, {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=96x64:rate=10", "-t", "0.5",
                                       "-c:v", "mpeg4", "-y", clip}),
            0);
  QElapsedTimer timer;
  timer.start();
  player_->play(clip, true);
  const qint64 playMs = timer.elapsed();
  // The rest of the caller's event: long enough for a library loading
  // beside it to be well under way.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  timer.restart();
  std::thread worker([] {});
  const qint64 threadMs = timer.elapsed();
  worker.join();
  EXPECT_TRUE(player_->valid());
  runUntil([this] { return !results_.empty(); }, 10000);
  ASSERT_EQ(results_, std::vector<sound::PlayResult>{sound::PlayResult::Successful});
  EXPECT_EQ(sizes_.front(), QSize(96, 64));
  // Started in the caller, libmpv took 28 ms here even with the library loaded already.
  EXPECT_LT(playMs, 10) << "the first play started libmpv while the caller waited";
  // Beside the loading of libmpv a new thread waited 70 ms here.
  EXPECT_LT(threadMs, 20) << "a thread started after play() waited for libmpv's loading";
}

}  // namespace
}  // namespace media
