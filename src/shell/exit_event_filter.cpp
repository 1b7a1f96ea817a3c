#include "exit_event_filter.h"

#include "debug_log.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace shell {

namespace {

InputKey keyOf(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Escape: return InputKey::Esc;
    case Qt::Key_F1: return InputKey::F1;
    case Qt::Key_F2: return InputKey::F2;
    default: return InputKey::Other;
  }
}

bool applicationActiveNow() {
  const auto* gui = qobject_cast<const QGuiApplication*>(QCoreApplication::instance());
  return gui != nullptr && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

}  // namespace

ExitEventFilter::ExitEventFilter(ExitDecision& decision, std::function<bool()> isSuspended, OutcomeHandler onOutcome,
                                 QObject* parent)
    : QObject(parent),
      decision_(decision),
      isSuspended_(std::move(isSuspended)),
      onOutcome_(std::move(onOutcome)),
      releaseTimer_(new QTimer(this)) {
  releaseTimer_->setSingleShot(true);
  releaseTimer_->setInterval(kRepeatWindowMs);
  connect(releaseTimer_, &QTimer::timeout, this, [this] { deliverPendingRelease(); });
}

ExitEventFilter::~ExitEventFilter() { remove(); }

void ExitEventFilter::install() {
  if (installed_ || QCoreApplication::instance() == nullptr) {
    return;
  }
  QCoreApplication::instance()->installEventFilter(this);
  installed_ = true;
  active_ = applicationActiveNow();
  seenActive_ = active_;
}

void ExitEventFilter::remove() {
  if (!installed_) {
    return;
  }
  if (QCoreApplication::instance() != nullptr) {
    QCoreApplication::instance()->removeEventFilter(this);
  }
  installed_ = false;
}

std::optional<InputNotice> ExitEventFilter::inputNotice(const QObject* watched, const QEvent* event) {
  if (watched == nullptr || event == nullptr || !watched->isWindowType()) {
    return std::nullopt;  // a widget's copy of an event its window has already seen
  }
  switch (event->type()) {
    case QEvent::MouseMove: {
      const auto* mouse = static_cast<const QMouseEvent*>(event);
      return InputNotice{InputKind::MouseMove, mouse->globalPosition().toPoint(), false, InputKey::Other};
    }
    case QEvent::MouseButtonPress: {
      const auto* mouse = static_cast<const QMouseEvent*>(event);
      const Qt::MouseButton button = mouse->button();
      if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton) {
        return std::nullopt;
      }
      return InputNotice{InputKind::MouseButton, mouse->globalPosition().toPoint(), button == Qt::LeftButton,
                         InputKey::Other};
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      const auto* key = static_cast<const QKeyEvent*>(event);
      // A held key repeats: X11 sends a release with every repeated press, so
      // a held F2 would end the show before it is let go. Only the first
      // press and the final release are the user's input.
      if (key->isAutoRepeat()) {
        return std::nullopt;
      }
      const InputKind kind = event->type() == QEvent::KeyPress ? InputKind::KeyPress : InputKind::KeyRelease;
      return InputNotice{kind, {}, false, keyOf(key->key())};
    }
    default:
      return std::nullopt;
  }
}

std::optional<InputNotice> ExitEventFilter::activationNotice(const QEvent* event) {
  if (event->type() != QEvent::ApplicationStateChange) {
    return std::nullopt;
  }
  const bool active =
      static_cast<const QApplicationStateChangeEvent*>(event)->applicationState() == Qt::ApplicationActive;
  if (active == active_) {
    return std::nullopt;
  }
  active_ = active;
  if (active && !seenActive_) {
    seenActive_ = true;  // the saver window taking the focus at start
    return std::nullopt;
  }
  return InputNotice{InputKind::ActivationChange, {}, false, InputKey::Other};
}

bool ExitEventFilter::firstPressOrFinalRelease(const QKeyEvent& key, const InputNotice& notice) {
  const int code = key.key();
  if (key.type() == QEvent::KeyPress) {
    if (pendingRelease_ && pendingRelease_->key == code && pendingRelease_->timestamp == key.timestamp()) {
      // The waiting release and this press are one repeat of a held key.
      pendingRelease_.reset();
      releaseTimer_->stop();
      return false;
    }
    if (pendingRelease_) deliverPendingRelease();  // another key: that release was real
    return true;
  }
  if (pendingRelease_) deliverPendingRelease();
  pendingRelease_ = PendingRelease{code, key.timestamp(), notice};
  releaseTimer_->start();
  return false;
}

void ExitEventFilter::deliverPendingRelease() {
  if (!pendingRelease_) return;
  const PendingRelease release = *pendingRelease_;
  pendingRelease_.reset();
  releaseTimer_->stop();
  if (installed_ && !delivering_) judge(release.notice);
}

bool ExitEventFilter::eventFilter(QObject* watched, QEvent* event) {
  std::optional<InputNotice> notice =
      watched == QCoreApplication::instance() ? activationNotice(event) : inputNotice(watched, event);
  if (!notice || delivering_) {
    return false;
  }
  if (notice->kind == InputKind::KeyPress || notice->kind == InputKind::KeyRelease) {
    if (!firstPressOrFinalRelease(*static_cast<const QKeyEvent*>(event), *notice)) return false;
  }
  judge(*notice);
  return false;
}

void ExitEventFilter::judge(const InputNotice& notice) {
  const ExitOutcome outcome = decision_.decide(notice, isSuspended_ && isSuspended_());
  if (!outcome.logLine.isEmpty()) {
    platform::DebugLog(outcome.logLine);
  }
  if (onOutcome_) {
    // Ending the show may spin the event loop (a transition finishing); input
    // arriving meanwhile must not end it a second time. The handler may also
    // delete this filter, so it runs from a copy and the flag is reset only
    // while the filter lives.
    const OutcomeHandler handler = onOutcome_;
    const QPointer<ExitEventFilter> self(this);
    delivering_ = true;
    handler(outcome);
    if (self) {
      delivering_ = false;
    }
  }
}

}  // namespace shell
