#pragma once

#include <QDialog>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class QLabel;

namespace media {

// Where the banner and its close picture go.
struct BannerPlacement {
  QRect window;  // in screen coordinates: the picture's size, centred
  QRect close;   // in window coordinates: 21 x 21, 8 from the top and 9 from the right
};
BannerPlacement placeBanner(const QRect& screen, QSize picture);

// The exit banner: a borderless window of the picture's size with a close
// picture in its top-right corner. A click on the close picture closes it; a
// click on the banner opens the banner link (when there is one) and closes.
class TExitWindow : public QDialog {
  Q_OBJECT
 public:
  using OpenUrl = std::function<bool(const QString&)>;

  TExitWindow(const QImage& banner, const QString& link, OpenUrl openUrl, QWidget* parent = nullptr);

  // Sizes and centres the window on `screen`.
  void placeOn(const QRect& screen);
  QLabel* closePicture() const { return imgClose_; }

  void CloseClick();
  void imgBannerClick();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QImage banner_;
  QString link_;
  OpenUrl openUrl_;
  QLabel* imgClose_;
};

}  // namespace media
