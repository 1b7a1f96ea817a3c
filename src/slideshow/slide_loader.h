#pragma once

#include "background_builder.h"
#include "clock.h"
#include "display_surfaces.h"
#include "frame_composer.h"
#include "overlay_layers.h"
#include "random.h"
#include "slide_preparation.h"
#include "saver_package.h"

#include <QImage>
#include <QString>

#include <functional>
#include <utility>

namespace slideshow {

// LoadImage: turns one item into the next frame of one screen. It renews the
// backgrounds when the package asks for it, composes the item on the screen
// whose turn it is and stores the result in that screen's buffer; showing it
// (at once, or through a transition) is the caller's. Each step is timed on
// the injected clock and traced.
class SlideLoader {
 public:
  using Log = std::function<void(const QString&)>;
  // The desktop as it looked when the saver started, per screen.
  using DesktopCopy = std::function<QImage(int screen, QSize size)>;

  struct Result {
    bool composed = false;  // a new frame waits in `screen`'s buffer
    int screen = 0;
    bool desktop = false;   // the frame is the desktop copy (desktop start)
    bool skipped = false;   // a Flash or video item, or no item: nothing to show here
  };

  SlideLoader(const package::SaverPackage& package, DisplaySurfaces& surfaces, BackgroundBuilder& backgrounds,
              CompositionSettings settings, platform::Random& random, const platform::Clock& clock, Log log);

  FrameComposer& composer() { return composer_; }
  const ComposedFrame& lastComposed() const { return lastComposed_; }
  // The slow motion's picture of the slide just shown, when it was padded
  // where the slide was composed ahead (null otherwise).
  BilinearAffine::PaddedPicture takeMotionPicture() { return std::exchange(lastComposed_.motionPicture, {}); }
  // The logo and the shown item's label; every composed frame carries them,
  // and each redraw of the shown slide blends them again.
  OverlayLayers& overlays() { return overlays_; }

  // `index` −1 means no item. With `desktopStart` the frame is the desktop
  // copy and no picture is composed. An item prepared for the same screen,
  // size, background and item count is taken as it was composed.
  Result LoadImage(int index, bool desktopStart, const DesktopCopy& desktop);

  // Composes item `index` ahead of its time on a worker thread, for the
  // screen whose turn comes next. Everything that belongs to the moment the
  // item is shown (the static overlays, the traces, the screen's buffers)
  // still happens in LoadImage. Nothing is prepared where LoadImage would
  // compose something else: backgrounds renewed per item, a movie item, an
  // index out of range.
  void prepare(int index);
  // Drops the preparation (Next, Back: another item comes).
  void discardPreparation() { preparation_.discard(); }
  // Returns once no worker reads the package (before its items change).
  void waitForPreparation() { preparation_.waitForWorkers(); }
  int preparedIndex() const { return preparation_.preparedIndex(); }

  // The backgrounds of the screens (`backg`), built once at start-up; the
  // random colours and gradient the package asks for are drawn here.
  static void buildBackgrounds(DisplaySurfaces& surfaces, BackgroundBuilder& backgrounds, platform::Random& random,
                               const DesktopCopy& desktop);

  // Flash and video items are played by their own players, not decoded here.
  static bool isMovieItem(const QByteArray& ext);

 private:
  void mark(const char* text);
  SlideJob jobFor(int index, int screen);
  // Reads and composes the item; runs on any thread (reads the package and
  // the composer only). A slide composed `ahead` of its time also has its
  // picture padded for the slow motion, work that would otherwise fall on
  // the slide change.
  PreparedSlide composeSlide(const SlideJob& job, bool ahead) const;

  const package::SaverPackage& package_;
  DisplaySurfaces& surfaces_;
  BackgroundBuilder& backgrounds_;
  FrameComposer composer_;
  OverlayLayers overlays_;
  platform::Random& random_;
  const platform::Clock& clock_;
  Log log_;
  int64_t lastMark_ = 0;
  ComposedFrame lastComposed_;
  SlidePreparation preparation_;  // last: its workers end before the rest goes
};

}  // namespace slideshow
