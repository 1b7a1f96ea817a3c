#pragma once

#include <QStyledItemDelegate>

namespace configbox {

// Draws the rows of the effect check list itself: 16 pixels high, a check
// box, the effect's name. A click on the check box or the space bar toggles
// the row; a click on the name only highlights it.
class EffectListDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 16;

  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // Where the check box of a row lies.
  static QRect checkRect(const QRect& row, const QWidget* widget);

 protected:
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

}  // namespace configbox
