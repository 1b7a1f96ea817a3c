#pragma once

#include "bitmap_overlay.h"
#include "movie_kind.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <QRegion>

#include <cstdint>
#include <optional>

namespace show {

// The moments of the start-up at which a subsystem starts its part, in the
// start-up order.
enum class StartUpMoment {
  PrepareFlash,
  CreateOverlays,
  ClearLastFrames,
  StartMusic,
  StartUpdateFeed,
  StartNewsReader,
};

// The moments of the closing at which a subsystem ends its part, in the
// closing order.
enum class CloseMoment {
  StopWorkers,       // before "Form Close": workers and readers are asked to end
  DeleteSoundFiles,  // after "Delete snd files"
  FreeOverlays,      // may throw: "Err while free overlay: " is logged
  FreeDataProvider,
  DisplayExitBanner,  // after "Displaying exit banner"
};

// Which screen a draw pass is for.
enum class ScreenKind { Current, Other };

// One pass over a frame that is about to be shown.
struct DrawPass {
  int screen = 0;
  ScreenKind kind = ScreenKind::Current;
  bool live = false;       // a transition frame (drawn while the transition runs)
  int64_t elapsedMs = 0;   // since the show started, on the show's clock
};

// The holders of the static layers a component may renew while a picture
// item is composed; they are blended after the logo and the item's label on
// every frame of that slide and keep their content until renewed.
struct StaticLayers {
  slideshow::TBitmapOverlay& newsBackground;
  slideshow::TBitmapOverlay& newsText;
};

// An item that is not a picture (a video or a Flash movie), offered to the
// components when it comes up.
struct MovieItem {
  int index = -1;
  slideshow::MovieKind kind = slideshow::MovieKind::None;
  int sizeMode = 0;       // the effective size-and-position mode
  int duration = -1;      // the item's Duration as it stands
  bool onlyItem = false;  // the show has this one item
  QSize screen;           // screen 0, where the movie's panel goes
};

// A component's answer to a movie item.
struct MovieTaking {
  bool taken = false;
  // The item's Duration from now on (a watched Flash movie keeps one day).
  std::optional<int> durationFromNowOn;
};

// A subsystem of the show (overlays, music, video, news band, update feed,
// exit banner, wallpaper export). It registers with the show and is called
// at the show's moments; adding one never means editing the window.
class ShowComponent {
 public:
  virtual ~ShowComponent() = default;

  virtual void startUp(StartUpMoment) {}
  // The first item is on screen and the slide timer runs.
  virtual void started() {}
  // Picture item `index` is being composed on a frame of `frameSize`
  // (once per slide, before it is shown).
  virtual void prepareStaticLayers(int /*index*/, QSize /*frameSize*/, StaticLayers& /*layers*/) {}
  // Item `index` was composed for `screen` and is being shown.
  virtual void itemShown(int /*index*/, int /*screen*/) {}
  // A transition (or the cut standing for one) ended on `screen`.
  virtual void transitionFinished(int /*screen*/) {}
  // Draws over a frame about to be shown, on the user-interface thread.
  // `live`: the frame is being presented right now (a transition frame).
  virtual void drawPass(QImage& /*frame*/, const DrawPass& /*pass*/) {}
  // When what the component draws on `screen` next changes, on the show's
  // clock (`nowMs` is now there); nullopt: not by itself.
  virtual std::optional<int64_t> nextChangeMs(int /*screen*/, int64_t /*nowMs*/) const { return std::nullopt; }
  // Where the last pass on `screen` drew: a presented frame hands over
  // these rectangles besides its changed ones.
  virtual QRegion drawnRegion(int /*screen*/) const { return QRegion(); }
  // Whether the component draws on `screen` at all: the live passes of a
  // transition there and the pass over the screens that are not being
  // changed happen only then.
  virtual bool drawsOn(int /*screen*/) const { return false; }
  // A movie item comes up, the screens showing their backgrounds: a
  // component that plays it takes it. While a video plays the slide timer
  // is off; a Flash movie keeps it. The component reports the movie's end
  // with Show::movieItemEnded().
  virtual MovieTaking takeMovieItem(const MovieItem& /*item*/) { return {}; }
  // The movie this component took leaves the screen (the slide timer moves
  // on, or the next item replaces it): stop it and hide its panel.
  virtual void closeMovieItem() {}
  // The show is ending: players stop (the animated GIF has stopped).
  virtual void stopping() {}
  virtual void closeStep(CloseMoment) {}
};

}  // namespace show
