#include "tss_window.h"

#include "color_ref.h"
#include "config_box.h"
#include "cursor_visibility.h"
#include "damaged_package.h"
#include "debug_log.h"
#include "desktop_grab.h"
#include "extraction.h"
#include "hardware_canvas.h"
#include "hot_keys.h"
#include "os_version.h"
#include "password_check.h"
#include "saver_temp_dir.h"
#include "picture_decoder.h"
#include "screen_window.h"
#include "picture_widget.h"
#include "preview_embedding.h"
#include "settings_store.h"
#include "qsettings_store.h"
#include "show_pictures.h"
#include "slide_timing.h"
#include "system_clock.h"
#include "user_settings.h"
#include "trans_thread.h"
#include "transition_choice.h"
#include "transition_surface.h"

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

#include <algorithm>
#include <exception>

namespace shell {
namespace {

constexpr int kExitAfterDamagedPackage = 1;

void trace(const QString& line) { platform::DebugLog(line); }

}  // namespace

TSSWindow::TSSWindow(const RunModeChoice& choice, const QString& executablePath,
                     platform::CursorSwitch& cursorSwitch, QWidget* parent)
    : QWidget(parent),
      choice_(choice),
      executablePath_(executablePath),
      cursorSwitch_(cursorSwitch),
      picture_(new PictureWidget(this)),
      applicationTitle_(defaultApplicationTitle()),
      Timer(new QTimer(this)),
      finisher_(flags_, finisherHooks()),
      closeSteps_(closeHooks()) {
  Timer->setObjectName(QStringLiteral("Timer"));
  Timer->setInterval(slideshow::kInitialSlideIntervalMs);
  connect(Timer, &QTimer::timeout, this, &TSSWindow::TimerTimer);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(picture_);
  picture_->hide();
  setWindowTitle(applicationTitle_);
  setFocusPolicy(Qt::StrongFocus);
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
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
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
            .arg(surfaces_.screenCount()));
  return true;
}

// One step of the start-up; false ends it. Steps whose subsystems come later
// (Flash, overlays, music, feeds, hot keys) have their place here already.
bool TSSWindow::runStartUpStep(StartUpStep step) {
  switch (step) {
    case StartUpStep::SetShowNextDirectly:
      ShowNextDirectly = true;
      return true;
    case StartUpStep::CreateFirstScreen: {
      // Until the first frame is painted the saver shows the desktop as it was.
      QRect primary(0, 0, 640, 480);
      if (QScreen* screen = QGuiApplication::primaryScreen()) primary = screen->geometry();
      desktopCopies_.push_back(copyDesktop(primary));
      setGeometry(primary);
      return true;
    }
    case StartUpStep::CopyDesktop:
      surfaces_.createFirstScreen(QRect(QPoint(0, 0), geometry().size()), desktopCopies_.front(),
                                  std::make_unique<slideshow::NullHardwareCanvas>(), 0);
      return true;
    case StartUpStep::SeedRandom:
      random_.seed(static_cast<uint32_t>(platform::systemClock().nowMs()));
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
      desktopStart_ = data_.package.header.DefaultDesktopStart;
      return true;
    case StartUpStep::PrepareFlash:
      return true;  // the Flash player comes with the movie items
    case StartUpStep::InstallExitHook:
      // The window appears; exit detection takes its reference point now.
      picture_->hide();
      setAttribute(Qt::WA_OpaquePaintEvent);
      showFullScreen();
      raise();
      activateWindow();
      setFocus();
      createPresentationControls();
      return true;
    case StartUpStep::CreateFurtherScreens:
      createFurtherScreens();
      prepareBackgrounds();  // every screen's background, now that all screens exist
      return true;
    case StartUpStep::CreateOverlays:
    case StartUpStep::ClearLastFrames:
    case StartUpStep::StartMusic:
      return true;  // overlays and music come with their subsystems
    case StartUpStep::ShowFirstItem:
      // The first item and the first slide timer (the next step) are one
      // piece of the show's course.
      createShowCourse();
      if (desktopStart_) ShowNextDirectly = true;
      slideTimer_->startShow();
      return true;
    case StartUpStep::StartSlideTimer:
      return true;  // started with the first item
    case StartUpStep::ClearDesktopStart:
      desktopStart_ = false;
      data_.package.header.DefaultDesktopStart = false;
      return true;
    case StartUpStep::StartUpdateFeed:
    case StartUpStep::StartNewsReader:
      return true;  // the feeds come with their subsystem
    case StartUpStep::RegisterHotKeys:
      platform::RegisterSaverHotKeys(winId());
      return true;
  }
  return true;
}

void TSSWindow::createFurtherScreens() {
  const QList<QScreen*> screens = QGuiApplication::screens();
  for (int i = 1; i < data_.screenCount && i < static_cast<int>(screens.size()); ++i) {
    const QRect geometry = screens[i]->geometry();
    desktopCopies_.push_back(copyDesktop(geometry));
    const int index = surfaces_.screenCount();
    auto window = std::make_unique<ScreenWindow>(geometry, [this, index] { return frameForScreen(index); });
    window->show();
    surfaces_.addScreen(geometry, std::make_unique<slideshow::NullHardwareCanvas>(), 0);
    screenWindows_.push_back(std::move(window));
  }
}

QImage TSSWindow::desktopAtStart(int screen, QSize) const {
  return screen >= 0 && screen < static_cast<int>(desktopCopies_.size()) ? desktopCopies_[static_cast<size_t>(screen)]
                                                                          : QImage();
}

// The backgrounds of every screen, with the package's background picture;
// the random colours drawn there become the effective ones.
void TSSWindow::prepareBackgrounds() {
  package::PackageHeader& header = data_.package.header;
  QImage backgroundPicture;
  if (header.BackImagePackedSize != 0) {
    if (const auto bytes = package::readBlock(data_.package, data_.package.backImageBlock())) {
      if (const auto decoded = slideshow::decodePicture(*bytes, header.BackImageExt, QSize(), 0)) {
        backgroundPicture = decoded->image;
      }
    }
  }
  backgrounds_ = std::make_unique<slideshow::BackgroundBuilder>(slideshow::backgroundSettingsFromHeader(header),
                                                                backgroundPicture);
  const auto desktop = [this](int screen, QSize size) { return desktopAtStart(screen, size); };
  slideshow::SlideLoader::buildBackgrounds(surfaces_, *backgrounds_, random_, desktop);
  surfaces_.bgimg = backgroundPicture;
  const slideshow::BackgroundSettings& effective = backgrounds_->effective();
  header.BackColor = slideshow::colorRefFromColor(QColor::fromRgb(effective.colour1));
  header.BackColor2 = slideshow::colorRefFromColor(QColor::fromRgb(effective.colour2));
  header.GradientStyle = effective.gradientNumber;
  data_.windowColor = header.BackColor;

  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, slideshow::colorFromColorRef(data_.windowColor));
  setPalette(palette);

  slideshow::CompositionSettings composition;
  composition.stretch = header.DefaultStretch;
  composition.colour1 = backgrounds_->windowColour();
  composition.slideZoomTilt = header.SlideZoomTilt;
  loader_ = std::make_unique<slideshow::SlideLoader>(data_.package, surfaces_, *backgrounds_, composition, random_,
                                                     platform::systemClock(),
                                                     [](const QString& line) { platform::DebugLog(line); });
  createPictureAnimation();
}

// The end of LoadImage: the first frame is shown directly, every later one
// through a transition.
void TSSWindow::presentLoadedFrame(const slideshow::SlideLoader::Result& result) {
  if (result.composed) {
    if (ShowNextDirectly) {
      for (int i = 0; i < surfaces_.screenCount(); ++i) {
        if (result.desktop || i == result.screen) {
          surfaces_.screen(i).lastFrame = surfaces_.screen(i).BufferMain;
          repaintScreen(i);
        }
      }
      startPictureAnimation();
    } else {
      StartTransition(result.screen);
    }
  }
  ShowNextDirectly = false;
}

// The other branch of LoadImage: the new frame comes in through a transition
// drawn by the worker. The screen's last frame is the old frame and, while
// the worker runs, the window shows the frames it presents.
void TSSWindow::StartTransition(int screen) {
  slideshow::DisplaySurfaces::Screen& target = surfaces_.screen(screen);
  const package::TSaverItem* item = lastItem_ >= 0 && lastItem_ < static_cast<int>(data_.package.items.size())
                                        ? &data_.package.items[static_cast<size_t>(lastItem_)]
                                        : nullptr;
  const bool userSetEmptied = sequencer_ && sequencer_->effectSetEmptied();
  const TransitionChoice choice = chooseTransition(data_.settings, userSetEmptied, item, random_);

  const QSize size = target.BufferMain.size();
  if (target.lastFrame.size() != size || target.lastFrame.format() != QImage::Format_RGB32) {
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(Qt::black);
    QPainter painter(&frame);
    painter.drawImage(0, 0, target.lastFrame);
    painter.end();
    target.lastFrame = frame;
  }
  trans::TransitionRequest request;
  request.newFrame = target.BufferMain;
  request.oldFrame = target.lastFrame;
  request.effect = choice.effect;
  request.durationMs = choice.durationMs;
  request.receiver = this;
  request.present = [this, screen](const QImage& workFrame, const std::vector<trans::EdgeRect>& changed) {
    presentTransitionFrame(screen, workFrame, changed);
  };
  request.completion = [this] { transitionEnded(); };
  transitionScreen_ = screen;
  presentedTransitionFrames_ = 0;
  transitionStartMs_ = platform::systemClock().nowMs();
  // The hard cut needs no worker: its single frame is shown here and now.
  if (choice.effect == 0 || !trans::StartTransition(std::move(request), flags_)) {
    // No worker: a hard cut, and the show goes on as after a transition.
    transitionScreen_ = -1;
    target.lastFrame = target.BufferMain.convertToFormat(QImage::Format_RGB32);
    repaintScreen(screen);
    RestartTimer();
  }
}

// Runs on the user-interface thread while the worker waits: the changed
// parts go into the screen's last frame, which the window shows at once.
void TSSWindow::presentTransitionFrame(int screen, const QImage& workFrame,
                                       const std::vector<trans::EdgeRect>& changed) {
  if (screen != transitionScreen_ || screen >= surfaces_.screenCount()) return;
  QImage& shown = surfaces_.screen(screen).lastFrame;
  QRegion region;
  for (const trans::EdgeRect& rect : changed) {
    trans::copyPart(workFrame, rect, shown, rect);
    region += QRect(rect.left, rect.top, rect.width(), rect.height());
  }
  ++presentedTransitionFrames_;
  if (QWidget* widget = screenWidget(screen); widget != nullptr && !region.isEmpty() && widget->isVisible()) {
    widget->repaint(region);
  }
}

// The completion handler: the worker has ended and freed its bitmaps.
void TSSWindow::transitionEnded() {
  if (transitionScreen_ >= 0 && !qEnvironmentVariableIsEmpty(platform::kDebugLogVariable)) {
    const int64_t elapsed = std::max<int64_t>(1, platform::systemClock().nowMs() - transitionStartMs_);
    trace(QStringLiteral("Transition presented %1 frames in %2 ms (%3 frames per second)")
              .arg(presentedTransitionFrames_)
              .arg(elapsed)
              .arg(presentedTransitionFrames_ * 1000.0 / double(elapsed), 0, 'f', 1));
  }
  transitionScreen_ = -1;
  // A worker that ends while the window closes brings nothing more.
  if (closeSteps_.done()) return;
  RestartTimer();
}

QWidget* TSSWindow::screenWidget(int index) {
  if (index == 0) return this;
  if (index - 1 < static_cast<int>(screenWindows_.size())) return screenWindows_[static_cast<size_t>(index - 1)].get();
  return nullptr;
}

void TSSWindow::repaintScreen(int index) {
  if (QWidget* widget = screenWidget(index)) widget->update();
}

QImage TSSWindow::frameForScreen(int index) {
  if (index < 0 || index >= surfaces_.screenCount()) return QImage();
  const slideshow::DisplaySurfaces::Screen& screen = surfaces_.screen(index);
  if (index == transitionScreen_) return screen.lastFrame;
  if (index == 0) return paintState_.frameToPaint(screen.BufferMain, screen.lastFrame, nullptr);
  return screen.BufferMain;
}

void TSSWindow::paintEvent(QPaintEvent* event) {
  if (surfaces_.screenCount() == 0) {
    QWidget::paintEvent(event);
    return;
  }
  const QImage frame = frameForScreen(0);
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
