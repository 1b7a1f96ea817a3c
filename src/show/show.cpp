#include "show.h"

#include "background_row.h"
#include "color_ref.h"
#include "command_runner.h"
#include "desktop_wallpaper.h"
#include "extraction.h"
#include "frame_composer.h"
#include "gif_animation.h"
#include "hardware_canvas.h"
#include "picture_decoder.h"
#include "saver_temp_dir.h"
#include "slide_timing.h"
#include "transition_choice.h"
#include "transition_surface.h"
#include "wallpaper_export.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

namespace show {

namespace {

// The worker is waited for at most this long while the show closes.
constexpr int kLongestTransitionWaitMs = 2000;

// A copy of `frame` (RGB32) in a buffer of `maker` when it gives one: the
// window then shows it without copying it again.
QImage copyToFrameBuffer(const QImage& frame, const std::function<QImage(QSize)>& maker) {
  QImage buffer = maker ? maker(frame.size()) : QImage();
  if (buffer.size() != frame.size() || buffer.format() != frame.format() ||
      buffer.bytesPerLine() != frame.bytesPerLine())
    return frame.copy();
  std::memcpy(buffer.bits(), frame.constBits(), static_cast<size_t>(frame.sizeInBytes()));
  return buffer;
}

}  // namespace

Show::Show(package::SaverPackage& package, const package::UserSettings& settings, Environment environment)
    : package_(package),
      settings_(settings),
      view_(environment.view),
      clock_(environment.clock),
      random_(environment.random),
      launcher_(environment.launcher),
      log_(std::move(environment.log)) {}

Show::~Show() {
  // A worker still alive must not present into a show that is gone.
  flags_->TransitionAbort = true;
}

void Show::addComponent(ShowComponent& component) { components_.push_back(&component); }

void Show::say(const QString& line) const {
  if (log_) log_(line);
}

void Show::debugLog(const QString& line) { say(line); }

// --- start-up ------------------------------------------------------------------

void Show::createFirstScreen(QSize size, const QImage& desktop) {
  desktopCopies_.assign(1, desktop);
  surfaces_.createFirstScreen(QRect(QPoint(0, 0), size), desktop, std::make_unique<slideshow::NullHardwareCanvas>(), 0);
}

void Show::addScreen(const QRect& geometry, const QImage& desktop) {
  const int before = surfaces_.screenCount();
  surfaces_.addScreen(geometry, std::make_unique<slideshow::NullHardwareCanvas>(), 0);
  if (surfaces_.screenCount() == before) return;
  desktopCopies_.push_back(desktop);
  // Like the first screen, a further one shows the desktop until its first frame.
  if (desktop.size() == geometry.size()) surfaces_.screen(before).BufferMain = desktop.convertToFormat(QImage::Format_RGB32);
}

QImage Show::desktopAtStart(int screen) const {
  return screen >= 0 && screen < static_cast<int>(desktopCopies_.size()) ? desktopCopies_[static_cast<size_t>(screen)]
                                                                          : QImage();
}

int32_t Show::prepareBackgrounds() {
  package::PackageHeader& header = package_.header;
  QImage backgroundPicture;
  if (header.BackImagePackedSize != 0) {
    if (const auto bytes = package::readBlock(package_, package_.backImageBlock())) {
      if (const auto decoded = slideshow::decodePicture(*bytes, header.BackImageExt, QSize(), 0)) {
        backgroundPicture = decoded->image;
      }
    }
  }
  backgrounds_ = std::make_unique<slideshow::BackgroundBuilder>(slideshow::backgroundSettingsFromHeader(header),
                                                                backgroundPicture);
  const auto desktop = [this](int screen, QSize) { return desktopAtStart(screen); };
  slideshow::SlideLoader::buildBackgrounds(surfaces_, *backgrounds_, random_, desktop);
  surfaces_.bgimg = backgroundPicture;
  const slideshow::BackgroundSettings& effective = backgrounds_->effective();
  header.BackColor = slideshow::colorRefFromColor(QColor::fromRgb(effective.colour1));
  header.BackColor2 = slideshow::colorRefFromColor(QColor::fromRgb(effective.colour2));
  header.GradientStyle = effective.gradientNumber;

  slideshow::CompositionSettings composition;
  composition.stretch = header.DefaultStretch;
  composition.colour1 = backgrounds_->windowColour();
  composition.slideZoomTilt = header.SlideZoomTilt;
  composition.slowMotion = header.SlideZoomPan || header.SlideZoomTilt;
  composition.keepPreviousFrame = header.KeepPreviousFrame;
  loader_ = std::make_unique<slideshow::SlideLoader>(package_, surfaces_, *backgrounds_, composition, random_, clock_,
                                                     log_);
  loader_->overlays().setNewsBandPreparer(
      [this](slideshow::TBitmapOverlay& background, slideshow::TBitmapOverlay& text, QSize frameSize, int index) {
        StaticLayers layers{background, text};
        for (ShowComponent* component : components_) component->prepareStaticLayers(index, frameSize, layers);
      });
  createPictureAnimation();
  return header.BackColor;
}

void Show::createPictureAnimation() {
  const package::PackageHeader& header = package_.header;
  slideshow::PictureAnimation::Settings settings;
  settings.motion = {header.SlideZoomPan, header.SlideZoomTilt};
  settings.KeepPreviousFrame = header.KeepPreviousFrame;
  settings.keyColour = loader_->composer().settings().colour1;
  settings.decodeGifAhead = true;  // a frame step only takes a frame made ready on a worker
  slideshow::PictureAnimation::Hooks hooks;
  hooks.slideIntervalMs = [this] {
    return slideTimer_ ? slideTimer_->intervalMs() : slideshow::kInitialSlideIntervalMs;
  };
  hooks.transitionRunning = [this] { return flags_->TransitionRunning.load(); };
  hooks.transitionAbort = [this] { return flags_->TransitionAbort.load(); };
  hooks.drawStaticOverlays = [this](QImage& frame) {
    if (loader_) loader_->overlays().drawStaticOverlays(frame);
  };
  if (!components_.empty()) {
    hooks.overlayPass = [this](QImage& frame, bool) {
      const int screen = surfaces_.currentScreen();
      QRegion changed = componentsRegion(screen);
      drawComponents(frame, DrawPass{screen, ScreenKind::Current, false, clock_.nowMs() - startedMs_});
      tickRegion_ = changed + componentsRegion(screen);
      passOverOtherScreens(screen);
    };
    hooks.overlaysNextChangeMs = [this](int64_t nowMs) { return componentsNextChangeMs(surfaces_.currentScreen(), nowMs); };
  }
  hooks.repaint = [this](int screen) {
    // A slide whose picture stands still changes only where the components draw.
    const bool still = !components_.empty() && animation_ && !animation_->gif().loaded() &&
                       !animation_->slowMotion().settings().on();
    const QRegion region = std::exchange(tickRegion_, QRegion());
    view_.repaintScreen(screen, still ? region : QRegion(), false);
  };
  hooks.timerWatchdog = [this] {
    if (slideTimer_) slideTimer_->animationTick();
  };
  hooks.timerWatchdogDueMs = [this]() -> std::optional<int64_t> {
    if (!slideTimer_ || !slideTimer_->settings().watchdog || !slideTimer_->timerEnabled()) return std::nullopt;
    return slideTimer_->slideTimerStartMs() + slideTimer_->intervalMs() + slideshow::kWatchdogSlackMs + 1;
  };
  hooks.scheduleChanged = [this] { view_.animationScheduleChanged(); };
  hooks.log = log_;
  animation_ = std::make_unique<slideshow::PictureAnimation>(surfaces_, settings, random_, clock_, std::move(hooks));
}

void Show::startUp(StartUpMoment moment) {
  for (ShowComponent* component : components_) component->startUp(moment);
}

void Show::start(const CourseSettings& course) {
  sequencer_ = std::make_unique<slideshow::Sequencer>(random_, static_cast<int>(package_.items.size()),
                                                      settings_.DisplayOrder, package_.header.IntroItem);
  slideshow::SlideTimer::Settings settings;
  settings.seconds = settings_.Seconds;
  settings.desktopStart = course.desktopStart;
  settings.isPresentation = course.isPresentation;
  settings.watchdog = course.watchdog;
  slideshow::SlideTimerHost& host = *this;
  slideTimer_ = std::make_unique<slideshow::SlideTimer>(*sequencer_, host, clock_, settings);
  desktopStart_ = course.desktopStart;
  startedMs_ = clock_.nowMs();
  if (desktopStart_) ShowNextDirectly = true;
  slideTimer_->startShow();
  for (ShowComponent* component : components_) component->started();
}

void Show::clearDesktopStart() {
  desktopStart_ = false;
  package_.header.DefaultDesktopStart = false;
}

// --- the course of the slides --------------------------------------------------

void Show::TimerTimer() {
  if (!slideTimer_) return;
  say(QStringLiteral("Slide timer fired at %1 ms").arg(clock_.nowMs() - startedMs_));
  slideTimer_->TimerTimer();
}

void Show::StartSlideTimer() {
  if (slideTimer_) slideTimer_->StartSlideTimer();
}

void Show::next() {
  if (slideTimer_) slideTimer_->next();
}

void Show::AddExternalItem(const std::function<void(package::SaverPackage&)>& append) {
  if (closed_ || !append) return;
  // A worker composing the next slide reads the items: it ends first.
  if (loader_) loader_->waitForPreparation();
  const int before = static_cast<int>(package_.items.size());
  append(package_);
  if (sequencer_) sequencer_->setItemCount(static_cast<int>(package_.items.size()));
  if (slideTimer_) slideTimer_->itemsAdded(before);
}

void Show::back() {
  if (slideTimer_) slideTimer_->back();
}

void Show::play() {
  if (slideTimer_) slideTimer_->play();
}

void Show::pause() {
  if (slideTimer_) slideTimer_->pause();
}

void Show::Suspend() {
  if (slideTimer_) slideTimer_->Suspend();
}

void Show::Resume() {
  if (slideTimer_) slideTimer_->Resume();
}

// The times of the trace tell how long each slide really lasted.
void Show::applySlideTimer(bool enabled, int intervalMs) {
  if (enabled) say(QStringLiteral("Slide timer set to %1 ms at %2 ms").arg(intervalMs).arg(clock_.nowMs() - startedMs_));
  view_.applySlideTimer(enabled, intervalMs);
}

void Show::FinishScreenSaver() { view_.finishShow(); }

int Show::itemDuration(int index) const {
  const auto& items = package_.items;
  return index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<size_t>(index)].Duration : -1;
}

bool Show::isFlashItem(int index) const {
  const auto& items = package_.items;
  if (index < 0 || index >= static_cast<int>(items.size())) return false;
  const QByteArray ext = items[static_cast<size_t>(index)].Ext.toUpper();
  return ext.endsWith("SWF") || ext.endsWith("FLA");
}

void Show::LoadImage(int index, bool desktopStart) {
  if (!loader_ || closed_) return;
  if (index >= 0) lastItem_ = index;
  if (index >= 0) {
    stopPictureAnimation();  // before the next item is composed
    // A video still playing (Next pressed while it ran) leaves the screen,
    // or the slide timer would stay off for good.
    closeHeldMovie();
  }
  loading_ = true;
  const auto desktop = [this](int screen, QSize) { return desktopAtStart(screen); };
  const slideshow::SlideLoader::Result result = loader_->LoadImage(index, desktopStart, desktop);
  if (result.skipped && !desktopStart && showMovieItem(index)) {
    ShowNextDirectly = false;
    loading_ = false;
    return;
  }
  loading_ = false;
  prepareSlideAnimation(index, result);
  presentLoadedFrame(index, result);
}

// --- movie items -------------------------------------------------------------------

// A video or Flash item: every screen shows its background (screen 0 with
// the logo) and the first component that plays such items takes it.
bool Show::showMovieItem(int index) {
  if (index < 0 || index >= static_cast<int>(package_.items.size()) || surfaces_.screenCount() == 0) return false;
  package::TSaverItem& record = package_.items[static_cast<size_t>(index)];
  MovieItem item;
  item.index = index;
  item.kind = slideshow::movieKindOf(record.Ext);
  if (item.kind == slideshow::MovieKind::None) return false;
  item.sizeMode = record.SizeMode == -1 ? package_.header.DefaultStretch : record.SizeMode;
  item.duration = record.Duration;
  item.onlyItem = package_.items.size() == 1;
  item.screen = surfaces_.screen(0).BufferMain.size();
  if (item.screen.isEmpty()) item.screen = surfaces_.screen(0).geometry.size();
  for (ShowComponent* component : components_) {
    const MovieTaking taking = component->takeMovieItem(item);
    if (!taking.taken) continue;
    if (taking.durationFromNowOn) record.Duration = *taking.durationFromNowOn;
    movieHolder_ = component;
    movieKind_ = item.kind;
    shownItem_ = -1;  // no picture on screen while the movie plays
    // The player's panel lies over the backgrounds.
    showBackgrounds();
    // A movie has been shown: desktop start is over for this run.
    clearDesktopStart();
    say(QStringLiteral("Item %1 shown as a %2 movie").arg(index).arg(item.kind == slideshow::MovieKind::Video ? "video" : "Flash"));
    return true;
  }
  // No player: like a picture that cannot be decoded, the previous slide stays.
  say(QStringLiteral("Item %1 not shown: no player for it").arg(index));
  return false;
}

void Show::showBackgrounds() {
  for (int i = 0; i < surfaces_.screenCount(); ++i) {
    slideshow::DisplaySurfaces::Screen& screen = surfaces_.screen(i);
    if (screen.backg.isNull()) continue;
    QImage frame = slideshow::fullBackground(screen.backg, screen.geometry.size()).convertToFormat(QImage::Format_RGB32);
    if (frame.constBits() == screen.backg.constBits()) frame.detach();
    if (i == 0 && loader_) {
      // The logo, without the previous item's label.
      loader_->overlays().prepareItem(package::TSaverItem{}, frame.size());
      loader_->overlays().drawStaticOverlays(frame);
    }
    screen.BufferMain = frame;
    screen.lastFrame = frame;
    view_.repaintScreen(i, QRegion(), false);
  }
  surfaces_.setCurrentScreen(0);
}

// F2: the shown picture becomes the desktop's wallpaper; the show goes on.
void Show::SetCurrentImageAsWallpaper() {
  // The picture on screen: an item that could not be shown left the one before.
  const int item = shownItem_;
  if (item < 0 || item >= static_cast<int>(package_.items.size())) return;
  if (slideshow::SlideLoader::isMovieItem(package_.items[static_cast<size_t>(item)].Ext)) return;
  writeNotice(QStringLiteral("Setting this picture as wallpaper"), QPoint(100, 200));
  platform::ProcessCommandRunner runner;
  slideshow::WallpaperExport exporter(
      package_,
      {platform::GetSaverTempDir(), platform::wallpaperFilePath(package_.text(package::kSaverNameText))}, runner,
      [this](const QString& line) { say(line); });
  if (exporter.exportItem(item, settings_.Stretch)) say(QStringLiteral("Wallpaper set from item %1").arg(item));
}

void Show::closeHeldMovie() {
  ShowComponent* holder = std::exchange(movieHolder_, nullptr);
  movieKind_ = slideshow::MovieKind::None;
  if (holder) holder->closeMovieItem();
}

bool Show::videoPlaying() const { return movieHolder_ && movieKind_ == slideshow::MovieKind::Video; }

bool Show::flashItemShown() const { return movieHolder_ && movieKind_ == slideshow::MovieKind::Flash; }

void Show::closeFlashItem() {
  closeHeldMovie();
  for (int i = 0; i < surfaces_.screenCount(); ++i) view_.repaintScreen(i, QRegion(), false);
}

void Show::movieItemEnded() {
  if (closed_ || !slideTimer_) return;
  if (loading_) {
    // Reported while the item was being taken: the slide timer is settled
    // after LoadImage, so the end is handled once that is done.
    QMetaObject::invokeMethod(&receiver_, [this] { movieItemEnded(); }, Qt::QueuedConnection);
    return;
  }
  if (!movieHolder_) return;
  // The video's player has closed it; a Flash movie stays until the timer's
  // tick closes it.
  if (movieKind_ == slideshow::MovieKind::Video) {
    movieHolder_ = nullptr;
    movieKind_ = slideshow::MovieKind::None;
  }
  slideTimer_->startImmediately();
  for (int i = 0; i < surfaces_.screenCount(); ++i) view_.repaintScreen(i, QRegion(), false);
}

// The slide LoadImage just composed: its picture rectangle, and for an
// animated GIF item the GIF reader starting on frame 0.
void Show::prepareSlideAnimation(int index, const slideshow::SlideLoader::Result& result) {
  if (!animation_ || !result.composed || result.desktop || !loader_) return;
  const slideshow::ComposedFrame& frame = loader_->lastComposed();
  animation_->setPictureRect(frame.pictureRect);
  if (!frame.animated) {
    animation_->prepareStillPicture(loader_->takeMotionPicture());
    return;
  }
  animation_->LoadGif(frame.animationBytes, slideshow::GifAnimation::itemTreatment(package_, index));
}

// The end of LoadImage: the first frame is shown directly, every later one
// through a transition.
void Show::presentLoadedFrame(int index, const slideshow::SlideLoader::Result& result) {
  if (result.composed) {
    if (!result.desktop) {
      shownItem_ = index;
      // The desktop as it looked at the start has been replaced: its copies go.
      desktopCopies_.clear();
      say(QStringLiteral("Item %1 shown on screen %2").arg(index).arg(result.screen));
      for (ShowComponent* component : components_) component->itemShown(index, result.screen);
    }
    if (ShowNextDirectly) {
      // Every screen shows the first frame at once, not only the one it was
      // composed for.
      for (int i = 0; i < surfaces_.screenCount(); ++i) {
        if (!result.desktop && i != result.screen) surfaces_.takeFirstFrame(i, result.screen);
        surfaces_.screen(i).lastFrame = surfaces_.screen(i).BufferMain;
        view_.repaintScreen(i, QRegion(), false);
      }
      startPictureAnimation();
    } else {
      StartTransition(result.screen);
    }
  }
  ShowNextDirectly = false;
}

// The next slide is composed on a worker while this one is shown, so that
// the timer's moment only takes the prepared frame. A transition has the
// machine to itself: the preparation waits for its end.
void Show::nextItemChosen(int index) {
  itemToPrepare_ = index;
  if (!flags_->TransitionRunning) prepareNextItem();
}

void Show::prepareNextItem() {
  const int index = std::exchange(itemToPrepare_, -1);
  if (!loader_ || closed_ || index < 0 || !sequencer_ || sequencer_->itemCount() < 2) return;
  loader_->prepare(index);
}

void Show::startPictureAnimation() {
  if (animation_) animation_->AnimateGif();
}

void Show::stopPictureAnimation() {
  if (animation_) animation_->StopGif();
}

// --- transitions -------------------------------------------------------------------

// The new frame comes in through a transition drawn by the worker. The
// screen's last frame is the old frame and, while the worker runs, the
// window shows the frames it presents there.
void Show::StartTransition(int screen) {
  slideshow::DisplaySurfaces::Screen& target = surfaces_.screen(screen);
  const package::TSaverItem* item = lastItem_ >= 0 && lastItem_ < static_cast<int>(package_.items.size())
                                        ? &package_.items[static_cast<size_t>(lastItem_)]
                                        : nullptr;
  const bool userSetEmptied = sequencer_ && sequencer_->effectSetEmptied();
  const TransitionChoice choice = chooseTransition(settings_, userSetEmptied, item, random_);

  // A hard cut shows the new frame at once: it needs no old frame, and no
  // view of it with the components.
  const bool cut = choice.effect == 0;
  const QSize size = target.BufferMain.size();
  if (!cut && (target.lastFrame.size() != size || target.lastFrame.format() != QImage::Format_RGB32)) {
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
  request.seed = random_.nextU32();
  request.clock = &clock_;
  request.refreshIntervalMs = refreshIntervalMs_;
  request.receiver = &receiver_;
  request.present = [this, screen](const QImage& workFrame, const std::vector<trans::EdgeRect>& changed) {
    presentTransitionFrame(screen, workFrame, changed);
  };
  request.frameBuffer = view_.frameBufferMaker();
  request.completion = [this, screen] { transitionEnded(screen); };
  transitionScreen_ = screen;
  presentedTransitionFrames_ = 0;
  // The components draw over a copy of the presented frame, so the last
  // frame the next transition starts from never holds them. Only a screen
  // that components draw on needs that copy; elsewhere the window paints the
  // worker's frames as they come.
  bool drawnOn = false;
  for (const ShowComponent* component : components_) drawnOn = drawnOn || component->drawsOn(screen);
  transitionView_ = drawnOn && !cut ? copyToFrameBuffer(target.lastFrame, request.frameBuffer) : QImage();
  transitionViewDrawn_ = QRegion();
  if (!transitionView_.isNull()) {
    // Until the first frame comes the old frame shows, with the components.
    drawComponents(transitionView_, DrawPass{screen, ScreenKind::Current, true, clock_.nowMs() - startedMs_});
    transitionViewDrawn_ = componentsRegion(screen);
  }
  transitionStartMs_ = clock_.nowMs();
  // The hard cut needs no worker: its single frame is shown here and now.
  if (cut || !launcher_.start(std::move(request), flags_)) {
    // No worker: a hard cut, and the show goes on as after a transition.
    transitionScreen_ = -1;
    transitionView_ = QImage();
    target.lastFrame = target.BufferMain.convertToFormat(QImage::Format_RGB32);
    view_.repaintScreen(screen, QRegion(), false);
    for (ShowComponent* component : components_) component->transitionFinished(screen);
    if (slideTimer_) slideTimer_->RestartTimer();
  }
}

// Runs on the user-interface thread while the worker waits. Without
// components the window paints the changed parts straight from the worker's
// frame: the one copy towards the screen. With them, the changed parts go
// into the screen's last frame and the components draw over a copy of it.
void Show::presentTransitionFrame(int screen, const QImage& workFrame, const std::vector<trans::EdgeRect>& changed) {
  if (screen != transitionScreen_ || screen >= surfaces_.screenCount()) return;
  QRegion region;
  for (const trans::EdgeRect& rect : changed) region += QRect(rect.left, rect.top, rect.width(), rect.height());
  ++presentedTransitionFrames_;
  if (transitionView_.isNull()) {
    presentedWorkFrame_ = &workFrame;
    if (!region.isEmpty()) view_.repaintScreen(screen, region, true);
    presentedWorkFrame_ = nullptr;
    passOverOtherScreens(screen);  // a clock on another monitor keeps going
    return;
  }
  QImage& shown = surfaces_.screen(screen).lastFrame;
  for (const trans::EdgeRect& rect : changed) trans::copyPart(workFrame, rect, shown, rect);
  if (transitionView_.size() == shown.size()) {
    // Where the components drew last time shows the transition again.
    const QRegion restore = region + transitionViewDrawn_;
    for (const QRect& rect : restore) {
      const QRect part = rect.intersected(shown.rect());
      trans::copyPart(shown, trans::EdgeRect{part.left(), part.top(), part.right() + 1, part.bottom() + 1},
                      transitionView_, trans::EdgeRect{part.left(), part.top(), part.right() + 1, part.bottom() + 1});
    }
    drawComponents(transitionView_, DrawPass{screen, ScreenKind::Current, true, clock_.nowMs() - startedMs_});
    const QRegion drawn = componentsRegion(screen);
    region = restore + drawn;
    transitionViewDrawn_ = drawn;
    passOverOtherScreens(screen);
  }
  if (!region.isEmpty()) view_.repaintScreen(screen, region, true);
}

QRegion Show::componentsRegion(int screen) const {
  QRegion region;
  for (const ShowComponent* component : components_) region += component->drawnRegion(screen);
  return region;
}

std::optional<int64_t> Show::componentsNextChangeMs(int screen, int64_t nowMs) const {
  std::optional<int64_t> next;
  for (const ShowComponent* component : components_) {
    const std::optional<int64_t> change = component->nextChangeMs(screen, nowMs);
    if (change) next = next ? std::min(*next, *change) : *change;
  }
  return next;
}

// The components of the screens that are not being drawn keep running: a
// screen whose components change gets its last frame back with them over it.
void Show::passOverOtherScreens(int current) {
  const int64_t now = clock_.nowMs();
  for (int i = 0; i < surfaces_.screenCount(); ++i) {
    if (i == current || i == transitionScreen_) continue;
    bool draws = false;
    for (const ShowComponent* component : components_) draws = draws || component->drawsOn(i);
    if (!draws) continue;
    const std::optional<int64_t> change = componentsNextChangeMs(i, now);
    if (!change || *change > now) continue;
    slideshow::DisplaySurfaces::Screen& screen = surfaces_.screen(i);
    if (screen.lastFrame.isNull()) continue;
    const QRegion before = componentsRegion(i);
    screen.BufferMain = screen.lastFrame.copy();
    drawComponents(screen.BufferMain, DrawPass{i, ScreenKind::Other, true, now - startedMs_});
    view_.repaintScreen(i, before + componentsRegion(i), false);
  }
}

// The completion handler: the worker has ended and freed its bitmaps.
void Show::transitionEnded(int screen) {
  if (transitionScreen_ >= 0) {
    const int64_t elapsed = std::max<int64_t>(1, clock_.nowMs() - transitionStartMs_);
    say(QStringLiteral("Transition presented %1 frames in %2 ms (%3 frames per second)")
            .arg(presentedTransitionFrames_)
            .arg(elapsed)
            .arg(presentedTransitionFrames_ * 1000.0 / double(elapsed), 0, 'f', 1));
  }
  transitionScreen_ = -1;
  transitionView_ = QImage();
  // The worker's last frame was the new one whole (unless the show ends):
  // the screen's last frame is that picture.
  if (!flags_->SkipFinalFrame && screen < surfaces_.screenCount()) {
    slideshow::DisplaySurfaces::Screen& target = surfaces_.screen(screen);
    target.lastFrame = target.BufferMain.convertToFormat(QImage::Format_RGB32);
  }
  // A worker that ends while the show closes brings nothing more.
  if (closed_) return;
  for (ShowComponent* component : components_) component->transitionFinished(screen);
  prepareNextItem();
  if (slideTimer_) slideTimer_->RestartTimer();
}

void Show::drawComponents(QImage& frame, const DrawPass& pass) {
  for (ShowComponent* component : components_) component->drawPass(frame, pass);
}

// --- painting --------------------------------------------------------------------

QImage Show::frameForScreen(int index) {
  if (index < 0 || index >= surfaces_.screenCount()) return QImage();
  const slideshow::DisplaySurfaces::Screen& screen = surfaces_.screen(index);
  if (index == transitionScreen_) {
    if (presentedWorkFrame_ != nullptr) return *presentedWorkFrame_;
    return transitionView_.isNull() ? screen.lastFrame : transitionView_;
  }
  if (index == 0) return paintState_.frameToPaint(screen.BufferMain, screen.lastFrame, nullptr);
  return screen.BufferMain;
}

void Show::writeNotice(const QString& text, QPoint topLeft) {
  if (surfaces_.screenCount() == 0) return;
  QImage& buffer = surfaces_.screen(0).BufferMain;
  if (buffer.isNull()) return;
  {
    // Dark text on an opaque light box, as text is written on a fresh canvas.
    QPainter painter(&buffer);
    const QRect textRect(topLeft, painter.fontMetrics().size(Qt::TextSingleLine, text));
    painter.fillRect(textRect, Qt::white);
    painter.setPen(Qt::black);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
  }
  view_.repaintScreen(0, QRegion(), true);
}

// --- the end ---------------------------------------------------------------------

void Show::close() {
  closed_ = true;
  if (loader_) loader_->discardPreparation();
}

// The worker still presents frames while it runs: it is asked to end and
// waited for a bounded time, its frames shown meanwhile (it waits for this
// thread inside each presentation), before anything is freed.
void Show::waitForTransition(int longestMs) {
  launcher_.waitForWorker(*flags_, longestMs > 0 ? longestMs : kLongestTransitionWaitMs);
  transitionScreen_ = -1;
}

void Show::stopping() {
  for (ShowComponent* component : components_) component->stopping();
}

void Show::closeStep(CloseMoment moment) {
  // FreeOverlays may throw: the closing logs it and goes on.
  for (ShowComponent* component : components_) component->closeStep(moment);
}

void Show::releaseSurfaces(const Log& log) {
  paintState_.useBuffer();
  surfaces_.release(log);
}

// The picture animation stays: the window's animation timer refers to it.
void Show::releaseItems() { loader_.reset(); }

void Show::finalizeCanvases() {
  for (int i = 0; i < surfaces_.screenCount(); ++i) {
    try {
      slideshow::TDXRecord& record = surfaces_.screen(i).hardware;
      if (record.Initialized && record.canvas) record.canvas->finalize();
      record.canvas.reset();
    } catch (const std::exception&) {
      say(QStringLiteral("Failure to uninitialize DX on screen #") + QString::number(i));
    }
  }
}

}  // namespace show
