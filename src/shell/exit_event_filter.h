#pragma once

#include "exit_decision.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class QEvent;
class QKeyEvent;

namespace shell {

// Exit detection over real input: an application-wide event filter that turns
// the window system's mouse, key and activation events into InputNotices,
// lets the ExitDecision judge them and hands every outcome to `onOutcome`.
// It never consumes an event: each one still reaches its window.
//
// Each real input is seen once: mouse and key events count only where they
// first arrive, at the window-system window (a QWindow); the copies Qt then
// forwards and propagates to widgets are skipped. A held key's auto-repeated
// presses and releases are not input: the key counts when it goes down and
// when it is let go.
//
// The application becoming active for the first time after install() is the
// saver window appearing, not the user: it is not reported. Later gains and
// every loss of activation are.
class ExitEventFilter : public QObject {
  Q_OBJECT
 public:
  using OutcomeHandler = std::function<void(const ExitOutcome&)>;

  // `decision` must outlive the filter. `isSuspended` answers whether the
  // password check is running. `onOutcome` gets every outcome, also the empty
  // ones; its log line has already been written to DebugLog. It runs inside
  // event delivery: it may hide or close windows and delete the filter, but
  // must not delete the window receiving the event (use deleteLater).
  ExitEventFilter(ExitDecision& decision, std::function<bool()> isSuspended, OutcomeHandler onOutcome,
                  QObject* parent = nullptr);
  ~ExitEventFilter() override;

  // Start and stop watching the application's events (the start-up installs
  // it once the package is read; hiding the window removes it). Both may be
  // called more than once.
  void install();
  void remove();
  bool installed() const { return installed_; }

  // The notice for one event as the filter sees it, or nothing for events
  // exit detection does not look at. Activation is handled by the instance.
  static std::optional<InputNotice> inputNotice(const QObject* watched, const QEvent* event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A key release waiting to be judged: a held key's repeat sends a release
  // and a press with one time stamp, which Qt does not always mark as a
  // repeat when the show was busy while the key repeated.
  struct PendingRelease {
    int key;
    quint64 timestamp;
    InputNotice notice;
  };
  static constexpr int kRepeatWindowMs = 40;

  std::optional<InputNotice> activationNotice(const QEvent* event);
  // False for a release, which is judged once the repeat window has passed
  // without the repeat's press, and for that press.
  bool firstPressOrFinalRelease(const QKeyEvent& key, const InputNotice& notice);
  void deliverPendingRelease();
  void judge(const InputNotice& notice);

  ExitDecision& decision_;
  std::function<bool()> isSuspended_;
  OutcomeHandler onOutcome_;
  bool installed_ = false;
  bool active_ = false;       // the application's activation as last seen
  bool seenActive_ = false;   // it has been active once since install()
  bool delivering_ = false;   // an outcome is being handled: input arriving meanwhile is dropped
  std::optional<PendingRelease> pendingRelease_;
  QTimer* releaseTimer_;
};

}  // namespace shell
