/*
 * Checks the configuration box's key handling with real widgets: the box sits inside a focusable
 * host window, a click or setFocus moves the focus, and a synthesized key goes to the host's focus
 * widget. The outcome is read from the host's visibility and from the writes recorded by the
 * in-memory store. One parameterized test crosses five focus places with three closing keys;
 * another covers Return on a button, which must not close the box.
 */
#include "config_box_fixture.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <string>

using configbox::ConfigBox;

namespace {

const QString kKey = QStringLiteral("Software\\Vantorix\\Holiday");

// The box inside a window that takes the keyboard focus itself, as the saver
// window does in the configuration mode.
class HostedConfigBoxTest : public ConfigBoxFixture {
 protected:
  // The effect set has to be in the builder before makeBox, which writes and reads the package at
  // once. The host takes the focus last, so a test starts with the focus on the window and not on
  // a control of the box.
  void hostBox() {
    builder_.texts[package::kEffectSetText] = QByteArray(1, char(1));
    makeBox();
    host_ = std::make_unique<QWidget>();
    host_->setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(host_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box_.get());
    host_->show();
    host_->setFocus();
  }

  void TearDown() override {
    // Adding the box to the layout made the host its parent. Without detaching it, deleting the
    // host would delete the box as well, and box_ would then delete it a second time.
    if (box_ && host_) box_->setParent(nullptr);  // the test owns the box
    host_.reset();
    ConfigBoxFixture::TearDown();
  }

  // A key delivered as the system delivers it: to the window's focus widget.
  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = host_->focusWidget() ? host_->focusWidget() : host_.get();
    QTest::keyClick(focus, Qt::Key(key), modifiers);
  }

  // Waits up to three seconds for the host to hide, then expects one write per user setting name.
  // The count catches a partial or repeated save, and the lookup of Seconds shows that the values
  // went under the expected key.
  bool closedWithAllValues() {
    if (!waitUntil([this] { return !host_->isVisible(); }, 3000)) return false;
    return store_.writes().size() == size_t(package::userSettingNames().size()) &&
           store_.value(kKey, QStringLiteral("Seconds")).has_value();
  }

  std::unique_ptr<QWidget> host_;
};

struct FocusCase {
  // Becomes part of the generated test name, so it may hold only letters, digits and underscores.
  const char* name;
  // Puts the focus somewhere in the window, as a click there would.
  std::function<void(HostedConfigBoxTest&, ConfigBox&)> click;
};

}  // namespace

// After a click on a tab, a label or empty space, Esc and Enter still close
// the box and write its values.
class ClickThenKeyTest : public HostedConfigBoxTest,
                         public ::testing::WithParamInterface<std::tuple<FocusCase, int>> {};

TEST_P(ClickThenKeyTest, EscAndEnterCloseTheBoxWhereverTheFocusIs) {
  hostBox();
  const auto& [where, key] = GetParam();
  where.click(*this, *box_);
  // Qt reports the keypad's Enter as Key_Enter with the keypad modifier and the main one as
  // Key_Return, so the two need separate cases.
  press(key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
  EXPECT_TRUE(closedWithAllValues()) << where.name << ": focus on "
                                     << (host_->focusWidget() ? host_->focusWidget()->metaObject()->className()
                                                              : "nothing");
}

INSTANTIATE_TEST_SUITE_P(
    Places, ClickThenKeyTest,
    ::testing::Combine(
        ::testing::Values(
            FocusCase{"TheHostingWindow", [](HostedConfigBoxTest&, ConfigBox&) {}},
            FocusCase{"ATab",
                      [](HostedConfigBoxTest&, ConfigBox& box) {
                        auto* bar = box.findChild<QTabWidget*>(QStringLiteral("PageControl"))->findChild<QTabBar*>();
                        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
                      }},
            FocusCase{"ALabel",
                      [](HostedConfigBoxTest&, ConfigBox& box) {
                        for (QLabel* label : box.findChildren<QLabel*>()) {
                          // Labels on pages that are not showing cannot be clicked, and a label
                          // narrower than 4 pixels leaves hardly any room for the click at (2, 2).
                          if (!label->isVisible() || label->width() < 4) continue;
                          QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, 2));
                          return;
                        }
                        ADD_FAILURE() << "no visible label";
                      }},
            FocusCase{"EmptySpace",
                      [](HostedConfigBoxTest&, ConfigBox& box) {
                        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.width() - 2, box.height() - 2));
                      }},
            FocusCase{"ACheckBox",
                      [](HostedConfigBoxTest&, ConfigBox& box) {
                        box.findChild<QCheckBox*>(QStringLiteral("cbExitMouseMove"))->setFocus();
                      }}),
        ::testing::Values(int(Qt::Key_Escape), int(Qt::Key_Return), int(Qt::Key_Enter))),
    [](const auto& info) {
      const int key = std::get<1>(info.param);
      return std::string(std::get<0>(info.param).name) +
             (key == Qt::Key_Escape ? "Esc" : key == Qt::Key_Return ? "Return" : "KeypadEnter");
    });

// Enter on Select All or Select None presses that button; the box stays.
TEST_F(HostedConfigBoxTest, EnterOnSelectAllAndSelectNonePressesThem) {
  hostBox();
  QListWidget& list = box_->effectList();
  const auto checked = [&list] {
    int n = 0;
    for (int i = 0; i < list.count(); ++i) n += list.item(i)->checkState() == Qt::Checked ? 1 : 0;
    return n;
  };
  ASSERT_GT(list.count(), 2);
  // At least one row must start unchecked, or pressing Select All would change nothing that the
  // test can see.
  ASSERT_LT(checked(), list.count());

  // A button on a hidden page cannot hold the keyboard focus, so its page is made current first.
  box_->findChild<QTabWidget*>(QStringLiteral("PageControl"))
      ->setCurrentWidget(box_->findChild<QPushButton*>(QStringLiteral("btnSelectAll"))->parentWidget());
  for (const char* button : {"btnSelectAll", "btnSelectNone"}) {
    box_->findChild<QPushButton*>(QLatin1String(button))->setFocus();
    press(Qt::Key_Return);
    EXPECT_TRUE(host_->isVisible()) << button;
    EXPECT_EQ(checked(), QLatin1String(button) == QLatin1String("btnSelectAll") ? list.count() : 0) << button;
  }
  // The check marks changed in the box only; nothing reaches the store while it stays open.
  EXPECT_TRUE(store_.writes().empty());
}
