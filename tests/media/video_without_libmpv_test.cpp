#include "mpv_library.h"
#include "mpv_video_player.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace media {
namespace {

// Without libmpv a video is a file that failed: its end comes as failed, once,
// later on the event loop (never inside play()), and nothing else happens.
TEST(VideoWithoutLibmpv, EveryVideoEndsAsFailed) {
  const sound::MpvLibrary missing(QStringLiteral("libsaverkit-no-such-mpv.so.9"));
  sound::MpvLibrary::substituteForTesting(&missing);
  {
    MpvVideoPlayer player;
    std::vector<sound::PlayResult> results;
    int frames = 0;
    VideoPlayer::Events events;
    events.frame = [&frames](const QImage&) { ++frames; };
    events.ended = [&results](sound::PlayResult result) { results.push_back(result); };
    player.setEvents(std::move(events));
    player.setOutputSize(QSize(64, 48));
    for (int attempt = 1; attempt <= 2; ++attempt) {
      player.play(QStringLiteral("/nonexistent/SSIMG.MP4"), true);
      EXPECT_EQ(results.size(), size_t(attempt - 1)) << "reported inside play()";
      QElapsedTimer clock;
      clock.start();
      while (results.size() < size_t(attempt) && clock.elapsed() < 5000) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
      }
      EXPECT_EQ(results, std::vector<sound::PlayResult>(size_t(attempt), sound::PlayResult::Failed));
    }
    EXPECT_FALSE(player.valid());
    EXPECT_EQ(frames, 0);
    player.close();
  }
  sound::MpvLibrary::substituteForTesting(nullptr);
}

}  // namespace
}  // namespace media
