/*
 * Builds the panel from the action tables and runs its show and hide cycle. Actions are created
 * first, then wired to signals, then given buttons, because both later steps look them up in
 * actions_. Each pointerMoved call shows the panel and restarts the one-shot timer; on timeout the
 * pointer position and hideRule_ decide whether panel and cursor disappear. playing_ and the
 * enabled state of Play and Pause change together in setPlaying.
 */
#include "presentation_toolbar.h"

#include "cursor_visibility.h"

#include <QAction>
#include <QCursor>
#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QToolButton>

namespace shell {

namespace {

constexpr int kButtonSize = 32;

QFrame* separatorLine(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setFixedWidth(6);
  return line;
}

}  // namespace

PresentationToolbar::PresentationToolbar(QWidget* parent, const platform::Clock& clock)
    : QFrame(parent), hideRule_(clock), pointer_([] { return QCursor::pos(); }) {
  setObjectName(QStringLiteral("PresPanel"));
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setFixedSize(kPresentationToolbarSize);
  setAutoFillBackground(true);

  hideTimer_.setObjectName(QStringLiteral("PresPanelHideTimer"));
  hideTimer_.setSingleShot(true);
  hideTimer_.setInterval(static_cast<int>(ToolbarHideRule::kHideAfterMs));
  connect(&hideTimer_, &QTimer::timeout, this, &PresentationToolbar::PresPanelHideTimerTimer);

  for (const PresentationActionInfo& info : presentationActions()) {
    auto* action = new QAction(QIcon(QPixmap::fromImage(presentationImage(info.image))), info.caption, this);
    action->setObjectName(QString::fromLatin1(info.objectName));
    action->setToolTip(info.hint);
    action->setStatusTip(info.hint);
    // The table's start values agree with playing_ being true from the start.
    action->setEnabled(info.enabledAtStart);
    actions_[static_cast<size_t>(info.action)] = action;
  }
  connect(action(PresentationAction::Play), &QAction::triggered, this, [this] {
    // The state switches before the signal goes out, so a receiver that asks isPlaying() already
    // gets the new answer.
    setPlaying(true);
    emit playTriggered();
  });
  connect(action(PresentationAction::Pause), &QAction::triggered, this, [this] {
    setPlaying(false);
    emit pauseTriggered();
  });
  connect(action(PresentationAction::Back), &QAction::triggered, this, &PresentationToolbar::backTriggered);
  connect(action(PresentationAction::Next), &QAction::triggered, this, &PresentationToolbar::nextTriggered);
  connect(action(PresentationAction::Close), &QAction::triggered, this, &PresentationToolbar::closeTriggered);

  buildRow();
  // An explicitly hidden child stays hidden when its parent window is shown.
  hide();
}

void PresentationToolbar::buildRow() {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(3, 3, 3, 3);
  row->setSpacing(1);
  for (const PresentationToolbarEntry& entry : presentationToolbarEntries()) {
    if (entry.separator) {
      row->addWidget(separatorLine(this));
      continue;
    }
    auto* button = new QToolButton(this);
    button->setDefaultAction(action(entry.action));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(kPresentationImageSize, kPresentationImageSize));
    button->setAutoRaise(true);
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setFocusPolicy(Qt::NoFocus);  // keys stay with the show
    buttons_[static_cast<size_t>(entry.action)] = button;
    row->addWidget(button);
  }
  // Five 32-pixel buttons, two 6-pixel lines and six 1-pixel gaps take 178 pixels; the stretch
  // absorbs what is left and keeps the row to the left.
  row->addStretch(1);
}

void PresentationToolbar::placeFor(QSize screenSize) { setGeometry(presentationToolbarRect(screenSize)); }

// Emits nothing, so the owner can set the state without getting its own request back as a signal.
void PresentationToolbar::setPlaying(bool playing) {
  playing_ = playing;
  action(PresentationAction::Play)->setEnabled(!playing);
  action(PresentationAction::Pause)->setEnabled(playing);
}

void PresentationToolbar::pointerMoved() {
  hideRule_.pointerMoved();
  show();
  raise();
  // Starting a running timer begins its interval again, so the panel stays up while moves keep
  // arriving.
  hideTimer_.start();
}

void PresentationToolbar::stopShowing() {
  hideTimer_.stop();
  hideRule_.reset();
  hide();
}

// Mapped to the screen because pointer_ also reports screen pixels; parent coordinates would not
// compare.
QRect PresentationToolbar::globalBounds() const { return QRect(mapToGlobal(QPoint(0, 0)), size()); }

void PresentationToolbar::PresPanelHideTimerTimer() {
  hideTimer_.stop();
  const bool inside = globalBounds().contains(pointer_());
  // When the rule declines, the timer stays stopped: the panel remains until a later pointerMoved
  // starts a new interval or stopShowing hides it.
  if (!hideRule_.timerFired(inside)) {
    return;
  }
  hide();
  platform::SetCursorVisible(false);
  emit hiddenByTimer();
}

}  // namespace shell
