#include "tss_window.h"

#include "debug_log.h"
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
#include <QFile>

#include <algorithm>
#include <exception>

// The course of the show and its end: the slide timer, finishing, closing
// and destruction of the window.
namespace shell {
namespace {

constexpr int kShortestSlideSeconds = 1;
constexpr int kLongestSlideSeconds = 1000;

void trace(const QString& line) { platform::DebugLog(line); }

}  // namespace

// Until the sequencer takes over: the items in their order, again and again.
void TSSWindow::ChooseNextCounter() {
  current_ = next_;
  const int count = static_cast<int>(data_.package.items.size());
  if (count > 0) next_ = (next_ + 1) % count;
}

// The slide duration of `item` in milliseconds: its own Duration when it has
// one, else "Seconds"; kept within 1 to 1000 seconds so that no setting stops
// the show or overflows the timer.
int TSSWindow::slideInterval(int item) const {
  int seconds = data_.settings.Seconds;
  const auto& items = data_.package.items;
  if (item >= 0 && item < static_cast<int>(items.size()) && items[static_cast<size_t>(item)].Duration > 0) {
    seconds = items[static_cast<size_t>(item)].Duration;
  }
  return std::clamp(seconds, kShortestSlideSeconds, kLongestSlideSeconds) * 1000;
}

void TSSWindow::StartSlideTimer() {
  Timer->start();
  SlideTimerStart = platform::systemClock().nowMs();
}

void TSSWindow::Suspend() {
  IsSuspended = true;
  Timer->stop();
}

void TSSWindow::Resume() {
  Timer->start();
  IsSuspended = false;
}

// The slide timer fired: the next item comes in and the timer counts again
// once its transition has ended.
void TSSWindow::TimerTimer() {
  SlideTimerStart = platform::systemClock().nowMs();
  Timer->stop();
  if (flags_.TransitionAbort) {
    FinishScreenSaver(true);
    return;
  }
  const auto desktop = [this](int screen, QSize size) { return desktopAtStart(screen, size); };
  if (next_ >= 0) {
    lastItem_ = next_;
    presentLoadedFrame(loader_->LoadImage(next_, false, desktop));
  }
  ChooseNextCounter();
  Timer->setInterval(slideInterval(lastItem_));
  const int count = static_cast<int>(data_.package.items.size());
  if (count < 2 || flags_.TransitionRunning || (IsPresentation && !IsPlaying)) return;
  StartSlideTimer();
}

// The completion handler of a transition.
void TSSWindow::RestartTimer() {
  if (flags_.TransitionAbort) {
    FinishScreenSaver(true);
    return;
  }
  if (IsPresentation && !IsPlaying) return;
  StartSlideTimer();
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
  hooks.stopPlayers = [] {};  // the animated GIF, video, music and enter sounds come with their players
  hooks.closeWindow = [this] { close(); };
  hooks.log = trace;
  return hooks;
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
    context.exitLink = data_.package.text(package::kExitLinkText);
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
  hooks.hideWindow = [this] { hide(); };
  hooks.showCursor = [] { platform::SetCursorVisible(true); };
  hooks.deleteDataFile = [] {
    const QString dir = platform::GetSaverTempDir();
    if (!dir.isEmpty()) QFile::remove(dir + QStringLiteral("SSDATA.DAT"));
  };
  hooks.freeHost = [this] { hostExists_ = false; };
  hooks.deleteSoundFiles = [] {};  // the music player keeps no file yet
  hooks.openLinkNow = [](const QString&) {};  // links are opened once the link opener exists
  hooks.writeSettings = [this] {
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

// The transition worker still draws into the buffers while it runs: closing
// waits for it (a bounded wait) before anything is freed. There is no worker
// yet; the hard cut ends before closing can begin.
void TSSWindow::waitForTransitionWorker() {}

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
  // The hot keys and the caption table come with their subsystems.
}

}  // namespace shell
