#include "tss_window.h"

#include "animation_timer.h"
#include "color_ref.h"
#include "config_box.h"
#include "cursor_visibility.h"
#include "damaged_package.h"
#include "debug_log.h"
#include "desktop_grab.h"
#include "hot_keys.h"
#include "os_version.h"
#include "password_check.h"
#include "saver_temp_dir.h"
#include "screen_window.h"
#include "picture_widget.h"
#include "preview_embedding.h"
#include "settings_store.h"
#include "qsettings_store.h"
#include "show_pictures.h"
#include "show_subsystems.h"
#include "slide_timer.h"
#include "slide_timing.h"
#include "url_opener.h"
#include "user_settings.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPaintEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <exception>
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
  ShowSubsystems::Environment subsystems{show_, data_.package, data_.settings, random_, clock_, this, {}, {}, trace};
  subsystems.screenArea = [this] {
    const QScreen* where = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    return where != nullptr ? where->geometry() : QRect(0, 0, 800, 600);
  };
  subsystems.finishShow = [this] { FinishScreenSaver(true); };
  subsystems_ = std::make_unique<ShowSubsystems>(choice_, std::move(subsystems));
}

TSSWindow::~TSSWindow() {
  if (showRunning_ || closeSteps_.done()) FormDestroy();
  // Every mode gives one step back: the full-screen treatment took one.
  cursorSwitch_.showCursorStep();
}

bool TSSWindow::FormCreate() {
  if (choice_.isPresentation()) {
    applyFullScreenTreatment();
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
  IsPreview = true;
  ScreenSaverMainSaverActive();
}

void TSSWindow::ScreenSaverMainSaverActive() {
  IsRunning = true;
}

bool TSSWindow::ScreenSaverConfigBoxActive() {
  if (!ReadData(true)) return false;
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // The box fills the window; its size is the window's client size.
  configBox_ = new configbox::ConfigBox(data_.package, data_.settings, static_cast<int>(QGuiApplication::screens().size()),
                                        {}, this);
  layout()->addWidget(configBox_);
  const QSize boxSize = configBox_->boxSize();
  setFixedSize(boxSize);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.x() + (area.width() - boxSize.width()) / 2, area.y() + (area.height() - boxSize.height()) / 2);
  }
  show();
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

bool TSSWindow::startShow() {
  const bool started = StartUpSteps::run([this](StartUpStep step) { return runStartUpStep(step); });
  if (!started) return false;
  showRunning_ = true;
  trace(QStringLiteral("Show started: %1 item(s), %2 screen(s)")
            .arg(data_.package.items.size())
            .arg(show_.screenCount()));
  // A traced show measures how long its event loop was kept busy; the
  // longest stall is written when the show closes.
  if (!qEnvironmentVariableIsEmpty(platform::kDebugLogVariable)) stallWatch_ = new EventLoopStallWatch(clock_, this);
  return true;
}

// One step of the start-up; false ends it. The show and its components
// carry out the steps that are theirs.
bool TSSWindow::runStartUpStep(StartUpStep step) {
  switch (step) {
    case StartUpStep::SetShowNextDirectly:
      return true;  // the show's first frame is shown directly
    case StartUpStep::CreateFirstScreen: {
      FirstScreenStart start = firstScreenStart(choice_.hosted, choice_.hostWindow);
      desktopAtStart_ = std::move(start.picture);
      setGeometry(start.geometry);
      return true;
    }
    case StartUpStep::CopyDesktop:
      // The show keeps the grab only until the first picture has replaced it.
      show_.createFirstScreen(geometry().size(), std::exchange(desktopAtStart_, QImage()));
      return true;
    case StartUpStep::SeedRandom:
      random_.seed(static_cast<uint32_t>(clock_.nowMs()));
      return true;
    case StartUpStep::CreatePictureHolders:
      return true;  // the holders are made with the screens and by the loader
    case StartUpStep::ReadData:
      return ReadData(false);
    case StartUpStep::CheckStandAlone:
      if (presentationRefused(IsPresentation, data_.package.header)) {
        terminate(0);
        return false;
      }
      hostExists_ = true;
      return true;
    case StartUpStep::PrepareFlash:
      show_.startUp(show::StartUpMoment::PrepareFlash);
      return true;
    case StartUpStep::InstallExitHook:
      framePresenter_.start(trace);
      showWindow();
      createPresentationControls();
      return true;
    case StartUpStep::CreateFurtherScreens:
      createFurtherScreens();
      // Every screen's background, now that all screens exist.
      useWindowColour(show_.prepareBackgrounds());
      createAnimationTimer();
      return true;
    case StartUpStep::CreateOverlays:
      show_.startUp(show::StartUpMoment::CreateOverlays);
      return true;
    case StartUpStep::ClearLastFrames:
      show_.startUp(show::StartUpMoment::ClearLastFrames);
      return true;
    case StartUpStep::StartMusic:
      show_.startUp(show::StartUpMoment::StartMusic);
      return true;
    case StartUpStep::ShowFirstItem: {
      // The first item and the first slide timer (the next step) are one
      // piece of the show's course.
      show::Show::CourseSettings course;
      course.desktopStart = data_.package.header.DefaultDesktopStart;
      course.isPresentation = IsPresentation;
      course.watchdog = slideshow::timerWatchdogApplies(platform::GetOSVersionId());
      show_.start(course);
      return true;
    }
    case StartUpStep::StartSlideTimer:
      return true;  // started with the first item
    case StartUpStep::ClearDesktopStart:
      show_.clearDesktopStart();
      return true;
    case StartUpStep::StartUpdateFeed:
      show_.startUp(show::StartUpMoment::StartUpdateFeed);
      return true;
    case StartUpStep::StartNewsReader:
      show_.startUp(show::StartUpMoment::StartNewsReader);
      return true;
    case StartUpStep::RegisterHotKeys:
      if (!choice_.hosted) platform::RegisterSaverHotKeys(winId());
      return true;
  }
  return true;
}

// The window appears; exit detection takes its reference point now.
void TSSWindow::showWindow() {
  picture_->hide();
  setAttribute(Qt::WA_OpaquePaintEvent);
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
  for (int i = 1; i < data_.screenCount && i < static_cast<int>(screens.size()); ++i) {
    const QRect geometry = screens[i]->geometry();
    const int index = show_.screenCount();
    show_.addScreen(geometry, copyDesktop(geometry));
    auto window = std::make_unique<ScreenWindow>(geometry, [this, index] { return show_.frameForScreen(index); });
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
  if (show_.animation() == nullptr) return;
  animationTimer_ = new AnimationTimer(*show_.animation(), clock_, this);
  // One redraw per displayed frame of the screen the show runs on.
  const double refreshRate = screen() != nullptr ? screen()->refreshRate() : 0.0;
  animationTimer_->setRefreshRate(refreshRate);
  show_.setRefreshRate(refreshRate);
}

QWidget* TSSWindow::screenWidget(int index) {
  if (index == 0) return this;
  if (index - 1 < static_cast<int>(screenWindows_.size())) return screenWindows_[static_cast<size_t>(index - 1)].get();
  return nullptr;
}

void TSSWindow::repaintScreen(int screen, const QRegion& region, bool now) {
  QWidget* widget = screenWidget(screen);
  if (widget == nullptr) return;
  if (!now) {
    region.isEmpty() ? widget->update() : widget->update(region);
  } else if (widget->isVisible()) {
    // A transition worker waits until its frame is on the window.
    if (framePresenter_.present(*widget, show_.frameForScreen(screen), region)) return;
    region.isEmpty() ? widget->repaint() : widget->repaint(region);
  }
}

void TSSWindow::applySlideTimer(bool enabled, int intervalMs) { Timer->apply(enabled, intervalMs); }

void TSSWindow::animationScheduleChanged() {
  if (animationTimer_ != nullptr) animationTimer_->reschedule();
}

void TSSWindow::paintEvent(QPaintEvent* event) {
  if (show_.screenCount() == 0) {
    QWidget::paintEvent(event);
    return;
  }
  const QImage frame = show_.frameForScreen(0);
  if (frame.isNull()) return;
  QPainter painter(this);
  // Only the parts asked for: a transition repaints what it changed.
  for (const QRect& rect : event->region()) painter.drawImage(rect.topLeft(), frame, rect);
}

bool TSSWindow::ReadData(bool bannerOption) {
  std::unique_ptr<package::SettingsStore> store = package::openUserSettingsStore();
  ReadDataEnvironment environment;
  environment.executablePath = executablePath_;
  environment.bannerOption = bannerOption;
  environment.isPresentation = IsPresentation;
  environment.monitorCount = static_cast<int>(QGuiApplication::screens().size());
  environment.store = store.get();
  environment.random = &random_;
  environment.fileExists = [](const QString& path) { return QFileInfo(path).isFile(); };
  if (shell::ReadData(environment, data_)) {
    applicationTitle_ = data_.applicationTitle;
    setWindowTitle(applicationTitle_);
    if (!data_.downloadNote.isEmpty()) platform::DebugLog(QStringLiteral("Downloaded items: ") + data_.downloadNote);
    return true;
  }
  applicationTitle_ = data_.applicationTitle;
  platform::DebugLog(QStringLiteral("ReadData failed: ") + data_.failure);
  if (choice_.hosted) {
    reportDamagedPackageLine(executablePath_, data_.failure);
    terminate(kExitAfterDamagedPackage);
    return false;
  }
  platform::SetCursorVisible(true);
  QMessageBox box(QMessageBox::Critical, applicationTitle_, damagedPackageMessage(), QMessageBox::Ok);
  box.exec();
  terminate(kExitAfterDamagedPackage);
  return false;
}

void TSSWindow::terminate(int exitCode) {
  terminateRequested_ = true;
  exitCode_ = exitCode;
}

}  // namespace shell
