#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QLabel;
class QWidget;

namespace sound {

// Where the small dialogs of the configuration box go. Qt centres a dialog
// on its parent from a guess of the window frame, which without a window
// manager leaves it off the screen's centre; these are centred from the
// screen itself.
class DialogPlacement {
 public:
  // The top-left corner that centres `size` in `area`.
  static QPoint centredTopLeft(const QRect& area, const QSize& size);
  // Moves the window to the centre of the screen its parent is on (the
  // primary screen without a parent), before it is shown.
  static void centreOnScreen(QWidget& window);
  // Widens a one-line label to its text in its own font, never past
  // `rightLimit` (a coordinate of its parent): a longer text moves it left.
  static void fitLabel(QLabel& label, int rightLimit);
};

}  // namespace sound
