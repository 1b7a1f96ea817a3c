/*
 * Keeps the tabs at their designed size unless the caption's text or font height needs more room.
 */
#include "config_page_control.h"

#include <algorithm>

namespace configbox {

ConfigTabBar::ConfigTabBar(QWidget* parent) : QTabBar(parent) {
  setAttribute(Qt::WA_Hover);  // the style draws the tab under the cursor highlighted
  setExpanding(false);
  setUsesScrollButtons(false);
  setDrawBase(true);
}

QSize ConfigTabBar::tabSizeHint(int index) const {
  const int textWidth = fontMetrics().horizontalAdvance(tabText(index)) + 12;
  const int textHeight = fontMetrics().height() + 4;
  return {std::max(kTabWidth, textWidth), std::max(kTabHeight, textHeight)};
}

ConfigPageControl::ConfigPageControl(QWidget* parent) : QTabWidget(parent) {
  // QTabWidget accepts a replacement bar only before its first page is added, hence the
  // constructor.
  setTabBar(new ConfigTabBar(this));
}

}  // namespace configbox
