#include "panel_placement.h"

#include "placement.h"

namespace media {

namespace {

// The fit or fill rectangle of the panel (movie + 1), its size grown by 1.
QRect grownPanel(const QRect& rect) { return QRect(rect.topLeft(), rect.size() + QSize(1, 1)); }

}  // namespace

int PanelPlacement::randomOffset(int span, platform::Random& random) { return span > 0 ? random.below(span) : 0; }

QRect PanelPlacement::place(QSize natural, QSize screen, int mode, platform::Random& random) {
  const int SW = screen.width();
  const int SH = screen.height();
  const int w = natural.width();
  const int h = natural.height();
  const bool fits = w <= SW && h <= SH;
  switch (mode) {
    case slideshow::kSizeStretch:
      return QRect(0, 0, SW, SH);
    case slideshow::kSizeNaturalCentred:
    case slideshow::kSizeFitBigCentred:
      if (fits) {
        const QSize panel(w + 1, h + 1);
        return QRect(QPoint(SW / 2 - panel.width() / 2, SH / 2 - panel.height() / 2), panel);
      }
      return grownPanel(slideshow::fitRect(SW, SH, w + 1, h + 1));
    case slideshow::kSizeFit:
      return grownPanel(slideshow::fitRect(SW, SH, w + 1, h + 1));
    case slideshow::kSizeFill:
      return grownPanel(slideshow::fillRect(SW, SH, w + 1, h + 1));
    default: {
      const QSize panel = fits ? QSize(w + 1, h + 1) : slideshow::fitRect(SW, SH, w, h).size();
      // A panel as large as the screen (or larger) has no room to move: it goes to 0.
      const int left = randomOffset(SW - panel.width(), random);
      const int top = randomOffset(SH - panel.height(), random);
      return QRect(QPoint(left, top), panel);
    }
  }
}

}  // namespace media
