#include "tss_window.h"

#include "config_box.h"
#include "debug_log.h"
#include "exit_event_filter.h"
#include "hot_keys.h"
#include "minimize_restart.h"
#include "presentation_toolbar.h"
#include "slide_timing.h"
#include "os_version.h"
#include "password_check.h"
#include "saver_temp_dir.h"
#include "screen_window.h"
#include "settings_store.h"
#include "qsettings_store.h"
#include "url_opener.h"
#include "cursor_visibility.h"
#include "user_settings.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QFile>

#include <algorithm>
#include <exception>

// The course of the show and its end: the slide timer, finishing, closing
// and destruction of the window.
namespace shell {
namespace {

void trace(const QString& line) { platform::DebugLog(line); }

}  // namespace

// Exit detection and, in the presentation, its toolbar.
void TSSWindow::createPresentationControls() {
  if (choice_.hosted) return;  // the host handles input and ends the show
  ExitSettings settings;
  settings.ExitMouseMove = data_.settings.ExitMouseMove;
  settings.ExitMouseButton = data_.settings.ExitMouseButton;
  settings.ExitKeyboard = data_.settings.ExitKeyboard;
  settings.ExitESC = data_.settings.ExitESC;
  settings.WallpaperKey = data_.package.header.WallpaperKey;
  settings.hasF1Link = !data_.package.text(package::kF1LinkText).isEmpty();
  settings.isPresentation = IsPresentation;
  exitDecision_ = std::make_unique<ExitDecision>(settings, QCursor::pos());
  if (IsPresentation) {
    toolbar_ = new PresentationToolbar(this);
    toolbar_->setPalette(QGuiApplication::palette());  // the window's own palette is the show's background
    toolbar_->placeFor(size());
    connect(toolbar_, &PresentationToolbar::playTriggered, this, [this] { show_.play(); });
    connect(toolbar_, &PresentationToolbar::pauseTriggered, this, [this] { show_.pause(); });
    connect(toolbar_, &PresentationToolbar::backTriggered, this, [this] { show_.back(); });
    connect(toolbar_, &PresentationToolbar::nextTriggered, this, [this] { show_.next(); });
    connect(toolbar_, &PresentationToolbar::closeTriggered, this, [this] { close(); });
    connect(toolbar_, &PresentationToolbar::hiddenByTimer, this, [] { platform::SetCursorVisible(false); });
    exitDecision_->setToolbarBounds(toolbar_->globalBounds());
  }
  exitFilter_ = new ExitEventFilter(
      *exitDecision_, [this] { return IsSuspended; },
      [this](const ExitOutcome& outcome) { handleExitOutcome(outcome); }, this);
  exitFilter_->install();
}

// One judged input: the window carries out what the decision asks.
void TSSWindow::handleExitOutcome(const ExitOutcome& outcome) {
  // Input during start-up, or once the show is ending, changes nothing.
  if (!showRunning_ || closeSteps_.done() || show_.flags().TransitionAbort) return;
  if (outcome.showCursor) platform::SetCursorVisible(true);
  if (outcome.showToolbar && toolbar_ != nullptr) {
    toolbar_->pointerMoved();
    exitDecision_->setToolbarBounds(toolbar_->globalBounds());
  }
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
  hooks.log = trace;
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
  if (stallWatch_ != nullptr) stallWatch_->finish(trace);
  keptExitLink_ = closeSteps_.FormClose([this] {
    FormCloseContext context;
    context.isPreview = IsPreview;
    context.isRunning = IsRunning;
    context.transitionRunning = show_.transitionRunning();
    context.hasExitBanner = data_.package.header.ExitBannerPackedSize > 0 && !choice_.hosted;
    context.osVersionId = platform::GetOSVersionId();
    context.exitLink = f1Link_.isEmpty() ? data_.package.text(package::kExitLinkText) : f1Link_;
    if (choice_.hosted) context.exitLink.clear();
    return context;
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
    if (exitFilter_ != nullptr) exitFilter_->remove();
    if (toolbar_ != nullptr) toolbar_->stopShowing();
    hide();
  };
  hooks.showCursor = [] { platform::SetCursorVisible(true); };
  hooks.deleteDataFile = [] {
    const QString dir = platform::GetSaverTempDir();
    if (!dir.isEmpty()) QFile::remove(dir + QStringLiteral("SSDATA.DAT"));
  };
  hooks.freeHost = [this] { hostExists_ = false; };
  hooks.deleteSoundFiles = [this] { show_.closeStep(show::CloseMoment::DeleteSoundFiles); };
  hooks.openLinkNow = [](const QString& link) { platform::OpenUrl(link); };
  hooks.writeSettings = [this] {
    if (choice_.hosted) return;  // the host's show leaves the settings as they are
    // The box wrote its values if the user closed it; a SIGTERM leaves them.
    if (configBox_ != nullptr) return;
    if (std::unique_ptr<package::SettingsStore> store = package::openUserSettingsStore()) {
      package::writeUserSettings(*store, data_.package.text(package::kSaverNameText), data_.settings);
    }
  };
  hooks.releaseSurfaces = [this](const FormCloseSteps::Log& log) { show_.releaseSurfaces(log); };
  hooks.freeOverlays = [this] { show_.closeStep(show::CloseMoment::FreeOverlays); };
  hooks.freeDataProvider = [this] { show_.closeStep(show::CloseMoment::FreeDataProvider); };
  hooks.freeFurtherWindows = [this] { screenWindows_.clear(); };
  hooks.releaseItems = [this] { show_.releaseItems(); };
  hooks.DisplayExitBanner = [this] { show_.closeStep(show::CloseMoment::DisplayExitBanner); };
  hooks.log = trace;
  return hooks;
}

void TSSWindow::FormDestroy() {
  trace(QStringLiteral("Form Destroy"));
  show_.finalizeCanvases();
  // internalWinId: the native window still exists here, and none is made
  // for a window that never had one.
  platform::UnregisterSaverHotKeys(internalWinId());
  // The caption table comes with its subsystem.
}

}  // namespace shell
