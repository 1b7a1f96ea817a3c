#include "display_surfaces.h"

#include "background_row.h"
#include "cleared_image.h"
#include "picture_buffer_pool.h"

#include <cstring>

namespace slideshow {

void DisplaySurfaces::createFirstScreen(QRect geometry, const QImage& desktopCopy,
                                        std::unique_ptr<HardwareCanvas> canvas, quintptr nativeWindow) {
  Screen& first = screens_[0];
  first.geometry = geometry;
  // RGB32 keeps the colours and makes every pixel opaque.
  const QImage opaque = desktopCopy.isNull() ? QImage() : desktopCopy.convertToFormat(QImage::Format_RGB32);
  if (opaque.size() == geometry.size()) {
    // The desktop copy is the screen's first frame as it is: shared, not
    // copied, until the first picture replaces it.
    first.BufferMain = opaque;
  } else {
    first.BufferMain = QImage(geometry.size(), QImage::Format_RGB32);
    first.BufferMain.fill(Qt::black);
    for (int y = 0; y < std::min(opaque.height(), first.BufferMain.height()); ++y) {
      std::memcpy(first.BufferMain.scanLine(y), opaque.constScanLine(y),
                  static_cast<size_t>(std::min(opaque.width(), first.BufferMain.width())) * 4);
    }
  }
  first.lastFrame = clearedImage(geometry.size(), QImage::Format_ARGB32);
  setUpHardwareRecord(first.hardware, std::move(canvas), nativeWindow, geometry.size(), 0);
  screenCount_ = 1;
}

void DisplaySurfaces::addScreen(QRect geometry, std::unique_ptr<HardwareCanvas> canvas, quintptr nativeWindow) {
  if (screenCount_ >= kMaxScreens) return;
  const int index = screenCount_;
  Screen& screen = screens_[static_cast<size_t>(index)];
  screen.geometry = geometry;
  screen.BufferMain = QImage(geometry.size(), QImage::Format_RGB32);
  screen.BufferMain.fill(Qt::black);
  screen.lastFrame = clearedImage(geometry.size(), QImage::Format_ARGB32);
  setUpHardwareRecord(screen.hardware, std::move(canvas), nativeWindow, geometry.size(), index);
  ++screenCount_;
}

int DisplaySurfaces::takeNextScreen() {
  // The rotation starts at -1, so three screens give 0, 1, 2, 0. setCurrentScreen does not disturb
  // this order.
  rotation_ = screenCount_ > 0 ? (rotation_ + 1) % screenCount_ : 0;
  currentScreen_ = rotation_;
  return rotation_;
}

void DisplaySurfaces::takeFirstFrame(int screen, int composedOn) {
  Screen& target = screens_.at(static_cast<size_t>(screen));
  const QImage& composed = screens_.at(static_cast<size_t>(composedOn)).BufferMain;
  if (target.geometry.size() == composed.size()) {
    target.BufferMain = composed;  // shared until either is drawn on
  } else if (!target.backg.isNull()) {
    target.BufferMain = fullBackground(target.backg, target.geometry.size()).convertToFormat(QImage::Format_RGB32);
    if (target.BufferMain.constBits() == target.backg.constBits()) target.BufferMain.detach();
  }
}

void DisplaySurfaces::release(const std::function<void(const QString&)>& log) {
  const auto say = [&log](const char* line) {
    if (log) log(QString::fromLatin1(line));
  };
  say("Freeing buffers");
  for (int i = 0; i < screenCount_; ++i) screens_[static_cast<size_t>(i)].BufferMain = QImage();
  say("Freeing backg");
  for (Screen& screen : screens_) screen.backg = QImage();
  say("Freeing gifbackg");
  gifbackg = QImage();
  say("Freeing bgimg");
  bgimg = QImage();
  say("Freeing logo");
  logo = QImage();
  ImageFrame = QImage();
  for (Screen& screen : screens_) screen.lastFrame = QImage();
  // The flag alone is enough to enter, so the pooled buffers are released even when both images
  // are already null.
  if (pictureDecoded || !MemImage.isNull() || !maskImage.isNull()) {
    say("Freeing MemImage");
    MemImage = QImage();
    maskImage = QImage();
    releasePooledBuffers();  // the decoders' kept buffers go with the pictures
    pictureDecoded = false;
  }
}

}  // namespace slideshow
