#include "slide_loader.h"

#include "movie_kind.h"

namespace slideshow {

SlideLoader::SlideLoader(const package::SaverPackage& package, DisplaySurfaces& surfaces,
                         BackgroundBuilder& backgrounds, CompositionSettings settings, platform::Random& random,
                         const platform::Clock& clock, Log log)
    : package_(package),
      surfaces_(surfaces),
      backgrounds_(backgrounds),
      composer_(package, settings),
      random_(random),
      clock_(clock),
      log_(std::move(log)) {
  // The logo must be loaded before its bitmap is copied to the surfaces.
  overlays_.loadLogo(package);
  surfaces_.logo = overlays_.logo().Bitmap;
  overlays_.attachTo(composer_, package);
}

bool SlideLoader::isMovieItem(const QByteArray& ext) {
  return movieKindOf(ext) != MovieKind::None;
}

// Logs the time since the previous mark, so each step is charged with what ran after the last one;
// LoadImage resets lastMark_ at its start.
void SlideLoader::mark(const char* text) {
  const int64_t now = clock_.nowMs();
  if (log_) log_(QString::fromLatin1(text) + QString::number(now - lastMark_));
  lastMark_ = now;
}

void SlideLoader::buildBackgrounds(DisplaySurfaces& surfaces, BackgroundBuilder& backgrounds,
                                   platform::Random& random, const DesktopCopy& desktop) {
  std::vector<QSize> sizes;
  for (int i = 0; i < surfaces.screenCount(); ++i) sizes.push_back(surfaces.screen(i).geometry.size());
  std::vector<QImage> built = backgrounds.build(sizes, random, desktop);
  // build() may return fewer images than there are screens; a screen without one keeps its backg.
  for (int i = 0; i < surfaces.screenCount() && i < static_cast<int>(built.size()); ++i) {
    surfaces.screen(i).backg = std::move(built[static_cast<size_t>(i)]);
  }
}

SlideLoader::Result SlideLoader::LoadImage(int index, bool desktopStart, const DesktopCopy& desktop) {
  Result result;
  lastMark_ = clock_.nowMs();
  if (backgrounds_.effective().rebuildEachItem && !backgrounds_.effective().fromDesktop) {
    mark("Time taken before background: ");
    std::vector<QImage> backgrounds;
    for (int i = 0; i < surfaces_.screenCount(); ++i) backgrounds.push_back(surfaces_.screen(i).backg);
    backgrounds_.renew(backgrounds, random_);
    for (int i = 0; i < surfaces_.screenCount(); ++i) {
      surfaces_.screen(i).backg = std::move(backgrounds[static_cast<size_t>(i)]);
    }
    mark("Time taken after background: ");
  }

  // Each frame starts from its screen's background; the composer copies it
  // when it lays the picture down.
  mark("Time taken to copy background canvas: ");

  if (desktopStart) {
    for (int i = 0; i < surfaces_.screenCount(); ++i) {
      DisplaySurfaces::Screen& screen = surfaces_.screen(i);
      const QImage copy = desktop ? desktop(i, screen.geometry.size()) : QImage();
      if (!copy.isNull()) screen.BufferMain = copy.convertToFormat(QImage::Format_RGB32);
    }
    result.desktop = true;
    result.composed = true;
    if (index < 0) return result;
    // The desktop is the frame: the item's bytes are not needed.
    mark("Time taken to draw to BufferMain: ");
    mark("Time taken to end LoadImage: ");
    return result;
  }
  if (index < 0 || index >= static_cast<int>(package_.items.size())) {
    result.skipped = true;
    return result;
  }
  if (isMovieItem(package_.items[static_cast<size_t>(index)].Ext)) {
    result.skipped = true;  // played by its own player, in a panel over the background
    mark("Time taken to end LoadImage: ");
    return result;
  }

  const int screenIndex = surfaces_.peekNextScreen();
  const SlideJob wanted = jobFor(index, screenIndex);
  std::optional<PreparedSlide> slide = preparation_.take(wanted);
  if (!slide) {
    SlideJob job = wanted;
    job.seed = random_.nextU32();
    slide = composeSlide(job, false);
  }
  // The steps are traced as they took, wherever they ran.
  for (const auto& [text, ms] : slide->marks) {
    if (log_) log_(QString::fromLatin1(text) + QString::number(ms));
  }
  lastMark_ = clock_.nowMs();
  if (slide->read) surfaces_.takeNextScreen();
  if (!slide->frame) {
    if (log_) log_(QStringLiteral("Item %1 not shown: %2").arg(index).arg(slide->error));
    return result;
  }
  DisplaySurfaces::Screen& screen = surfaces_.screen(screenIndex);
  surfaces_.gifbackg = screen.backg;
  ComposedFrame& frame = *slide->frame;
  composer_.drawOverlays(frame, index);
  mark("Time taken to draw overlays: ");
  surfaces_.pictureDecoded = true;
  surfaces_.ImageFrame = std::move(frame.imageFrame);
  surfaces_.stillAsComposed = surfaces_.ImageFrame.isNull() && !frame.animated && !frame.placedRect.isEmpty();
  screen.BufferMain = std::move(frame.screencopy);
  // Its pictures live on in the surfaces only: the slow motion may replace
  // ImageFrame by its own copy and free the pixels.
  lastComposed_ = std::move(frame);
  mark("Time taken to draw to BufferMain: ");
  mark("Time taken to end LoadImage: ");
  result.composed = true;
  result.screen = screenIndex;
  return result;
}

SlideJob SlideLoader::jobFor(int index, int screen) {
  SlideJob job;
  job.index = index;
  job.screen = screen;
  job.screenSize = surfaces_.screen(screen).geometry.size();
  // QImage shares its pixels, so the job keeps this background intact even if the screen gets
  // another one, and its cacheKey() tells later whether it is still the same.
  job.background = surfaces_.screen(screen).backg;
  job.itemCount = static_cast<int>(package_.items.size());
  return job;
}

void SlideLoader::prepare(int index) {
  preparation_.discard();
  if (index < 0 || index >= static_cast<int>(package_.items.size()) || surfaces_.screenCount() == 0) return;
  if (isMovieItem(package_.items[static_cast<size_t>(index)].Ext)) return;
  // A background renewed per item is drawn when the item is shown.
  if (backgrounds_.effective().rebuildEachItem && !backgrounds_.effective().fromDesktop) return;
  SlideJob job = jobFor(index, surfaces_.peekNextScreen());
  job.seed = random_.nextU32();
  preparation_.start(std::move(job), [this](const SlideJob& prepared) { return composeSlide(prepared, true); });
}

PreparedSlide SlideLoader::composeSlide(const SlideJob& job, bool ahead) const {
  PreparedSlide slide;
  slide.job = job;
  int64_t last = clock_.nowMs();
  const auto mark = [&](const char* text) {
    const int64_t now = clock_.nowMs();
    slide.marks.emplace_back(text, now - last);
    last = now;
  };
  mark("Time taken before readbufftofile: ");
  const std::optional<QByteArray> bytes = FrameComposer::itemBytes(package_, job.index, &slide.error);
  if (!bytes) return slide;
  slide.read = true;
  mark("Time taken to readbufftofile: ");
  mark("Time taken to set gifbg: ");
  platform::Random random(job.seed);
  ComposeOptions options;
  options.withOverlays = false;
  // The decoded picture is not needed once it is scaled into place: its
  // memory goes back before the screen is drawn. A slide composed ahead has
  // its picture padded for the slow motion then, not at the slide change.
  options.keepPicture = false;
  options.padForSlowMotion = ahead && composer_.settings().slowMotion;
  options.keepImageFrame = composer_.settings().slowMotion || composer_.settings().keepPreviousFrame;
  slide.frame =
      composer_.compose(job.index, *bytes, job.screenSize, job.background, random, &slide.error, mark, options);
  if (slide.frame) slide.frame->picture = QImage();
  return slide;
}

}  // namespace slideshow
