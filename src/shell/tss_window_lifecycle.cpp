#include "tss_window.h"

#include "closing_show.h"
#include "debug_log.h"
#include "hot_keys.h"
#include "minimize_restart.h"
#include "presentation_controls.h"
#include "saver_data_store.h"
#include "os_version.h"
#include "password_check.h"
#include "screen_window.h"
#include "url_opener.h"
#include "cursor_visibility.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QProcess>

// The course of the show and its end: the slide timer, finishing, closing
// and destruction of the window.
namespace shell {

// Exit detection and, in the presentation, its toolbar.
void TSSWindow::createPresentationControls() {
  if (choice_.hosted) return;  // the host handles input and ends the show
  PresentationControls::Actions actions;
  actions.play = [this] { show_.play(); };
  actions.pause = [this] { show_.pause(); };
  actions.back = [this] { show_.back(); };
  actions.next = [this] { show_.next(); };
  actions.close = [this] { close(); };
  actions.suspended = [this] { return IsSuspended; };
  actions.outcome = [this](const ExitOutcome& outcome) { handleExitOutcome(outcome); };
  controls_ = std::make_unique<PresentationControls>(*this, data_, IsPresentation, std::move(actions));
}

// One judged input: the window carries out what the decision asks.
void TSSWindow::handleExitOutcome(const ExitOutcome& outcome) {
  // Input during start-up, or once the show is ending, changes nothing.
  if (!showRunning_ || closeSteps_.done() || show_.flags().TransitionAbort) return;
  if (outcome.showCursor) platform::SetCursorVisible(true);
  if (outcome.showToolbar && controls_ != nullptr) controls_->pointerMoved();
  if (outcome.nextItem) show_.next();
  if (outcome.exportWallpaper) show_.SetCurrentImageAsWallpaper();
  if (outcome.useF1Link) f1Link_ = data_.package.text(package::kF1LinkText);
  if (outcome.finish) FinishScreenSaver(true);
}

void TSSWindow::Suspend() {
  IsSuspended = true;
  show_.Suspend();
}

void TSSWindow::Resume() {
  show_.Resume();
  IsSuspended = false;
}

bool TSSWindow::FinishScreenSaver(bool confirm) { return finisher_.FinishScreenSaver(confirm); }

ShowFinisher::Hooks TSSWindow::finisherHooks() {
  ShowFinisher::Hooks hooks;
  hooks.Suspend = [this] { Suspend(); };
  hooks.Resume = [this] { Resume(); };
  hooks.hostExists = [this] { return hostExists_; };
  hooks.VerifyPassword = [this] {
    return ShowFinisher::passwordAnswer(
        choice_.mode == RunMode::Saver && !IsPresentation, [this] { cursorSwitch_.showCursorStep(); },
        [this] { cursorSwitch_.hideCursorStep(); }, [] { return platform::VerifyPassword(); });
  };
  hooks.stopPlayers = [this] {
    show_.stopPictureAnimation();
    show_.stopping();  // video, music and enter sounds
  };
  // The end is often decided inside the delivery of an input event to one of
  // the screen windows that closing frees: the window closes right after it.
  hooks.closeWindow = [this] { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); };
  hooks.log = platform::DebugLog;
  return hooks;
}

void TSSWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && isMinimized()) ApplicationEventsMinimize();
}

// A minimised show cannot be seen: a fresh instance takes over.
void TSSWindow::ApplicationEventsMinimize() {
  if (!showRunning_ || closeSteps_.done() || choice_.hosted || !MinimizeRestart::applies(choice_)) return;
  MinimizeRestart::restart(
      choice_, {[this] { hide(); }, [this](const QStringList& args) { QProcess::startDetached(executablePath_, args); },
                [this] { close(); }, &MinimizeRestart::anyWindowShown, &QCoreApplication::quit,
                [this](std::function<void()> step) { QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection); }});
}

void TSSWindow::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

// Runs once in every mode that shows something; the preview closed by its
// host and the refused presentation never get here.
void TSSWindow::FormClose() {
  if (!showRunning_ && choice_.mode != RunMode::ConfigBox) return;
  if (stallWatch_ != nullptr) stallWatch_->finish(platform::DebugLog);
  keptExitLink_ = closeSteps_.FormClose([this] {
    // Read once the transition worker has been waited for.
    return ClosingShow::context(data_, {IsPreview, IsRunning, choice_.hosted, show_.transitionRunning(),
                                        platform::GetOSVersionId(), f1Link_});
  });
  showRunning_ = false;
}

FormCloseSteps::Hooks TSSWindow::closeHooks() {
  FormCloseSteps::Hooks hooks;
  hooks.stopTimers = [this] {
    Timer->stop();
    for (QTimer* timer : findChildren<QTimer*>()) timer->stop();
  };
  hooks.stopWorkers = [this] {
    show_.close();
    show_.closeStep(show::CloseMoment::StopWorkers);
  };
  hooks.waitForTransition = [this] { show_.waitForTransition(0); };
  hooks.setTransitionAbort = [this] { show_.flags().TransitionAbort = true; };
  hooks.hideWindow = [this] {
    // FormHide: exit detection ends with the window's visibility.
    if (controls_ != nullptr) controls_->stop();
    hide();
  };
  hooks.showCursor = [] { platform::SetCursorVisible(true); };
  hooks.deleteDataFile = &SaverDataStore::deleteDataFile;
  hooks.freeHost = [this] { hostExists_ = false; };
  hooks.deleteSoundFiles = [this] { show_.closeStep(show::CloseMoment::DeleteSoundFiles); };
  hooks.openLinkNow = [](const QString& link) { platform::OpenUrl(link); };
  hooks.writeSettings = [this] {
    if (choice_.hosted) return;  // the host's show leaves the settings as they are
    // The box wrote its values if the user closed it; a SIGTERM leaves them.
    if (configBox_ == nullptr) SaverDataStore::writeSettings(data_);
  };
  hooks.releaseSurfaces = [this](const FormCloseSteps::Log& log) { show_.releaseSurfaces(log); };
  hooks.freeOverlays = [this] { show_.closeStep(show::CloseMoment::FreeOverlays); };
  hooks.freeDataProvider = [this] { show_.closeStep(show::CloseMoment::FreeDataProvider); };
  hooks.freeFurtherWindows = [this] { screenWindows_.clear(); };
  hooks.releaseItems = [this] { show_.releaseItems(); };
  hooks.DisplayExitBanner = [this] { show_.closeStep(show::CloseMoment::DisplayExitBanner); };
  hooks.log = platform::DebugLog;
  return hooks;
}

void TSSWindow::FormDestroy() {
  platform::DebugLog(QStringLiteral("Form Destroy"));
  show_.finalizeCanvases();
  // internalWinId: the native window still exists here, and none is made
  // for a window that never had one.
  platform::UnregisterSaverHotKeys(internalWinId());
  // The caption table comes with its subsystem.
}

}  // namespace shell
