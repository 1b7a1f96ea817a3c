/*
 * Supplies the toolbar's fixed data as two tables built on first use, the panel's position by
 * arithmetic, and button pictures drawn with QPainter. An action's image number leads to
 * presentationImage, which prepares a clear canvas and lets drawSymbol fill it. The toolbar
 * entries refer to actions by enum value, so the enum, the action table and the picture numbers
 * have to stay in step.
 */
#include "presentation_actions.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace shell {

const std::array<PresentationActionInfo, kPresentationActionCount>& presentationActions() {
  // Rows stand in enum order because presentationAction uses the enum value as the index; moving a
  // row alone would return the wrong action. Play starts disabled and Pause enabled, as for a show
  // that is already playing.
  static const std::array<PresentationActionInfo, kPresentationActionCount> actions = {{
      {PresentationAction::Play, "ActPlay", QStringLiteral("&Play"), QStringLiteral("Play"), 0, false},
      {PresentationAction::Pause, "ActPause", QStringLiteral("P&ause"), QStringLiteral("Pause"), 1, true},
      {PresentationAction::Back, "ActBack", QStringLiteral("&Back"), QStringLiteral("Back"), 2, true},
      {PresentationAction::Next, "ActNext", QStringLiteral("&Next"), QStringLiteral("Next"), 3, true},
      {PresentationAction::Close, "ActClose", QStringLiteral("&Close"), QStringLiteral("Close"), 4, true},
  }};
  return actions;
}

const PresentationActionInfo& presentationAction(PresentationAction action) {
  return presentationActions()[static_cast<size_t>(action)];
}

const std::array<PresentationToolbarEntry, kPresentationToolbarEntries>& presentationToolbarEntries() {
  // A separator carries Play only to fill the field, so test the flag before using the action.
  static const std::array<PresentationToolbarEntry, kPresentationToolbarEntries> entries = {{
      {false, PresentationAction::Play},
      {false, PresentationAction::Pause},
      {true, PresentationAction::Play},
      {false, PresentationAction::Back},
      {false, PresentationAction::Next},
      {true, PresentationAction::Play},
      {false, PresentationAction::Close},
  }};
  return entries;
}

QRect presentationToolbarRect(QSize screenSize) {
  const int width = kPresentationToolbarSize.width();
  const int height = kPresentationToolbarSize.height();
  // For a 1920 × 1080 screen, top is 1080 - 41 - 20 = 1019 and left is (1920 - 193) / 2 = 863.
  const int top = screenSize.height() - height - kPresentationToolbarBottomGap;
  const int left = (screenSize.width() - width) / 2;
  return QRect(left, top, width, height);
}

namespace {

// The symbols on a 28-pixel square: light fill with a dark rim, so they read
// on any toolbar colour.
QPolygonF triangle(qreal left, qreal right, bool pointsRight) {
  // Swapping tip and base mirrors the shape: left 10, right 22 and pointing left puts the tip at x
  // = 10 and the base at x = 22.
  const qreal tip = pointsRight ? right : left;
  const qreal base = pointsRight ? left : right;
  return QPolygonF({QPointF(base, 6), QPointF(tip, 14), QPointF(base, 22)});
}

void drawSymbol(QPainter& painter, int index) {
  QPainterPath path;
  switch (index) {
    case 0:  // Play
      path.addPolygon(triangle(8, 22, true));
      break;
    case 1:  // Pause
      path.addRect(QRectF(8, 6, 4.5, 16));
      path.addRect(QRectF(15.5, 6, 4.5, 16));
      break;
    case 2:  // Back: a bar and a triangle pointing left
      path.addRect(QRectF(6, 6, 3.5, 16));
      path.addPolygon(triangle(10, 22, false));
      break;
    case 3:  // Next: a triangle pointing right and a bar
      path.addPolygon(triangle(6, 18, true));
      path.addRect(QRectF(18.5, 6, 3.5, 16));
      break;
    case 4: {  // Close: a cross
      QPainterPathStroker stroker;
      stroker.setWidth(4);
      stroker.setCapStyle(Qt::RoundCap);
      QPainterPath cross;
      cross.moveTo(8, 8);
      cross.lineTo(20, 20);
      cross.moveTo(20, 8);
      cross.lineTo(8, 20);
      // The stroker turns the two lines into an outline with an area the brush can fill;
      // simplified() merges the overlapping arms so the rim does not cross the middle.
      path = stroker.createStroke(cross).simplified();
      break;
    }
    default:
      return;
  }
  path.closeSubpath();
  painter.setPen(QPen(QColor(40, 40, 40), 1.2));
  painter.setBrush(QColor(235, 235, 235));
  painter.drawPath(path);
}

}  // namespace

QImage presentationImage(int index) {
  if (index < 0 || index >= kPresentationActionCount) {
    return {};
  }
  QImage image(kPresentationImageSize, kPresentationImageSize, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, so it is cleared before drawing.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  drawSymbol(painter, index);
  // Ends painting before the image is handed on, since an image must not lose its storage under an
  // active painter.
  painter.end();
  return image;
}

}  // namespace shell
