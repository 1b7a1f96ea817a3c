/*
 * Turns the given window into a fixed-size dialog around a new ConfigBox, taking the size from the
 * box before centring and showing it.
 */
#include "config_box_mode.h"

#include "config_box.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace shell {

configbox::ConfigBox* ConfigBoxMode::open(QWidget& window, SaverData& data) {
  window.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // The box fills the window; its size is the window's client size.
  auto* box = new configbox::ConfigBox(data.package, data.settings, static_cast<int>(QGuiApplication::screens().size()),
                                       {}, &window);
  // The window must already have a layout.
  window.layout()->addWidget(box);
  const QSize boxSize = box->boxSize();
  window.setFixedSize(boxSize);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // The area's origin is added because panels can shift it; a box 400 wide in an area 1920 wide
    // starts 760 in.
    window.move(area.x() + (area.width() - boxSize.width()) / 2, area.y() + (area.height() - boxSize.height()) / 2);
  }
  window.show();
  return box;
}

}  // namespace shell
