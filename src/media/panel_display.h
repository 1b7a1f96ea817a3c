#pragma once

#include <QImage>
#include <QWidget>

namespace media {

// PanelDisplay: the child panel of the saver window that shows a Flash movie
// or a video. It paints the latest video picture at its top left and black
// wherever no picture lies. Mouse input passes through it to the window, so
// exit detection sees it.
class PanelDisplay : public QWidget {
  Q_OBJECT
 public:
  explicit PanelDisplay(QWidget* parent);

  // The picture stays shared with the player that rendered it; each new
  // picture repaints the panel.
  void setFrame(const QImage& frame);
  void clearFrame();
  const QImage& frame() const { return frame_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage frame_;
};

}  // namespace media
