/*
 * Drives the player with small generated files and compares the end notices it sends with those
 * expected. Notices are delivered while the Qt event loop runs, so the tests start a file, pump
 * events through waitFor and then look at the collected results. They cover normal ends, changes
 * of track from inside a notice, closing, failures and the temporary WAV made for a MIDI file.
 */
#include "mpv_player.h"

#include "midi_renderer.h"
#include "sound_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using sound::MpvPlayer;
using sound::PlayResult;

namespace {

// Runs the event loop until `done` or the deadline.
bool waitFor(const std::function<bool()>& done, int deadlineMs = 10000) {
  // Pumps events in slices of up to 20 ms and asks done once more after the deadline. A condition
  // that is always false turns this into a fixed wait, which the tests use to show that no further
  // notice arrives.
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < deadlineMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// Real libmpv on its null audio output.
class MpvPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // player_ is a member and already built when this runs, so the variable is in place for the
    // first play but not for the constructor.
    qputenv("SAVER_AUDIO_OUTPUT", "null");
    ASSERT_TRUE(dir_.isValid());
    player_.setEndHandler([this](PlayResult result) { ends_.push_back(result); });
  }
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    // The file is closed and flushed as it goes out of scope, before the caller can play the path.
    return path;
  }

  // Declared before player_, so the folder is removed only after the player is gone.
  QTemporaryDir dir_;
  MpvPlayer player_;
  std::vector<PlayResult> ends_;
};

TEST_F(MpvPlayerTest, AShortWavEndsSuccessfullyOnce) {
  ASSERT_TRUE(player_.play(write("short.wav", soundtest::wavFile(200))));
  ASSERT_TRUE(waitFor([this] { return !ends_.empty(); }));
  waitFor([] { return false; }, 200);  // nothing else arrives
  EXPECT_EQ(ends_, std::vector<PlayResult>{PlayResult::Successful});
}

TEST_F(MpvPlayerTest, AHandlerCanPlayTheNextFileFromTheNotice) {
  const QString wav = write("short.wav", soundtest::wavFile(100));
  int plays = 1;
  // Replaces the handler from SetUp, so it has to record the result itself. The first file is
  // started below; the notices for files one and two each start another, and the third finds plays
  // at 3 and stops the chain.
  player_.setEndHandler([&](PlayResult result) {
    ends_.push_back(result);
    if (plays < 3) {
      ++plays;
      player_.play(wav);
    }
  });
  ASSERT_TRUE(player_.play(wav));
  ASSERT_TRUE(waitFor([this] { return ends_.size() == 3; }));
  EXPECT_EQ(ends_, std::vector<PlayResult>(3, PlayResult::Successful));
}

// libmpv is busy for a good while after a file's end (its output drains and
// closes): a change of track from the notice must not wait for it, nor must
// a close or a play in the middle of a file.
TEST_F(MpvPlayerTest, ChangingTrackNeverWaitsForLibmpv) {
  const QString wav = write("second.wav", soundtest::wavFile(300, 22050));
  qint64 longestMs = 0;
  auto timed = [&longestMs](const std::function<void()>& step) {
    QElapsedTimer timer;
    timer.start();
    step();
    // Keeps the slowest step, so one blocking call is enough to fail the limit at the end.
    longestMs = std::max(longestMs, timer.elapsed());
  };
  player_.setEndHandler([&](PlayResult result) {
    ends_.push_back(result);
    // Sizes 1 and 2 restart the file and size 3 does not, which gives three ends. The play further
    // down brings the fourth, and its notice starts nothing either.
    if (ends_.size() < 3) timed([&] {
        player_.close();
        player_.play(wav);
      });
  });
  ASSERT_TRUE(player_.play(wav));
  ASSERT_TRUE(waitFor([this] { return ends_.size() == 3; }));
  EXPECT_EQ(ends_, std::vector<PlayResult>(3, PlayResult::Successful));
  ASSERT_TRUE(player_.play(wav));
  // 100 ms into a 300 ms file, so the close below falls in the middle of it.
  waitFor([] { return false; }, 100);
  timed([&] { player_.close(); });
  timed([&] { player_.play(wav); });
  ASSERT_TRUE(waitFor([this] { return ends_.size() == 4; }));
  // A wait for libmpv's thread took 300 ms and more here; a queued command returns at once.
  EXPECT_LT(longestMs, 50);
}

TEST_F(MpvPlayerTest, ACorruptFileFailsAndAMissingOneDoesNotStart) {
  // An existing file is accepted whatever it contains; that it cannot be decoded is known only
  // later, from the notice.
  ASSERT_TRUE(player_.play(write("corrupt.mp3", QByteArray(4000, '\x5a'))));
  ASSERT_TRUE(waitFor([this] { return !ends_.empty(); }));
  EXPECT_EQ(ends_, std::vector<PlayResult>{PlayResult::Failed});
  EXPECT_FALSE(player_.play(dir_.filePath("missing.wav")));
}

TEST_F(MpvPlayerTest, ClosingOrReplacingReportsOnlyTheFileStartedLast) {
  // Five seconds long, so it cannot reach its own end within the short waits below.
  const QString longer = write("long.wav", soundtest::wavFile(5000));
  ASSERT_TRUE(player_.play(longer));
  player_.close();
  EXPECT_TRUE(player_.fileName().isEmpty());
  waitFor([] { return false; }, 300);
  EXPECT_TRUE(ends_.empty()) << "a closed file sends no notice";

  // Replaced, or closed and replaced, before libmpv even started it.
  const QString shorter = write("short.wav", soundtest::wavFile(100));
  ASSERT_TRUE(player_.play(longer));
  ASSERT_TRUE(player_.play(shorter));
  ASSERT_TRUE(waitFor([this] { return !ends_.empty(); }));
  ASSERT_TRUE(player_.play(longer));
  player_.close();
  ASSERT_TRUE(player_.play(shorter));
  ASSERT_TRUE(waitFor([this] { return ends_.size() >= 2; }));
  // A late notice from either long file would show up here as a third entry.
  waitFor([] { return false; }, 300);
  EXPECT_EQ(ends_, std::vector<PlayResult>(2, PlayResult::Successful));
  // Leaves exactly one known entry, so a size of 1 at the end means the file played with notices
  // off added nothing.
  ends_.clear();
  ends_.push_back(PlayResult::Successful);

  player_.setNotify(false);
  ASSERT_TRUE(player_.play(write("short2.wav", soundtest::wavFile(100))));
  waitFor([] { return false; }, 500);
  EXPECT_EQ(ends_.size(), 1u) << "notices off";
}

TEST_F(MpvPlayerTest, AMidiFileIsRenderedAndPlayedAndItsWavGoesWithIt) {
  if (sound::MidiRenderer::soundFont().isEmpty()) GTEST_SKIP() << "no General MIDI soundfont installed";
  const QString midi = write("tune.mid", soundtest::midiFile());
  ASSERT_TRUE(player_.play(midi));
  ASSERT_TRUE(waitFor([this] { return !ends_.empty(); }));
  EXPECT_EQ(ends_, std::vector<PlayResult>{PlayResult::Successful});
  // The rendered WAV outlives the end of playback; it is the close that deletes it.
  const QString rendered = player_.renderedFile();
  ASSERT_FALSE(rendered.isEmpty());
  EXPECT_TRUE(QFile::exists(rendered));
  player_.close();
  EXPECT_FALSE(QFile::exists(rendered));

  // Closed while it renders: no notice and no file left behind.
  ends_.clear();
  // Only the path text is used, so it does not matter that the file itself is already deleted.
  const QString dir = QFileInfo(rendered).absolutePath();
  ASSERT_TRUE(player_.play(midi));
  player_.close();
  // Gives a render that was under way time to wind up before the folder is searched.
  waitFor([] { return false; }, 1500);
  EXPECT_TRUE(ends_.empty());
  EXPECT_EQ(QDir(dir).entryList({"SSMIDI-*"}, QDir::Files), QStringList());
}

TEST_F(MpvPlayerTest, AMidiFileThatDoesNotRenderEndsAsFailed) {
  ASSERT_TRUE(player_.play(write("broken.mid", "MThd and nothing else")));
  ASSERT_TRUE(waitFor([this] { return !ends_.empty(); }));
  EXPECT_EQ(ends_, std::vector<PlayResult>{PlayResult::Failed});
}

}  // namespace
