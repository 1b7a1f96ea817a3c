#pragma once

#include <QTabBar>
#include <QTabWidget>

namespace configbox {

// The tabs of the box: 73 wide and 20 high as designed (wider or higher only
// when a translated caption needs it), highlighted under the cursor.
class ConfigTabBar : public QTabBar {
  Q_OBJECT
 public:
  static constexpr int kTabWidth = 73;
  static constexpr int kTabHeight = 20;
  static constexpr int kTextPadding = 12;  // left and right of a caption together

  explicit ConfigTabBar(QWidget* parent = nullptr);

 protected:
  QSize tabSizeHint(int index) const override;
  QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
};

// PageControl: a tab widget with the box's tab bar.
class ConfigPageControl : public QTabWidget {
  Q_OBJECT
 public:
  explicit ConfigPageControl(QWidget* parent = nullptr);
};

}  // namespace configbox
