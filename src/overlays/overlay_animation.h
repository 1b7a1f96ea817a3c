#pragma once

#include "bitmap_overlay.h"
#include "overlay_data_provider.h"

#include <QDateTime>
#include <QImage>
#include <QRect>

#include <cstdint>
#include <functional>

namespace overlays {

// The local date-time the overlays show: the wall clock in the runtime, a
// fixed or manual one in renders and tests.
using LocalNow = std::function<QDateTime()>;

// A picture that lives on top of the slide show and changes by itself (the
// clock, the calendar). Settings are read in the subclass's constructor;
// `Initialized` says whether the artwork it needs was found.
class TOverlayAnimation {
 public:
  explicit TOverlayAnimation(TOverlayDataProvider* provider) : Provider(provider) {}
  virtual ~TOverlayAnimation() = default;
  TOverlayAnimation(const TOverlayAnimation&) = delete;
  TOverlayAnimation& operator=(const TOverlayAnimation&) = delete;

  // `live`: the target is the picture being presented right now (a
  // transition frame, the pass over the other screens). `screenKind`: 1 for
  // the first screen, 2 for the second, 3 for any further one.
  virtual void Draw(QImage& target, bool live, int screenKind, int elapsedMs);
  // The slide changed: false asks for a new layout at the next draw.
  virtual void Notify(bool flag);

  // Where the last draw put the overlay on the target (empty before).
  virtual QRect drawnRect() const { return QRect(); }
  // In how many milliseconds from `now` the overlay looks different; −1
  // when not before a notice.
  virtual int64_t msUntilChange(const QDateTime& now) const = 0;

  bool Initialized() const { return initialized_; }
  int32_t ElapsedTotal = 0;

 protected:
  // The PNG resource into the overlay's bitmap; a missing, empty or
  // undecodable one leaves it 0 × 0.
  void LoadArtwork(slideshow::TBitmapOverlay& overlay, const QByteArray& resourceName);
  bool ReadString(const QByteArray& name, QByteArray& text);
  int32_t ReadInteger(const QByteArray& name);
  bool HasData(const QByteArray& name);
  // A stored 0x00BBGGRR colour in pixel order 0x00RRGGBB.
  uint32_t ReadColor(const QByteArray& name);

  TOverlayDataProvider* Provider;  // not owned; may be missing
  bool initialized_ = false;
};

}  // namespace overlays
