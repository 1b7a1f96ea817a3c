/*
 * Runs the saver's main window in the mode it was started in. The constructor only wires up the
 * show, its subsystems and its timers; FormCreate then prepares the mode and, for a slide show,
 * has ShowStartUp call back into this window step by step. Reading the package fills the one data_
 * object that the subsystems refer to. A start that cannot go on is recorded by terminate, and
 * FormCreate answers false. From then on the window puts the frames show_ holds for each screen,
 * directly through the frame presenter or by way of a paint event.
 */
#include "tss_window.h"

#include "animation_timer.h"
#include "color_ref.h"
#include "config_box_mode.h"
#include "cursor_visibility.h"
#include "damaged_package.h"
#include "debug_log.h"
#include "desktop_grab.h"
#include "hot_keys.h"
#include "screen_window.h"
#include "picture_widget.h"
#include "presentation_controls.h"
#include "preview_embedding.h"
#include "saver_data_store.h"
#include "show_pictures.h"
#include "show_start_up.h"
#include "show_subsystems.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPaintEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

namespace shell {
namespace {

constexpr int kExitAfterDamagedPackage = 1;

void trace(const QString& line) { platform::DebugLog(line); }

}  // namespace

TSSWindow::TSSWindow(const RunModeChoice& choice, const QString& executablePath,
                     platform::CursorSwitch& cursorSwitch, const platform::Clock& clock, QWidget* parent)
    : QWidget(parent),
      choice_(choice),
      executablePath_(executablePath),
      cursorSwitch_(cursorSwitch),
      clock_(clock),
      picture_(new PictureWidget(this)),
      applicationTitle_(defaultApplicationTitle()),
      show_(data_.package, data_.settings, {*this, clock_, random_, launcher_, trace}),
      overlays_(data_.package.resources, data_.settings, {}, random_, trace),
      Timer(new SystemSlideTimer([this] { show_.TimerTimer(); }, this)),
      finisher_(show_.flags(), finisherHooks()),
      closeSteps_(closeHooks()) {
  show_.addComponent(overlays_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(picture_);
  picture_->hide();
  setWindowTitle(applicationTitle_);
  setFocusPolicy(Qt::StrongFocus);
  // The environment refers to data_, which is still unread here: ReadData later fills the same
  // object, so data_ has to stay in place while subsystems_ lives. The two empty callbacks are set
  // just below.
  ShowSubsystems::Environment subsystems{show_, data_.package, data_.settings, random_, clock_, this, {}, {}, trace};
  subsystems.screenArea = [this] {
    // A window without a screen takes the primary one; the fixed rectangle serves only when there
    // is no screen at all.
    const QScreen* where = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    return where != nullptr ? where->geometry() : QRect(0, 0, 800, 600);
  };
  subsystems.finishShow = [this] { FinishScreenSaver(true); };
  subsystems_ = std::make_unique<ShowSubsystems>(choice_, std::move(subsystems));
}

TSSWindow::~TSSWindow() {
  // startShow sets showRunning_ after its last step, so a start that ended early skips FormDestroy
  // unless the close steps are done.
  if (showRunning_ || closeSteps_.done()) FormDestroy();
  // Every mode gives one step back: the full-screen treatment took one.
  cursorSwitch_.showCursorStep();
}

// False means the program is to end: the password mode, a package that could not be read, or a
// refused presentation.
bool TSSWindow::FormCreate() {
  if (choice_.isPresentation()) {
    applyFullScreenTreatment();
    // Set before startShow, which passes it to the start-up steps and, through ReadData, to the
    // data request.
    IsPresentation = true;
    platform::SetCursorVisible(false);
    ScreenSaverMainSaverActive();
  } else {
    switch (choice_.mode) {
      case RunMode::Preview:
        ScreenSaverPreviewActive();
        break;
      case RunMode::Saver:
        applyFullScreenTreatment();
        ScreenSaverMainSaverActive();
        break;
      case RunMode::ConfigBox:
        // The result can be dropped: a failed read has called terminate, and the test after the
        // switch sees that.
        ScreenSaverConfigBoxActive();
        break;
      case RunMode::Password:
        // Nothing to change on this system: the password belongs to the
        // session's own screen locker.
        terminate(0);
        break;
      case RunMode::Presentation:
        break;
    }
  }
  if (terminateRequested_) return false;

  if (IsPreview) {
    LoadPreviewImage();
    if (embedPreview(*this, choice_.parentHandle)) {
      // The preview ends when the host dialog destroys its child window.
      previewWatch_ = std::make_unique<platform::NativeWindowWatch>(
          static_cast<quint64>(winId()), [] {
            platform::DebugLog(QStringLiteral("Preview window destroyed by its host"));
            // Leave the native event handling first; the window is gone, so
            // there is nothing to close, only the loop to end.
            QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
          });
    } else {
      resize(kPreviewSize);
      show();
    }
  } else if (choice_.showsSlideShow()) {
    if (!startShow()) return false;
  }
  return !terminateRequested_;
}

void TSSWindow::applyFullScreenTreatment() {
  // A hosted show lives inside the host's window and takes its size.
  if (!choice_.hosted) setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  cursorSwitch_.hideCursorStep();
}

void TSSWindow::ScreenSaverPreviewActive() {
  // IsRunning gets set as well, but FormCreate tests IsPreview first, so a preview never reaches
  // startShow.
  IsPreview = true;
  ScreenSaverMainSaverActive();
}

void TSSWindow::ScreenSaverMainSaverActive() {
  IsRunning = true;
}

bool TSSWindow::ScreenSaverConfigBoxActive() {
  if (!ReadData(true)) return false;
  configBox_ = ConfigBoxMode::open(*this, data_);
  return true;
}

void TSSWindow::LoadPreviewImage() {
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);
  const QImage preview = loadPreviewPicture(executablePath_);
  if (preview.isNull()) return;  // a black rectangle, no message
  picture_->setPicture(preview, PictureWidget::Placement::Stretch, Qt::black);
  picture_->show();
}

// The hooks run inside run(), in the order of the steps. The window is placed before the package
// is read but shown only after the stand-alone check, so a damaged or refused package ends the
// start with the show still unseen.
bool TSSWindow::startShow() {
  ShowStartUp::Hooks hooks;
  hooks.placeWindow = [this] {
    FirstScreenStart start = firstScreenStart(choice_.hosted, choice_.hostWindow);
    // The next step reads this geometry back through windowSize to size the first screen.
    setGeometry(start.geometry);
    return std::move(start.picture);
  };
  hooks.windowSize = [this] { return geometry().size(); };
  hooks.readData = [this] { return ReadData(false); };
  hooks.refusePresentation = [this] { terminate(0); };
  hooks.hostCreated = [this] { hostExists_ = true; };
  hooks.showWindow = [this] {
    showWindow();
    // Made after showWindow, whose adopt may have put an event filter on this window: a toolbar
    // added now is noticed as a new child, and showing it returns the window to Qt's backing
    // store.
    createPresentationControls();
  };
  hooks.createFurtherScreens = [this] {
    createFurtherScreens();
    // Every screen's background, now that all screens exist.
    useWindowColour(show_.prepareBackgrounds());
    createAnimationTimer();
  };
  hooks.registerHotKeys = [this] {
    if (!choice_.hosted) platform::RegisterSaverHotKeys(winId());
  };
  // Two steps can end the start, both through terminate: a failed read leaves exit code 1, a
  // refused presentation 0.
  if (!ShowStartUp(show_, data_, random_, clock_, IsPresentation, std::move(hooks)).run()) return false;
  showRunning_ = true;
  trace(QStringLiteral("Show started: %1 item(s), %2 screen(s)")
            .arg(data_.package.items.size())
            .arg(show_.screenCount()));
  // A traced show measures how long its event loop was kept busy; the
  // longest stall is written when the show closes.
  if (!qEnvironmentVariableIsEmpty(platform::kDebugLogVariable)) stallWatch_ = new EventLoopStallWatch(clock_, this);
  return true;
}

// The window appears; exit detection takes its reference point now.
void TSSWindow::showWindow() {
  // This creates the presenter, so it has to run before any adopt: without a presenter adopt sets
  // only the opaque attribute. The further screens adopt their windows in a later step and rely on
  // it too.
  framePresenter_.start(trace);
  // A child left visible would get a Show event along with the window, and the presenter's filter
  // would then take the window off the shared memory path.
  picture_->hide();
  framePresenter_.adopt(*this);
  if (choice_.hosted) {
    if (embedPreview(*this, choice_.hostWindow, geometry().size())) {
      // A host window gone without a SIGTERM ends the show as one does.
      previewWatch_ = watchHostWindow(*this, [this] {
        trace(QStringLiteral("Host window destroyed"));
        close();
        QCoreApplication::exit(exitCode_);
      });
    }
    return;
  }
  showFullScreen();
  raise();
  activateWindow();
  setFocus();
}

void TSSWindow::createFurtherScreens() {
  if (choice_.hosted) return;  // the host gives one window per monitor
  const QList<QScreen*> screens = QGuiApplication::screens();
  // Screen 0 is this window, so counting starts at 1. The smaller number wins: a screenCount of 3
  // with two monitors adds one window.
  for (int i = 1; i < data_.screenCount && i < static_cast<int>(screens.size()); ++i) {
    const QRect geometry = screens[i]->geometry();
    // Read before addScreen raises the count: with one screen so far the new one is 1, and
    // screenWidget(1) finds its window at position 0.
    const int index = show_.screenCount();
    // The desktop is copied before the new window is shown, or the window would cover what is to
    // be copied.
    show_.addScreen(geometry, copyDesktop(geometry));
    auto window = std::make_unique<ScreenWindow>(
        geometry, [this, index] { return show_.frameForScreen(index); }, framePresenter_);
    window->show();
    screenWindows_.push_back(std::move(window));
  }
}

void TSSWindow::useWindowColour(int32_t colorRef) {
  data_.windowColor = colorRef;
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, slideshow::colorFromColorRef(data_.windowColor));
  setPalette(palette);
}

void TSSWindow::createAnimationTimer() {
  // animationTimer_ then stays null, which animationScheduleChanged allows for.
  if (show_.animation() == nullptr) return;
  animationTimer_ = new AnimationTimer(*show_.animation(), clock_, this);
  // One redraw per displayed frame of the screen the show runs on.
  const double refreshRate = screen() != nullptr ? screen()->refreshRate() : 0.0;
  // The timer and the show get the same rate, 0.0 when the window has no screen.
  animationTimer_->setRefreshRate(refreshRate);
  show_.setRefreshRate(refreshRate);
}

// An index beyond the last window gives null, which repaintScreen takes as nothing to do. The
// index must not be negative.
QWidget* TSSWindow::screenWidget(int index) {
  if (index == 0) return this;
  if (index - 1 < static_cast<int>(screenWindows_.size())) return screenWindows_[static_cast<size_t>(index - 1)].get();
  return nullptr;
}

// An empty region stands for the whole window. Without `now` the repaint waits for the event loop,
// where Qt may merge several into one; with it, a hidden window is skipped.
void TSSWindow::repaintScreen(int screen, const QRegion& region, bool now) {
  QWidget* widget = screenWidget(screen);
  if (widget == nullptr) return;
  if (!now) {
    region.isEmpty() ? widget->update() : widget->update(region);
  } else if (widget->isVisible()) {
    // A transition worker waits until its frame is on the window.
    if (framePresenter_.present(*widget, show_.frameForScreen(screen), region)) return;
    // Reached when the presenter could not put the frame: repaint() runs the paint event before it
    // returns, so the caller still finds the work done.
    region.isEmpty() ? widget->repaint() : widget->repaint(region);
  }
}

void TSSWindow::applySlideTimer(bool enabled, int intervalMs) { Timer->apply(enabled, intervalMs); }

void TSSWindow::animationScheduleChanged() {
  if (animationTimer_ != nullptr) animationTimer_->reschedule();
}

void TSSWindow::paintEvent(QPaintEvent* event) {
  // Without a screen, as in the preview, there is no frame to put; the palette background and
  // picture_ make up the window.
  if (show_.screenCount() == 0) return QWidget::paintEvent(event);
  framePresenter_.paint(*this, show_.frameForScreen(0), event->region());
}

bool TSSWindow::ReadData(bool bannerOption) {
  const SaverDataStore::Request request{executablePath_, bannerOption, IsPresentation,
                                        static_cast<int>(QGuiApplication::screens().size())};
  const bool read = SaverDataStore::read(request, random_, data_, trace);
  // Taken over even after a failed read, because the message box below uses it as its title.
  applicationTitle_ = data_.applicationTitle;
  if (read) {
    setWindowTitle(applicationTitle_);
    return true;
  }
  if (choice_.hosted) {
    reportDamagedPackageLine(executablePath_, data_.failure);
  } else {
    // The cursor may have been hidden for the show, and the user needs it to answer the box.
    platform::SetCursorVisible(true);
    QMessageBox box(QMessageBox::Critical, applicationTitle_, damagedPackageMessage(), QMessageBox::Ok);
    box.exec();
  }
  terminate(kExitAfterDamagedPackage);
  return false;
}

// Only records the request; no window closes and no loop ends here. A later call replaces the exit
// code.
void TSSWindow::terminate(int exitCode) {
  terminateRequested_ = true;
  exitCode_ = exitCode;
}

}  // namespace shell
