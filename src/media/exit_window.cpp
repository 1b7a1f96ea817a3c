/*
 * Draws the banner in a frameless dialog and turns left clicks into closing or opening the link.
 * placeBanner computes the geometry that placeOn applies, first from the constructor and again for
 * each screen given later. Clicks on the close picture are caught by the event filter; those on
 * the rest of the window arrive in mouseReleaseEvent.
 */
#include "exit_window.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace media {

namespace {

constexpr int kCloseSize = 21;
constexpr int kCloseTop = 8;
constexpr int kCloseRight = 9;

// The close picture: a light cross on a dark square.
QPixmap closePixmap() {
  QPixmap pixmap(kCloseSize, kCloseSize);
  pixmap.fill(QColor(64, 64, 64));
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::white, 2));
  painter.drawLine(QPointF(6, 6), QPointF(kCloseSize - 6, kCloseSize - 6));
  painter.drawLine(QPointF(kCloseSize - 6, 6), QPointF(6, kCloseSize - 6));
  return pixmap;
}

}  // namespace

BannerPlacement placeBanner(const QRect& screen, QSize picture) {
  BannerPlacement placement;
  // A 400 x 300 picture on a 1920 x 1080 screen at 0, 0 goes to 760, 390 with its close picture at
  // 370, 8. A picture larger than the screen gets a negative offset and overhangs both sides.
  placement.window = QRect(screen.left() + (screen.width() - picture.width()) / 2,
                           screen.top() + (screen.height() - picture.height()) / 2, picture.width(), picture.height());
  placement.close = QRect(picture.width() - kCloseRight - kCloseSize, kCloseTop, kCloseSize, kCloseSize);
  return placement;
}

TExitWindow::TExitWindow(const QImage& banner, const QString& link, OpenUrl openUrl, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      banner_(banner),
      link_(link),
      openUrl_(std::move(openUrl)),
      imgClose_(new QLabel(this)) {
  setObjectName(QStringLiteral("ExitWindow"));
  setWindowTitle(QStringLiteral("Exit Banner"));
  setModal(true);
  imgClose_->setObjectName(QStringLiteral("imgClose"));
  imgClose_->setPixmap(closePixmap());
  imgClose_->setCursor(Qt::PointingHandCursor);
  imgClose_->setToolTip(QStringLiteral("Close"));
  imgClose_->installEventFilter(this);
  if (!link_.isEmpty()) setCursor(Qt::PointingHandCursor);
  // Gives a valid size before a screen is known: with the picture's own rectangle as the screen,
  // the window lands at 0, 0.
  placeOn(QRect(QPoint(0, 0), banner_.size()));
}

void TExitWindow::placeOn(const QRect& screen) {
  const BannerPlacement placement = placeBanner(screen, banner_.size());
  setFixedSize(placement.window.size());
  move(placement.window.topLeft());
  imgClose_->setGeometry(placement.close);
}

void TExitWindow::CloseClick() { close(); }

void TExitWindow::imgBannerClick() {
  // The result of opening is ignored: the window closes whether or not the link opened.
  if (!link_.isEmpty() && openUrl_) openUrl_(link_);
  close();
}

void TExitWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  painter.drawImage(0, 0, banner_);
}

void TExitWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) imgBannerClick();
}

bool TExitWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == imgClose_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    CloseClick();
    // Consumed here, because a release the label leaves unhandled would pass to the window and
    // count as a banner click, opening the link.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace media
