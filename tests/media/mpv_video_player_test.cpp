/*
 * Plays real files through a libmpv-backed player and checks what it reports back: the picture
 * size, rendered frames and one end result per file. The fixture's callbacks only record into its
 * members, and runUntil spins a Qt event loop until a test sees the record it waits for. A test
 * therefore calls play, waits on a recorded vector, then asserts. The records build up over
 * several plays, so they are cleared before a file is played whose events must be told apart.
 */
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

#include <optional>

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

}  // namespace
}  // namespace media
