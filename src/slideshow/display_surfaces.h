#pragma once

#include "hardware_canvas.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <array>
#include <functional>

namespace slideshow {

// Where frames live: per screen the buffer its window shows, its background
// and its last complete frame, plus the buffers of the slide being composed.
// Every frame is a 32-bit QImage; opaque frames use Format_RGB32.
class DisplaySurfaces {
 public:
  static constexpr int kMaxScreens = 5;

  struct Screen {
    QRect geometry;      // the monitor's rectangle (screen 0: the saver window)
    QImage BufferMain;   // what the screen's window shows; every repaint copies it
    QImage backg;        // the background every item of this screen is composed on
    QImage lastFrame;    // the last complete frame without the animated overlays
    TDXRecord hardware;
  };

  // Screen 0 starts by showing the desktop as it was (alpha reset to opaque);
  // a null desktop copy gives black. Its last frame is cleared to 0 (in
  // memory that costs nothing until it is written).
  void createFirstScreen(QRect geometry, const QImage& desktopCopy, std::unique_ptr<HardwareCanvas> canvas,
                         quintptr nativeWindow);
  // A further screen, served by a window of its own on `geometry`.
  void addScreen(QRect geometry, std::unique_ptr<HardwareCanvas> canvas, quintptr nativeWindow);

  int screenCount() const { return screenCount_; }
  Screen& screen(int index) { return screens_.at(static_cast<size_t>(index)); }
  const Screen& screen(int index) const { return screens_.at(static_cast<size_t>(index)); }

  // Picture items go to the screens in turn, starting with screen 0.
  int takeNextScreen();
  // The screen takeNextScreen will give, without taking it.
  int peekNextScreen() const { return screenCount_ > 0 ? (rotation_ + 1) % screenCount_ : 0; }
  // The first frame of the show on a further screen: the frame composed on
  // screen `composedOn` where this screen has its size, else its background.
  void takeFirstFrame(int screen, int composedOn);
  int currentScreen() const { return currentScreen_; }
  void setCurrentScreen(int index) { currentScreen_ = index; }

  // Buffers of the slide being changed, reused from slide to slide.
  QImage gifbackg;    // the current screen's background, opaque, under the animated picture
  QImage ImageFrame;  // the picture scaled to its place (with its border), drawn each tick
  // A still picture shown without ImageFrame (nothing on it moves): the
  // screen's last frame is the slide as it was composed, and a tick for the
  // overlays starts from that.
  bool stillAsComposed = false;
  QImage MemImage;    // the decoded picture after effects and mask
  bool pictureDecoded = false;  // a picture was decoded: its buffers are freed with MemImage
  QImage maskImage;
  QImage bgimg;       // the package's background picture, kept for rebuilds
  QImage logo;

  // Frees everything in the closing order, logging a line before each group.
  void release(const std::function<void(const QString&)>& log);

 private:
  std::array<Screen, kMaxScreens> screens_;
  int screenCount_ = 0;
  int currentScreen_ = 0;
  int rotation_ = -1;
};

}  // namespace slideshow
