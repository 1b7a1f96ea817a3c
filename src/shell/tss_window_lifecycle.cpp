#include "tss_window.h"

#include "trans_thread.h"

#include <QElapsedTimer>
#include <QThread>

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
#include "system_clock.h"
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

// The sequencer and the slide timer, once the package is read.
void TSSWindow::createShowCourse() {
  const package::PackageHeader& header = data_.package.header;
  sequencer_ = std::make_unique<slideshow::Sequencer>(random_, static_cast<int>(data_.package.items.size()),
                                                      data_.settings.DisplayOrder, header.IntroItem);
  slideshow::SlideTimer::Settings settings;
  settings.seconds = data_.settings.Seconds;
  settings.desktopStart = desktopStart_;
  settings.isPresentation = IsPresentation;
  settings.watchdog = slideshow::timerWatchdogApplies(platform::GetOSVersionId());
  slideshow::SlideTimerHost& host = *this;
  slideTimer_ = std::make_unique<slideshow::SlideTimer>(*sequencer_, host, platform::systemClock(), settings);
}

// Exit detection and, in the presentation, its toolbar.
void TSSWindow::createPresentationControls() {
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
    connect(toolbar_, &PresentationToolbar::playTriggered, this, [this] { slideTimer_->play(); });
    connect(toolbar_, &PresentationToolbar::pauseTriggered, this, [this] { slideTimer_->pause(); });
    connect(toolbar_, &PresentationToolbar::backTriggered, this, [this] { slideTimer_->back(); });
    connect(toolbar_, &PresentationToolbar::nextTriggered, this, [this] { slideTimer_->next(); });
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
  if (!showRunning_ || closeSteps_.done() || flags_.TransitionAbort) return;
  if (outcome.showCursor) platform::SetCursorVisible(true);
  if (outcome.showToolbar && toolbar_ != nullptr) {
    toolbar_->pointerMoved();
    exitDecision_->setToolbarBounds(toolbar_->globalBounds());
  }
  if (outcome.nextItem && slideTimer_) slideTimer_->next();
  // F2's wallpaper export comes with the wallpaper subsystem; the show goes on.
  if (outcome.useF1Link) f1Link_ = data_.package.text(package::kF1LinkText);
  if (outcome.finish) FinishScreenSaver(true);
}

void TSSWindow::StartSlideTimer() {
  if (slideTimer_) slideTimer_->StartSlideTimer();
}

void TSSWindow::Suspend() {
  IsSuspended = true;
  if (slideTimer_) slideTimer_->Suspend();
}

void TSSWindow::Resume() {
  if (slideTimer_) slideTimer_->Resume();
  IsSuspended = false;
}

void TSSWindow::TimerTimer() {
  if (slideTimer_) slideTimer_->TimerTimer();
}

// The completion handler of a transition.
void TSSWindow::RestartTimer() {
  if (slideTimer_) slideTimer_->RestartTimer();
}

void TSSWindow::applySlideTimer(bool enabled, int intervalMs) {
  if (enabled) {
    Timer->start(intervalMs);
  } else {
    Timer->stop();
  }
}

void TSSWindow::LoadImage(int index, bool desktopStart) {
  if (!loader_) return;
  if (index >= 0) lastItem_ = index;
  if (index >= 0) stopPictureAnimation();  // before the next item is composed
  const auto desktop = [this](int screen, QSize size) { return desktopAtStart(screen, size); };
  const slideshow::SlideLoader::Result result = loader_->LoadImage(index, desktopStart, desktop);
  prepareSlideAnimation(index, result);
  presentLoadedFrame(result);
}

int TSSWindow::itemDuration(int index) const {
  const auto& items = data_.package.items;
  return index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<size_t>(index)].Duration : -1;
}

bool TSSWindow::isFlashItem(int index) const {
  const auto& items = data_.package.items;
  if (index < 0 || index >= static_cast<int>(items.size())) return false;
  const QByteArray ext = items[static_cast<size_t>(index)].Ext.toUpper();
  return ext.endsWith("SWF") || ext.endsWith("FLA");
}

void TSSWindow::debugLog(const QString& line) { trace(line); }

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
  hooks.stopPlayers = [this] { stopPictureAnimation(); };  // video, music and enter sounds come with their players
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
  if (!showRunning_ || closeSteps_.done() || !MinimizeRestart::applies(choice_)) return;
  hide();
  QProcess::startDetached(executablePath_, MinimizeRestart::arguments(choice_));
  QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TSSWindow::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

// Runs once in every mode that shows something; the preview closed by its
// host and the refused presentation never get here.
void TSSWindow::FormClose() {
  if (!showRunning_ && choice_.mode != RunMode::ConfigBox) return;
  keptExitLink_ = closeSteps_.FormClose([this] {
    FormCloseContext context;
    context.isPreview = IsPreview;
    context.isRunning = IsRunning;
    context.transitionRunning = flags_.TransitionRunning;
    context.hasExitBanner = data_.package.header.ExitBannerPackedSize > 0;
    context.osVersionId = platform::GetOSVersionId();
    context.exitLink = f1Link_.isEmpty() ? data_.package.text(package::kExitLinkText) : f1Link_;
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
  hooks.stopWorkers = [] {};  // the update worker and the news reader come with the feeds
  hooks.waitForTransition = [this] { waitForTransitionWorker(); };
  hooks.setTransitionAbort = [this] { flags_.TransitionAbort = true; };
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
  hooks.deleteSoundFiles = [] {};  // the music player keeps no file yet
  hooks.openLinkNow = [](const QString&) {};  // links are opened once the link opener exists
  hooks.writeSettings = [this] {
    // The box writes its own values (once) as its window closes.
    if (configBox_ != nullptr) {
      configBox_->saveSettings();
      return;
    }
    if (std::unique_ptr<package::SettingsStore> store = package::openUserSettingsStore()) {
      package::writeUserSettings(*store, data_.package.text(package::kSaverNameText), data_.settings);
    }
  };
  hooks.releaseSurfaces = [this](const FormCloseSteps::Log& log) {
    paintState_.useBuffer();
    surfaces_.release(log);
  };
  hooks.freeOverlays = [] {};
  hooks.freeDataProvider = [] {};
  hooks.freeFurtherWindows = [this] { screenWindows_.clear(); };
  hooks.releaseItems = [this] { loader_.reset(); };
  hooks.DisplayExitBanner = [] {};  // the exit banner comes with its window
  hooks.log = trace;
  return hooks;
}

// The transition worker still presents frames while it runs: closing asks it
// to end (TransitionAbort is set by now) and waits a bounded time, showing
// its frames meanwhile (it waits for this thread inside each presentation),
// before anything is freed.
void TSSWindow::waitForTransitionWorker() {
  constexpr int kLongestWaitMs = 2000;
  QElapsedTimer waited;
  waited.start();
  while (trans::TTransThread::liveWorkers() > 0 && waited.elapsed() < kLongestWaitMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  transitionScreen_ = -1;
}

void TSSWindow::FormDestroy() {
  trace(QStringLiteral("Form Destroy"));
  for (int i = 0; i < surfaces_.screenCount(); ++i) {
    try {
      slideshow::TDXRecord& record = surfaces_.screen(i).hardware;
      if (record.Initialized && record.canvas) record.canvas->finalize();
      record.canvas.reset();
    } catch (const std::exception&) {
      trace(QStringLiteral("Failure to uninitialize DX on screen #") + QString::number(i));
    }
  }
  // internalWinId: the native window still exists here, and none is made
  // for a window that never had one.
  platform::UnregisterSaverHotKeys(internalWinId());
  // The caption table comes with its subsystem.
}

}  // namespace shell
