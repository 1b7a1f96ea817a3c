/*
 * Raises SIGTERM in the test process itself and checks that the registered call runs later, from
 * the Qt event loop. The TerminationSignal must be in place before the signal is raised, because
 * the default action of SIGTERM ends the process.
 */
#include "termination_signal.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Runs the event loop until `done` or the deadline.
bool loopUntil(const bool& done, int deadlineMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done && timer.elapsed() < deadlineMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // False means the deadline passed first; `done` is a reference, so a change made by a callback
  // ends the loop.
  return done;
}

TEST(TerminationSignal, TheRequestRunsTheCallOnTheEventLoopNotInTheHandler) {
  int calls = 0;
  bool done = false;
  platform::TerminationSignal termination([&] {
    ++calls;
    done = true;
  });
  ASSERT_TRUE(termination.installed());
  std::raise(SIGTERM);
  EXPECT_EQ(calls, 0) << "the handler only leaves a note";
  ASSERT_TRUE(loopUntil(done, 2000));
  EXPECT_EQ(calls, 1);
}

TEST(TerminationSignal, AReplacedCallRunsInsteadOfTheFirst) {
  bool first = false;
  bool second = false;
  platform::TerminationSignal termination([&] { first = true; });
  termination.setOnSignal([&] { second = true; });
  std::raise(SIGTERM);
  ASSERT_TRUE(loopUntil(second, 2000));
  EXPECT_FALSE(first);
}

TEST(TerminationSignal, ASecondRequestIsDeliveredToo) {
  int calls = 0;
  bool twice = false;
  // Both signals are raised before the loop runs, and they must not merge into one call.
  platform::TerminationSignal termination([&] { twice = ++calls == 2; });
  std::raise(SIGTERM);
  std::raise(SIGTERM);
  EXPECT_TRUE(loopUntil(twice, 2000));
}


}  // namespace
