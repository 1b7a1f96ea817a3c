/*
 * Starts real worker threads through StartTransition and pumps the Qt event loop in the test
 * thread, where the receiver lives, until the outcome shows. Frames and the completion reach the
 * test through callbacks in the request, while the shared TransitionFlags carry the running state,
 * the skip wish and the count of live workers. The last test needs no thread: it runs
 * OfflineTransition directly.
 */
#include "offline_transition.h"
#include "trans_thread.h"
#include "transition_surface.h"

#include "test_pictures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>

namespace trans {
namespace {

QImage solid(QSize size, QRgb colour) { return support::solidPicture(size, colour); }

// Runs the event loop until `done` or the deadline.
bool spinUntil(const std::function<bool()>& done, int deadlineMs = 10000) {
  // `done` is checked before any events are processed, so a condition that already holds returns
  // at once. It is checked again at the end, so one that came true in the last pass still counts;
  // a missed deadline gives false and leaves the failing to the caller.
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < deadlineMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return done();
}

TEST(TTransThread, PresentsOnTheReceiversThreadAndCompletesOnce) {
  const auto shared = std::make_shared<TransitionFlags>();
  TransitionFlags& flags = *shared;
  QObject receiver;
  QImage screen = solid(QSize(64, 32), qRgb(255, 0, 0));
  int presented = 0;
  int completions = 0;
  bool presentedOnReceiverThread = true;
  TransitionRequest request;
  request.newFrame = solid(QSize(64, 32), qRgb(0, 0, 255));
  // QImage shares its pixels until one side is written, so painting into `screen` later leaves the
  // request's old frame red.
  request.oldFrame = screen;
  request.effect = 23;  // "Unfold From Left"
  request.durationMs = 200;
  request.receiver = &receiver;
  request.present = [&](const QImage& work, const std::vector<EdgeRect>& changed) {
    presentedOnReceiverThread = presentedOnReceiverThread && QThread::currentThread() == receiver.thread();
    // The screen is built from the changed rectangles alone, so the final comparison also proves
    // that they covered every pixel that had to change.
    for (const EdgeRect& rect : changed) copyPart(work, rect, screen, rect);
    ++presented;
  };
  request.completion = [&] { ++completions; };
  ASSERT_TRUE(StartTransition(request, shared));
  EXPECT_TRUE(flags.TransitionRunning);
  // A second worker never runs beside the first.
  EXPECT_FALSE(StartTransition(request, shared));
  ASSERT_TRUE(spinUntil([&] { return completions > 0; }));
  spinUntil([] { return false; }, 50);  // nothing else arrives late
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(flags.TransitionRunning);
  EXPECT_EQ(flags.liveWorkers.load(), 0);
  EXPECT_GT(presented, 2);
  EXPECT_TRUE(presentedOnReceiverThread);
  EXPECT_EQ(screen, solid(QSize(64, 32), qRgb(0, 0, 255)));
}

TEST(TTransThread, SkipEndsALongTransitionOnTheNewFrame) {
  const auto shared = std::make_shared<TransitionFlags>();
  TransitionFlags& flags = *shared;
  QObject receiver;
  QImage screen = solid(QSize(64, 32), qRgb(255, 0, 0));
  bool completed = false;
  TransitionRequest request;
  request.newFrame = solid(QSize(64, 32), qRgb(0, 255, 0));
  request.oldFrame = screen;
  request.effect = 5;  // "Slide From Left"
  // A minute of running time against a five-second wait: only the skip can complete this in time.
  request.durationMs = 60000;
  request.receiver = &receiver;
  request.present = [&](const QImage& work, const std::vector<EdgeRect>& changed) {
    for (const EdgeRect& rect : changed) copyPart(work, rect, screen, rect);
    flags.TransitionSkip = true;  // Next pressed while the first frame shows
  };
  request.completion = [&] { completed = true; };
  ASSERT_TRUE(StartTransition(request, shared));
  ASSERT_TRUE(spinUntil([&] { return completed; }, 5000));
  EXPECT_EQ(screen, solid(QSize(64, 32), qRgb(0, 255, 0)));
}

TEST(TTransThread, AReceiverThatGoesAwayReleasesTheWorker) {
  const auto shared = std::make_shared<TransitionFlags>();
  TransitionFlags& flags = *shared;
  auto* receiver = new QObject;
  TransitionRequest request;
  request.newFrame = solid(QSize(32, 16), qRgb(0, 255, 0));
  request.oldFrame = solid(QSize(32, 16), qRgb(255, 0, 0));
  request.effect = 23;
  request.durationMs = 300;
  request.receiver = receiver;
  // Captures nothing, so a late call could not touch a local of this test.
  request.present = [](const QImage&, const std::vector<EdgeRect>&) {};
  ASSERT_TRUE(StartTransition(request, shared));
  // No events are processed between the start and this delete. With no completion to wait for, the
  // test watches `liveWorkers` fall to zero instead.
  delete receiver;  // the window closed without waiting
  EXPECT_TRUE(spinUntil([&] { return flags.liveWorkers.load() == 0; }));
  EXPECT_FALSE(flags.TransitionRunning);
}

TEST(ExecuteTransition, NumbersOutsideTheTableDrawARandomEffect) {
  const QImage oldFrame = solid(QSize(40, 30), qRgb(255, 0, 0));
  const QImage newFrame = solid(QSize(40, 30), qRgb(0, 0, 255));
  int animated = 0;
  // Eight seeds by three numbers give 24 repeatable runs. Each must end on the new frame, but one
  // with more than two frames is enough to show that an effect was drawn.
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    for (int effect : {-1, 121, 255}) {
      OfflineTransition run(oldFrame, newFrame, {effect, 500, 50, seed});
      EXPECT_EQ(run.run(), newFrame) << effect;
      if (run.presentedFrames() > 2) ++animated;  // a runner drew frames of its own
    }
  }
  EXPECT_GT(animated, 0);
}

}  // namespace
}  // namespace trans
