#include "config_page_control.h"

#include <QProxyStyle>

#include <algorithm>

namespace configbox {
namespace {

// The box's tabs are narrow: the application's style with the padding of a
// tab's caption cut to what the designed 73 pixels leave around "General".
class TabPaddingStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    if (metric == PM_TabBarTabHSpace) return ConfigTabBar::kTextPadding;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

}  // namespace

ConfigTabBar::ConfigTabBar(QWidget* parent) : QTabBar(parent) {
  auto* style = new TabPaddingStyle;
  style->setParent(this);
  setStyle(style);
  setAttribute(Qt::WA_Hover);  // the style draws the tab under the cursor highlighted
  setExpanding(false);
  setUsesScrollButtons(false);
  setDrawBase(true);
}

QSize ConfigTabBar::tabSizeHint(int index) const {
  // The style elides the caption into the tab less its padding: the tab is
  // the caption (mnemonic taken out) plus that padding.
  const int textWidth = QTabBar::tabSizeHint(index).width();
  const int textHeight = fontMetrics().height() + 4;
  return {std::max(kTabWidth, textWidth), std::max(kTabHeight, textHeight)};
}

ConfigPageControl::ConfigPageControl(QWidget* parent) : QTabWidget(parent) {
  // QTabWidget accepts a replacement bar only before its first page is added, hence the
  // constructor.
  setTabBar(new ConfigTabBar(this));
}

}  // namespace configbox
