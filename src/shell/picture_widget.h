#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

namespace shell {

// A picture control: paints its picture over the whole client area, either
// stretched or fitted with its aspect ratio on a background colour. The frame
// is composed once per size, not per paint. Mouse and key input pass on to
// the parent window.
class PictureWidget : public QWidget {
  Q_OBJECT
 public:
  enum class Placement { Stretch, Fit };

  explicit PictureWidget(QWidget* parent = nullptr);

  void setPicture(const QImage& picture, Placement placement, const QColor& background);
  const QImage& picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QImage picture_;
  Placement placement_ = Placement::Stretch;
  QColor background_ = Qt::black;
  QImage frame_;  // the composed frame for the current size
};

}  // namespace shell
