/*
 * Places windows and labels by plain integer geometry, worked out from sizes Qt already reports.
 */
#include "dialog_placement.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace sound {

QPoint DialogPlacement::centredTopLeft(const QRect& area, const QSize& size) {
  // In a 1920 wide area at x 0, a window 400 wide starts at 760.
  return {area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2};
}

void DialogPlacement::centreOnScreen(QWidget& window) {
  const QWidget* parent = window.parentWidget();
  QScreen* screen = parent != nullptr ? parent->window()->screen() : nullptr;
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // The available area, as the configuration box itself is centred.
  window.move(centredTopLeft(screen->availableGeometry(), window.frameGeometry().size()));
}

void DialogPlacement::fitLabel(QLabel& label, int rightLimit) {
  const int width = std::max(label.width(), label.sizeHint().width());
  // Zero is applied last, so the left edge wins: x 300, width 120 and limit 396 give 276.
  const int x = std::max(0, std::min(label.x(), rightLimit - width));
  label.setGeometry(x, label.y(), width, label.height());
}

}  // namespace sound
