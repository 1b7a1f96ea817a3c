/*
 * Checks how ExitEventFilter turns Qt events into input notices, has ExitDecision judge them and
 * hands each outcome to a callback. The first test calls the translation alone; the others send
 * events to a window or to the application and look at the recorded outcomes. Presses and moves
 * are judged at once, but a key release is judged only after a short wait, so tests have to run
 * settle() before they count one. The window's own counters prove that the filter watches events
 * without swallowing them.
 */
#include "exit_event_filter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using shell::ExitDecision;
using shell::ExitEventFilter;
using shell::ExitOutcome;
using shell::ExitSettings;
using shell::InputKey;
using shell::InputKind;
using shell::InputNotice;

// A window-system window that counts what reaches it, to show the filter
// lets every event through.
class CountingWindow : public QWindow {
 public:
  int mouseEvents = 0;
  int keyEvents = 0;

 protected:
  // Counts first and then hands the event on, so the window behaves like any other QWindow.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonPress) ++mouseEvents;
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) ++keyEvents;
    return QWindow::event(e);
  }
};

// The local position is a fixed dummy; the notices are expected to carry the global one. A move
// has no button held down.
std::unique_ptr<QEvent> mouseEvent(QEvent::Type type, QPoint global, Qt::MouseButton button) {
  const Qt::MouseButtons buttons = type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButtons(button);
  return std::make_unique<QMouseEvent>(type, QPointF(1, 1), QPointF(global), button, buttons, Qt::NoModifier);
}

std::unique_ptr<QEvent> keyEvent(QEvent::Type type, int key, bool autoRepeat = false) {
  return std::make_unique<QKeyEvent>(type, key, Qt::NoModifier, QString(), autoRepeat);
}

// An event, its receiver and the notice it should become. The event is made by a function because
// each row needs a fresh object that the loop then owns.
struct NoticeCase {
  const char* name;
  std::function<std::unique_ptr<QEvent>()> make;
  bool toWindow;  // false: sent to a widget, as Qt forwards it after the window
  // Empty where the event must not count as input at all.
  std::optional<InputNotice> expected;
};

TEST(ExitEventFilterNoticeTest, TurnsWindowEventsIntoNotices) {
  // Left, right and middle presses count, and only the left one sets leftButton. Button releases,
  // double clicks and the back button do not, nor do key events marked as repeats. What was sent
  // to a widget is left out, because the window has already seen the same input.
  const std::vector<NoticeCase> cases = {
      {"Move", [] { return mouseEvent(QEvent::MouseMove, {30, 40}, Qt::NoButton); }, true,
       InputNotice{InputKind::MouseMove, {30, 40}, false, InputKey::Other}},
      {"Left", [] { return mouseEvent(QEvent::MouseButtonPress, {5, 6}, Qt::LeftButton); }, true,
       InputNotice{InputKind::MouseButton, {5, 6}, true, InputKey::Other}},
      {"Right", [] { return mouseEvent(QEvent::MouseButtonPress, {5, 6}, Qt::RightButton); }, true,
       InputNotice{InputKind::MouseButton, {5, 6}, false, InputKey::Other}},
      {"Middle", [] { return mouseEvent(QEvent::MouseButtonPress, {5, 6}, Qt::MiddleButton); }, true,
       InputNotice{InputKind::MouseButton, {5, 6}, false, InputKey::Other}},
      {"BackButtonIsNoButtonOfTheGroup", [] { return mouseEvent(QEvent::MouseButtonPress, {5, 6}, Qt::BackButton); },
       true, std::nullopt},
      {"ReleaseOfAButton", [] { return mouseEvent(QEvent::MouseButtonRelease, {5, 6}, Qt::LeftButton); }, true,
       std::nullopt},
      {"DoubleClickFollowsItsOwnPress",
       [] { return mouseEvent(QEvent::MouseButtonDblClick, {5, 6}, Qt::LeftButton); }, true, std::nullopt},
      {"Esc", [] { return keyEvent(QEvent::KeyPress, Qt::Key_Escape); }, true,
       InputNotice{InputKind::KeyPress, {}, false, InputKey::Esc}},
      {"F1", [] { return keyEvent(QEvent::KeyPress, Qt::Key_F1); }, true,
       InputNotice{InputKind::KeyPress, {}, false, InputKey::F1}},
      {"F2Release", [] { return keyEvent(QEvent::KeyRelease, Qt::Key_F2); }, true,
       InputNotice{InputKind::KeyRelease, {}, false, InputKey::F2}},
      {"ShiftIsAKey", [] { return keyEvent(QEvent::KeyPress, Qt::Key_Shift); }, true,
       InputNotice{InputKind::KeyPress, {}, false, InputKey::Other}},
      {"RepeatedPressOfAHeldKey", [] { return keyEvent(QEvent::KeyPress, Qt::Key_Escape, true); }, true,
       std::nullopt},
      {"RepeatedReleaseOfAHeldKey", [] { return keyEvent(QEvent::KeyRelease, Qt::Key_F2, true); }, true,
       std::nullopt},
      {"WidgetCopyOfAKey", [] { return keyEvent(QEvent::KeyPress, Qt::Key_Escape); }, false, std::nullopt},
      {"WidgetCopyOfAClick", [] { return mouseEvent(QEvent::MouseButtonPress, {5, 6}, Qt::LeftButton); }, false,
       std::nullopt},
  };
  QWindow window;
  QWidget widget;
  for (const NoticeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<QEvent> event = c.make();
    const QObject* receiver = c.toWindow ? static_cast<QObject*>(&window) : static_cast<QObject*>(&widget);
    const std::optional<InputNotice> notice = ExitEventFilter::inputNotice(receiver, event.get());
    // Stops the test on a mismatch, so that the comparisons below do not read an expected notice
    // that is not there.
    ASSERT_EQ(notice.has_value(), c.expected.has_value());
    if (notice) {
      EXPECT_EQ(notice->kind, c.expected->kind);
      EXPECT_EQ(notice->position, c.expected->position);
      EXPECT_EQ(notice->leftButton, c.expected->leftButton);
      EXPECT_EQ(notice->key, c.expected->key);
    }
  }
}

// A full-screen saver with every exit setting on, its reference at (100, 100).
class ExitEventFilterTest : public ::testing::Test {
 protected:
  // The two functions given to the filter read suspended_ and add to outcomes_ each time they are
  // called, so a test can change suspended_ while the filter is installed.
  ExitEventFilterTest()
      : decision_(allOn(), QPoint(100, 100)),
        filter_(std::make_unique<ExitEventFilter>(decision_, [this] { return suspended_; },
                                                  [this](const ExitOutcome& o) { outcomes_.push_back(o); })) {
    filter_->install();
  }
  static ExitSettings allOn() {
    ExitSettings s;
    s.ExitMouseMove = s.ExitMouseButton = s.ExitKeyboard = s.ExitESC = true;
    return s;
  }
  // Delivery is synchronous: once send() returns, the event has been handled, and it is destroyed
  // here.
  void send(QObject* receiver, std::unique_ptr<QEvent> event) { QCoreApplication::sendEvent(receiver, event.get()); }
  // A release is judged once the time for a repeat's press has passed.
  static void settle() {
    // Waits a fixed 100 ms with the event loop running, since the delayed judgement of a release
    // cannot happen while the loop stands still.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  // Counts the outcomes that end the show; outcomes without consequence are recorded too, so the
  // size of the list would be too high.
  int finishes() const {
    int n = 0;
    for (const ExitOutcome& o : outcomes_) n += o.finish ? 1 : 0;
    return n;
  }

  // The order of the members matters. The filter is built from decision_ and its functions use
  // suspended_ and outcomes_, so it comes after all three and is destroyed before them.
  ExitDecision decision_;
  bool suspended_ = false;
  std::vector<ExitOutcome> outcomes_;
  std::unique_ptr<ExitEventFilter> filter_;
  CountingWindow window_;
};

TEST_F(ExitEventFilterTest, JudgesEachInputOnceAndLetsItThrough) {
  send(&window_, mouseEvent(QEvent::MouseMove, {105, 95}, Qt::NoButton));
  ASSERT_EQ(outcomes_.size(), 1u);
  EXPECT_FALSE(outcomes_[0].finish);  // within the threshold: judged, nothing to do
  // From the reference at (100, 100), the first move was 5 away on both axes and did nothing; this
  // one is 6 away on one axis and ends the show. The key release below is the second finish.
  send(&window_, mouseEvent(QEvent::MouseMove, {106, 100}, Qt::NoButton));
  send(&window_, keyEvent(QEvent::KeyRelease, Qt::Key_A));
  settle();
  EXPECT_EQ(finishes(), 2);
  EXPECT_EQ(window_.mouseEvents, 2) << "the window still gets its events";
  EXPECT_EQ(window_.keyEvents, 1);

  QWidget widget;
  send(&widget, keyEvent(QEvent::KeyPress, Qt::Key_A));  // the forwarded copy
  // Still the three outcomes from before: two moves and one release.
  EXPECT_EQ(outcomes_.size(), 3u);
}

// Under X11 a held key sends a release with every repeated press. A held F2
// (the wallpaper key) must not end the show until it is let go.
TEST_F(ExitEventFilterTest, AHeldKeyCountsWhenPressedAndWhenLetGo) {
  ExitSettings settings = allOn();
  settings.WallpaperKey = true;
  ExitDecision decision(settings, QPoint(100, 100));
  std::vector<ExitOutcome> outcomes;
  ExitEventFilter filter(decision, [] { return false; }, [&](const ExitOutcome& o) { outcomes.push_back(o); });
  // The fixture's filter goes out first, so that just the local one, with the wallpaper key on,
  // judges the events.
  filter_->remove();
  filter.install();

  send(&window_, keyEvent(QEvent::KeyPress, Qt::Key_F2));
  for (int i = 0; i < 3; ++i) {
    send(&window_, keyEvent(QEvent::KeyRelease, Qt::Key_F2, true));
    send(&window_, keyEvent(QEvent::KeyPress, Qt::Key_F2, true));
  }
  ASSERT_EQ(outcomes.size(), 1u) << "only the first press is judged";
  EXPECT_TRUE(outcomes[0].exportWallpaper);
  EXPECT_FALSE(outcomes[0].finish);
  // One press and three pairs of release and press make 7.
  EXPECT_EQ(window_.keyEvents, 7) << "the window still gets the repeats";

  send(&window_, keyEvent(QEvent::KeyRelease, Qt::Key_F2));
  // The release is not judged yet, because a press might still follow and show it to be a repeat.
  EXPECT_EQ(outcomes.size(), 1u) << "a release waits for the repeat window";
  settle();
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_TRUE(outcomes[1].finish) << "letting the key go ends the show";
}

// A show busy while a key repeated gets the repeat's release and press
// unmarked; they share one time stamp, which gives them away.
TEST_F(ExitEventFilterTest, AnUnmarkedRepeatPairIsNoInput) {
  send(&window_, keyEvent(QEvent::KeyPress, Qt::Key_F2));
  ASSERT_EQ(outcomes_.size(), 1u);
  for (int i = 0; i < 3; ++i) {
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F2, Qt::NoModifier);
    // Release and press of a pair get the same time stamp, 1000 to 1002, and neither is marked as
    // a repeat. The press has to follow before the wait for the release is over.
    release.setTimestamp(1000 + i);
    QCoreApplication::sendEvent(&window_, &release);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    press.setTimestamp(1000 + i);
    QCoreApplication::sendEvent(&window_, &press);
  }
  settle();
  EXPECT_EQ(outcomes_.size(), 1u) << "the repeats were judged";
  QKeyEvent last(QEvent::KeyRelease, Qt::Key_F2, Qt::NoModifier);
  // A later time stamp and no press after it: this is the real release, and the one that counts.
  last.setTimestamp(2000);
  QCoreApplication::sendEvent(&window_, &last);
  settle();
  ASSERT_EQ(outcomes_.size(), 2u);
  EXPECT_TRUE(outcomes_[1].finish);
}

// Suspending is asked for anew with each event, while remove() stops the watching until install()
// is called again. In both states the window still gets its keys.
TEST_F(ExitEventFilterTest, IgnoresInputWhileSuspendedAndAfterRemoval) {
  suspended_ = true;
  send(&window_, keyEvent(QEvent::KeyPress, Qt::Key_Escape));
  EXPECT_EQ(finishes(), 0);
  suspended_ = false;
  filter_->remove();
  EXPECT_FALSE(filter_->installed());
  send(&window_, keyEvent(QEvent::KeyPress, Qt::Key_Escape));
  EXPECT_EQ(finishes(), 0);
  EXPECT_EQ(window_.keyEvents, 2);
  filter_->install();
  send(&window_, keyEvent(QEvent::KeyPress, Qt::Key_Escape));
  EXPECT_EQ(finishes(), 1);
}

TEST_F(ExitEventFilterTest, ActivationChangesCountExceptTheFirstGain) {
  // Whatever the state at install, the first gain is the window appearing;
  // a loss and a later gain are the user's.
  const std::vector<Qt::ApplicationState> states = {Qt::ApplicationActive, Qt::ApplicationActive,
                                                    Qt::ApplicationInactive, Qt::ApplicationInactive,
                                                    Qt::ApplicationActive};
  for (Qt::ApplicationState state : states) {
    QApplicationStateChangeEvent event(state);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
  }
  EXPECT_EQ(finishes(), 2);
}

TEST_F(ExitEventFilterTest, InputDuringTheHandlingOfAnOutcomeIsDropped) {
  int calls = 0;
  // The handler sends another key from inside itself. Were that key judged too, it would call the
  // handler again, and so on without end.
  ExitEventFilter nested(decision_, [] { return false; }, [&](const ExitOutcome&) {
    ++calls;
    // Ending the show may run the event loop; a key arriving then must not
    // end it a second time.
    send(&window_, keyEvent(QEvent::KeyPress, Qt::Key_B));
  });
  filter_->remove();
  nested.install();
  send(&window_, keyEvent(QEvent::KeyPress, Qt::Key_A));
  EXPECT_EQ(calls, 1);
  // Both keys reached the window; the second one was dropped by the filter alone.
  EXPECT_EQ(window_.keyEvents, 2);
}

// The handler destroys the filter in the middle of an event. After calling it, the filter must not
// touch its own members, and the event must still go on to the window.
TEST_F(ExitEventFilterTest, TheHandlerMayDeleteTheFilter) {
  filter_->remove();
  ExitEventFilter* owned = nullptr;
  owned = new ExitEventFilter(decision_, [] { return false; }, [&owned](const ExitOutcome&) {
    delete owned;  // the window closing and releasing exit detection
    owned = nullptr;
  });
  owned->install();
  send(&window_, keyEvent(QEvent::KeyPress, Qt::Key_Escape));
  EXPECT_EQ(owned, nullptr);
  send(&window_, keyEvent(QEvent::KeyPress, Qt::Key_Escape));  // nothing is watching any more
  EXPECT_EQ(window_.keyEvents, 2);
}

}  // namespace
