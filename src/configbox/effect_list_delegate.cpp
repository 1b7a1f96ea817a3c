/*
 * Paints the check list's rows and toggles their check state from mouse and keyboard. Painting and
 * hit testing both take the box's place from checkRect(), so a click counts exactly where the box
 * is drawn. The state lives in the model under Qt::CheckStateRole: editorEvent() writes it and
 * paint() reads it.
 */
#include "effect_list_delegate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace configbox {
namespace {

constexpr int kCheckMargin = 2;
constexpr int kTextGap = 4;

QStyle* styleOf(const QWidget* widget) { return widget != nullptr ? widget->style() : QApplication::style(); }

}  // namespace

QRect EffectListDelegate::checkRect(const QRect& row, const QWidget* widget) {
  QStyle* style = styleOf(widget);
  // The cap of 14 keeps a large style indicator inside the 16 pixel row. A 13 pixel box in a row
  // at left 0, top 32 lands at 2, 33.
  const int size = std::min({style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget),
                             style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget), kRowHeight - 2});
  return {row.left() + kCheckMargin, row.top() + (row.height() - size) / 2, size, size};
}

void EffectListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  // Fills the copy with the row's text, font and palette, which the drawing below relies on.
  initStyleOption(&opt, index);
  const QWidget* widget = opt.widget;
  QStyle* style = styleOf(widget);
  painter->save();

  // The highlight covers the name, as in a native check list.
  const QRect check = checkRect(opt.rect, widget);
  // QRect::right() is the last pixel inside the rectangle, hence the + 1. A 13 pixel box at left 2
  // ends at 14, so the text part starts at 19.
  const QRect textRect = opt.rect.adjusted(check.right() + 1 + kTextGap - opt.rect.left(), 0, 0, 0);
  const bool selected = opt.state & QStyle::State_Selected;
  const QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled)
                                         ? ((opt.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive)
                                         : QPalette::Disabled;
  painter->fillRect(opt.rect, opt.palette.brush(group, QPalette::Base));
  if (selected) painter->fillRect(textRect, opt.palette.brush(group, QPalette::Highlight));

  QStyleOptionViewItem box = opt;
  box.rect = check;
  // The state is rebuilt from the enabled flag alone, so selection and hover do not change how the
  // box looks.
  box.state = (opt.state & QStyle::State_Enabled) | QStyle::State_Item;
  box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
  style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);

  painter->setFont(opt.font);
  painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
  const QRect textArea = textRect.adjusted(2, 0, -2, 0);
  const QString text = opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, textArea.width());
  painter->drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);

  if ((opt.state & QStyle::State_HasFocus) && selected) {
    QStyleOptionFocusRect focus;
    focus.initFrom(widget);
    focus.rect = textRect;
    focus.state = opt.state | QStyle::State_KeyboardFocusChange;
    focus.backgroundColor = opt.palette.color(group, QPalette::Highlight);
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
  }
  painter->restore();
}

QSize EffectListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The fixed height overrides what the font or style would ask for; only the width follows the
  // content.
  return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
}

bool EffectListDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
  // Rows that are disabled or not checkable ignore both mouse and keys.
  if (!(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled)) return false;
  switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // Returning false reports the event as unhandled, so a click on the name leaves the check
      // state alone.
      if (mouse->button() != Qt::LeftButton || !checkRect(option.rect, option.widget).contains(mouse->position().toPoint())) {
        return false;
      }
      if (event->type() == QEvent::MouseButtonDblClick) return true;  // eaten: no second toggle
      break;
    }
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key != Qt::Key_Space && key != Qt::Key_Select) return false;
      break;
    }
    default:
      return false;
  }
  // Any state other than Checked, a partial one included, turns into Checked.
  const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
  return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

}  // namespace configbox
