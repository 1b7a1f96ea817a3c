/*
 * Drives a toolbar inside a shown window and checks its placement, its actions' states and
 * signals, and the rules for hiding it. The fixture places the toolbar, gives it a pointer
 * position the tests can change, and then shows the window. The tests reveal the panel with
 * pointerMoved() and call the hide timer's handler directly, so no test waits for real time.
 */
#include "cursor_visibility.h"
#include "manual_clock.h"
#include "presentation_toolbar.h"

#include <QAction>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace {

using shell::PresentationToolbar;

// Counts the emissions of one signal.
struct SignalCount {
  template <typename Signal>
  SignalCount(PresentationToolbar* toolbar, Signal signal) {
    // The lambda keeps this counter's address, so a counter must stay where it was built and
    // outlive the signals it counts.
    QObject::connect(toolbar, signal, toolbar, [this] { ++n; });
  }
  int count() const { return n; }
  int n = 0;
};

using shell::PresentationAction;

// The toolbar inside a 1920 × 1080 saver window at the screen's origin.
class PresentationToolbarWidgetTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so window_ and clock_ exist before toolbar_ receives
  // them, and toolbar_ is destroyed before both.
  PresentationToolbarWidgetTest() : toolbar_(&window_, clock_) {
    window_.setWindowFlags(Qt::FramelessWindowHint);
    window_.setGeometry(0, 0, 1920, 1080);
    toolbar_.placeFor(QSize(1920, 1080));
    toolbar_.setPointerSource([this] { return pointer_; });
    window_.show();
  }

  QWidget window_;
  platform::ManualClock clock_;
  PresentationToolbar toolbar_;
  QPoint pointer_{10, 10};
};

TEST_F(PresentationToolbarWidgetTest, HiddenAtStartPlacedAndEveryButtonFits) {
  EXPECT_FALSE(toolbar_.isVisible());
  // Centred and 20 pixels above the bottom edge: (1920 - 193) / 2 gives 863 in whole numbers, and
  // 1019 + 41 = 1060 of 1080.
  EXPECT_EQ(toolbar_.geometry(), QRect(863, 1019, 193, 41));
  toolbar_.pointerMoved();
  ASSERT_TRUE(toolbar_.isVisible());
  int lastRight = -1;
  for (PresentationAction which : {PresentationAction::Play, PresentationAction::Pause, PresentationAction::Back,
                                   PresentationAction::Next, PresentationAction::Close}) {
    SCOPED_TRACE(static_cast<int>(which));
    const QToolButton* button = toolbar_.button(which);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(toolbar_.contentsRect().contains(button->geometry())) << "inside the 193 x 41 panel";
    EXPECT_GT(button->geometry().left(), lastRight) << "left to right in their order";
    lastRight = button->geometry().right();
    EXPECT_EQ(button->defaultAction(), toolbar_.action(which));
    EXPECT_EQ(button->toolTip(), shell::presentationAction(which).hint);
    EXPECT_FALSE(button->icon().isNull());
  }
  EXPECT_EQ(toolbar_.globalBounds(), QRect(window_.mapToGlobal(QPoint(863, 1019)), QSize(193, 41)));
}

TEST_F(PresentationToolbarWidgetTest, PlayAndPauseSwitchEachOtherAndSignal) {
  SignalCount play(&toolbar_, &PresentationToolbar::playTriggered);
  SignalCount pause(&toolbar_, &PresentationToolbar::pauseTriggered);
  SignalCount next(&toolbar_, &PresentationToolbar::nextTriggered);
  SignalCount back(&toolbar_, &PresentationToolbar::backTriggered);
  SignalCount close(&toolbar_, &PresentationToolbar::closeTriggered);
  QAction* playAction = toolbar_.action(PresentationAction::Play);
  QAction* pauseAction = toolbar_.action(PresentationAction::Pause);
  EXPECT_FALSE(playAction->isEnabled());
  EXPECT_TRUE(pauseAction->isEnabled());

  pauseAction->trigger();
  EXPECT_FALSE(toolbar_.isPlaying());
  EXPECT_TRUE(playAction->isEnabled());
  EXPECT_FALSE(pauseAction->isEnabled());
  playAction->trigger();
  EXPECT_TRUE(toolbar_.isPlaying());
  EXPECT_FALSE(playAction->isEnabled());
  playAction->trigger();  // disabled: nothing happens
  toolbar_.action(PresentationAction::Next)->trigger();
  toolbar_.action(PresentationAction::Back)->trigger();
  toolbar_.action(PresentationAction::Close)->trigger();
  // Play was triggered twice but counts once, because QAction::trigger() emits nothing while the
  // action is disabled.
  EXPECT_EQ(pause.count(), 1);
  EXPECT_EQ(play.count(), 1);
  EXPECT_EQ(next.count(), 1);
  EXPECT_EQ(back.count(), 1);
  EXPECT_EQ(close.count(), 1);
}

TEST_F(PresentationToolbarWidgetTest, TheHideTimerHidesPanelAndCursorUnlessThePointerIsOnIt) {
  SignalCount hidden(&toolbar_, &PresentationToolbar::hiddenByTimer);
  toolbar_.pointerMoved();
  EXPECT_TRUE(toolbar_.PresPanelHideTimer().isActive());
  EXPECT_EQ(toolbar_.PresPanelHideTimer().interval(), 5000);
  EXPECT_TRUE(toolbar_.PresPanelHideTimer().isSingleShot());

  // QRect::bottomRight() is inclusive: with the window at the origin it is (1055, 1059), still
  // inside the panel, so this tests the edge of the hit area.
  pointer_ = toolbar_.globalBounds().bottomRight();  // resting on the panel's last pixel
  toolbar_.PresPanelHideTimerTimer();
  EXPECT_TRUE(toolbar_.isVisible());
  // The handler was called by hand while the timer was still active, so the timer is inactive here
  // because the handler's path stops it.
  EXPECT_FALSE(toolbar_.PresPanelHideTimer().isActive());
  EXPECT_EQ(hidden.count(), 0);

  // Starts from a shown cursor, so that the hidden one below must come from the steps that follow.
  platform::SetCursorVisible(true);
  pointer_ = QPoint(10, 10);
  toolbar_.pointerMoved();
  toolbar_.PresPanelHideTimerTimer();
  EXPECT_FALSE(toolbar_.isVisible());
  EXPECT_FALSE(platform::CursorShown());
  EXPECT_EQ(hidden.count(), 1);
}

TEST_F(PresentationToolbarWidgetTest, TheEndOfTheShowStopsTheTimer) {
  toolbar_.pointerMoved();
  toolbar_.stopShowing();
  EXPECT_FALSE(toolbar_.isVisible());
  EXPECT_FALSE(toolbar_.PresPanelHideTimer().isActive());
}

}  // namespace
