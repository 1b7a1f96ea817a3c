/*
 * Drives a real configuration box through its widgets and checks what the controls show, what
 * settings() reports and what reaches the in-memory store. A test first sets header flags, texts
 * and resources on builder_, then calls makeBox(), which writes the package, reads it back and
 * constructs the box, so later builder changes don't reach it. Controls are looked up by object
 * name. Closing tests read the writes recorded in store_, link tests read opened_, and the failed
 * save reads retryMessages_. Tests of dialogs and of the preview worker depend on the event loop,
 * so the order of queued calls, clicks and waits matters.
 */
#include "config_box_fixture.h"

#include "built_in_pictures.h"
#include "config_page_control.h"
#include "effect_preview_widget.h"
#include "effect_table.h"
#include "trans_thread.h"
#include "transition_flags.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QScreen>
#include <QSpinBox>
#include <QStyleOptionTab>
#include <QTabBar>

#include <cstdlib>
#include <string>

namespace {

using package::UserSettings;

// The last part is the same word as the saver name set in the fixture's SetUp. ClosingWritesTest
// compares the key of each recorded write with this and reads the stored values back through it.
const QString kKey = QStringLiteral("Software\\Vantorix\\Holiday");

class ConfigBoxWidgetTest : public ConfigBoxFixture {
 protected:
  // Finds the tab by its page widget rather than by its caption, so the lookup also works in tests
  // that translate the captions. A page that is not in the tab control gives -1.
  int tabIndex(const char* page) {
    auto* tabs = control<QTabWidget>("PageControl");
    return tabs->indexOf(control<QWidget>(page));
  }
  // Asks for the tab's own visible flag, which is meaningful before the box is shown. An index of
  // -1 counts as not shown.
  bool tabShown(const char* page) { return control<QTabWidget>("PageControl")->isTabVisible(tabIndex(page)); }
};

TEST_F(ConfigBoxWidgetTest, ControlsShowTheEffectiveSettings) {
  // defaults() reads the header and texts of package_, so the package has to be loaded before it
  // is called. makeBox() reads the package again, but by then the settings are already made.
  package_ = readPackage();
  UserSettings s = defaults();
  s.Seconds = 30;
  s.Stretch = 3;
  s.DisplayOrder = 2;
  // One byte for each checked effect, holding its number counted from 1: here effects 2 and 120.
  s.Effect = QByteArray("\x02\x78", 2);
  s.EffectSpeed = 8;
  s.ExitKeyboard = false;
  s.Mute = true;
  makeBox(s);
  EXPECT_EQ(control<QSpinBox>("edSeconds")->value(), 30);
  EXPECT_TRUE(control<QRadioButton>("rbMixed")->isChecked());
  EXPECT_TRUE(control<QRadioButton>("rbSizeNone")->isChecked());
  EXPECT_TRUE(control<QRadioButton>("rbPosRandom")->isChecked());
  EXPECT_TRUE(control<QGroupBox>("gbPosition")->isEnabled());
  EXPECT_EQ(control<QSlider>("tbEffectSpeed")->value(), 8);
  EXPECT_FALSE(control<QCheckBox>("cbExitKeyboard")->isChecked());
  EXPECT_TRUE(control<QCheckBox>("cbExitEscape")->isChecked());
  EXPECT_TRUE(control<QCheckBox>("cbMute")->isChecked());
  QListWidget& list = box_->effectList();
  ASSERT_EQ(list.count(), trans::kEffectCount);
  for (int row = 0; row < list.count(); ++row) {
    EXPECT_EQ(list.item(row)->text(), trans::effectName(row + 1));
    // The list counts from 0, so effect 2 is row 1 and effect 120 (0x78) is row 119. Comparing the
    // two conditions, rather than looking at those rows alone, also catches a row that is checked
    // by mistake.
    EXPECT_EQ(list.item(row)->checkState() == Qt::Checked, row == 1 || row == 119) << row;
  }
  EXPECT_EQ(box_->settings().Stretch, 3);
}

// A Stretch value that stands for none of the size and position choices leaves Resize and Center
// checked, and settings() then reports 0 instead of handing the 7 back.
TEST_F(ConfigBoxWidgetTest, StretchSevenLeavesTheDesignedChoice) {
  package_ = readPackage();
  UserSettings s = defaults();
  s.Stretch = 7;
  makeBox(s);
  EXPECT_TRUE(control<QRadioButton>("rbSizeResize")->isChecked());
  EXPECT_TRUE(control<QRadioButton>("rbPosCenter")->isChecked());
  EXPECT_FALSE(control<QGroupBox>("gbPosition")->isEnabled());
  EXPECT_EQ(box_->settings().Stretch, 0);
}

// Size and position share the one Stretch number: None with Random gives 3. Going back to Resize
// gives 0 although Random was clicked before, so a disabled position group must not leak into the
// value.
TEST_F(ConfigBoxWidgetTest, ClickingSizesEnablesPositionAndStoresTheSizeAlone) {
  makeBox();
  control<QRadioButton>("rbSizeNone")->click();
  EXPECT_TRUE(control<QGroupBox>("gbPosition")->isEnabled());
  control<QRadioButton>("rbPosRandom")->click();
  EXPECT_EQ(box_->settings().Stretch, 3);
  control<QRadioButton>("rbSizeResize")->click();
  EXPECT_FALSE(control<QGroupBox>("gbPosition")->isEnabled());
  EXPECT_EQ(box_->settings().Stretch, 0);
}

TEST_F(ConfigBoxWidgetTest, TheLastCheckedExitBoxCannotBeUnchecked) {
  makeBox();
  // The order matters. The fixture's package turns on all four ways to exit, so the first three
  // clicks clear their boxes and the fourth meets the last one still checked, which has to stay
  // checked. The checks below rely on that being cbExitKeyboard.
  const char* boxes[] = {"cbExitMouseMove", "cbExitMouseButton", "cbExitEscape", "cbExitKeyboard"};
  for (const char* name : boxes) control<QCheckBox>(name)->click();
  EXPECT_TRUE(control<QCheckBox>("cbExitKeyboard")->isChecked());
  control<QCheckBox>("cbExitKeyboard")->click();
  EXPECT_TRUE(control<QCheckBox>("cbExitKeyboard")->isChecked());
  EXPECT_TRUE(box_->settings().ExitKeyboard);
  EXPECT_FALSE(box_->settings().ExitMouseMove || box_->settings().ExitMouseButton || box_->settings().ExitESC);
}

TEST_F(ConfigBoxWidgetTest, SelectAllAndNoneReachTheList) {
  makeBox();
  control<QPushButton>("btnSelectAll")->click();
  // Effect has one byte per checked row, so its size is the number of checked effects.
  EXPECT_EQ(box_->settings().Effect.size(), trans::kEffectCount);
  // The row must be checked here, or unchecking it next would change nothing and the size could
  // not drop by one.
  EXPECT_EQ(box_->effectList().item(57)->checkState(), Qt::Checked);
  box_->effectList().item(57)->setCheckState(Qt::Unchecked);  // as a click on its box does
  EXPECT_EQ(box_->settings().Effect.size(), trans::kEffectCount - 1);
  control<QPushButton>("btnSelectNone")->click();
  EXPECT_TRUE(box_->settings().Effect.isEmpty());
}

TEST_F(ConfigBoxWidgetTest, EffectRowsAreSixteenPixelsHigh) {
  makeBox();
  box_->show();
  // Item rectangles are measured on a laid-out list, so the box is shown and the list's page made
  // current first.
  control<QTabWidget>("PageControl")->setCurrentWidget(control<QWidget>("tsEffects"));
  QListWidget& list = box_->effectList();
  EXPECT_EQ(list.visualItemRect(list.item(0)).height(), 16);
  // The distance between two row tops would also show spacing added between rows, which the height
  // alone would miss.
  EXPECT_EQ(list.visualItemRect(list.item(1)).top() - list.visualItemRect(list.item(0)).top(), 16);
}

// One makeup of a package and the Features tab expected from it. The name becomes the end of the
// test's name, so it has to be unique in the list and made of letters, digits or underscores.
struct FeatureLayoutCase {
  const char* name;
  std::vector<QByteArray> resources;
  QByteArray newsFeeds;
  bool allowUpdates;
  bool tabShown;
  std::vector<std::pair<const char*, int>> shownAt;  // visible boxes and their tops
};

// The fixture already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class FeaturesTabWidgetTest : public ConfigBoxWidgetTest,
                              public ::testing::WithParamInterface<FeatureLayoutCase> {};

TEST_P(FeaturesTabWidgetTest, FeatureBoxesFollowThePackage) {
  const FeatureLayoutCase& c = GetParam();
  for (const QByteArray& name : c.resources) builder_.resources.push_back({name, QByteArray("data")});
  builder_.texts[package::kNewsFeedsText] = c.newsFeeds;
  builder_.header.AllowUpdates = c.allowUpdates;
  makeBox();
  EXPECT_EQ(tabShown("tsFeatures"), c.tabShown);
  // Without the tab there is no layout to compare, so the case ends here.
  if (!c.tabShown) return;
  const char* all[] = {"cbFeatHideClock", "cbFeatHideCalendar", "cbFeatHideRss", "cbFeatNoAutoUpdates"};
  for (const char* name : all) {
    auto* box = control<QCheckBox>(name);
    // The names are compared as std::string because comparing two const char* would compare
    // addresses, not letters.
    auto shown = std::find_if(c.shownAt.begin(), c.shownAt.end(),
                              [name](const auto& entry) { return std::string(entry.first) == name; });
    // isHidden() is used because this test never shows the box: isVisible() would be false for
    // each check box, whatever the package holds.
    EXPECT_EQ(!box->isHidden(), shown != c.shownAt.end()) << name;
    if (shown != c.shownAt.end()) {
      EXPECT_EQ(box->y(), shown->second) << name;
    }
  }
}

// Shown boxes close up from the top in steps of 22 pixels. The clock box sits at 20 when it is
// there; without it the calendar box moves up to 20, the news box follows at 42 and the updates
// box at 64. The last argument names the tests, as in
// Packages/FeaturesTabWidgetTest.FeatureBoxesFollowThePackage/OnlyClockFace.
INSTANTIATE_TEST_SUITE_P(
    Packages, FeaturesTabWidgetTest,
    ::testing::Values(FeatureLayoutCase{"NothingToHide", {}, {}, false, false, {}},
                      FeatureLayoutCase{"OnlyClockFace", {"o:clock:face"}, {}, false, true, {{"cbFeatHideClock", 20}}},
                      FeatureLayoutCase{"CalendarNewsUpdates",
                                        {"o:cld:bg"},
                                        "http://news.example.com/feed",
                                        true,
                                        true,
                                        {{"cbFeatHideCalendar", 20}, {"cbFeatHideRss", 42}, {"cbFeatNoAutoUpdates", 64}}}),
    [](const ::testing::TestParamInfo<FeatureLayoutCase>& info) { return std::string(info.param.name); });

TEST_F(ConfigBoxWidgetTest, PackageFlagsHideTabsAndTheFirstShownTabIsCurrent) {
  builder_.header.HideGeneralTab = true;
  builder_.header.HideSoundTab = true;
  builder_.resources.push_back({"o:clock:face", "x"});
  // No settings given means the package's defaults; the second monitor is what brings up
  // gbDualMonitor.
  makeBox(std::nullopt, 2);
  EXPECT_FALSE(tabShown("tsGeneral"));
  EXPECT_FALSE(tabShown("tsSound"));
  EXPECT_TRUE(tabShown("tsPosition"));
  // With General hidden, the current page has to be one whose tab is shown, not simply the first
  // page of the control.
  EXPECT_EQ(control<QTabWidget>("PageControl")->currentWidget(), control<QWidget>("tsPosition"));
  EXPECT_FALSE(control<QGroupBox>("gbDualMonitor")->isHidden()) << "two monitors";
  EXPECT_TRUE(control<QPushButton>("btnWebsite")->isHidden()) << "no website address";
  EXPECT_TRUE(control<QLabel>("Link")->isHidden());
  EXPECT_TRUE(control<QPushButton>("btnPlaylistEditor")->isEnabled()) << "the playlist editor is there";
}

TEST_F(ConfigBoxWidgetTest, CaptionsComeFromTheCaptionTable) {
  // Entries are "original=translation", one to a line with CR LF ends. The entries differ in form
  // on purpose: "About" lacks the dots of its button, "&Resize to fit screen" lacks the star of
  // its radio button, and "R&esize to fill screen *" includes it.
  builder_.texts[package::kCaptionTranslationText] =
      "Screen Saver\r\n"
      "About=Info\r\n"
      "Close=Schliessen\r\n"
      "&Resize to fit screen=&Anpassen\r\n"
      "R&esize to fill screen *=&Fuellen *\r\n"
      "General=Allgemein\r\n"
      "Selection=Auswahl\r\n"
      "&Display each image for=&Zeige jedes Bild\r\n"
      "Dual Monitor Support=Zwei Schirme\r\n"
      "Slide From Up Left=Gleiten\r\n";
  makeBox(std::nullopt, 2);
  EXPECT_EQ(control<QPushButton>("btnAbout")->text(), QStringLiteral("Info..."));
  EXPECT_EQ(control<QPushButton>("btnClose")->text(), QStringLiteral("Schliessen"));
  // The table has no entry for this button, so it keeps its own caption.
  EXPECT_EQ(control<QPushButton>("btnWebsite")->text(), QStringLiteral("Website..."));
  // The star missing from the entry is put back after the translation, while the fill caption
  // below, whose entry contains the star, must not end up with two.
  EXPECT_EQ(control<QRadioButton>("rbSizeResize")->text(), QStringLiteral("&Anpassen *"));
  EXPECT_EQ(control<QRadioButton>("rbSizeFill")->text(), QStringLiteral("&Fuellen *"));
  EXPECT_EQ(control<QLabel>("Label12")->text(), QStringLiteral("&Zeige jedes Bild"));
  EXPECT_EQ(control<QTabWidget>("PageControl")->tabText(tabIndex("tsGeneral")), QStringLiteral("Allgemein"));
  EXPECT_EQ(control<QGroupBox>("GroupBox9")->title(), QStringLiteral("Auswahl"));
  // The single "General" entry serves both the tab and this group box.
  EXPECT_EQ(control<QGroupBox>("GroupBox10")->title(), QStringLiteral("Allgemein"));
  // This title and the effect name below have entries in the table and still stay untranslated;
  // effect names and the dual monitor title are not looked up there.
  EXPECT_EQ(control<QGroupBox>("gbDualMonitor")->title(), QStringLiteral("Dual Monitor Support"));
  EXPECT_EQ(box_->effectList().item(0)->text(), QStringLiteral("Slide From Up Left"));
  EXPECT_EQ(box_->aboutWindow().windowTitle(), QStringLiteral("Info"));
}

// Every tab caption is drawn whole: the room the style leaves for the text of
// each tab (its padding taken off) holds the caption in the tab bar's font,
// translated captions too, and the tabs still fit the box.
TEST_F(ConfigBoxWidgetTest, TranslatedTabCaptionsAreNotCut) {
  builder_.texts[package::kCaptionTranslationText] =
      "Screen Saver\r\n"
      "General=Allgemein\r\n"
      "Effects=Effekte\r\n"
      "Sound=Klang\r\n"
      "Behavior=Verhalten\r\n"
      "Features=Extras\r\n";
  builder_.resources.push_back({"o:clock:face", "x"});
  makeBox();
  box_->show();
  auto* tabs = control<QTabWidget>("PageControl");
  QTabBar* bar = tabs->tabBar();
  ASSERT_EQ(tabs->tabText(tabIndex("tsGeneral")), QStringLiteral("Allgemein"));
  for (int i = 0; i < bar->count(); ++i) {
    if (!bar->isTabVisible(i)) continue;
    // Each tab is measured once as the current tab and once with its neighbour current. The
    // remainder wraps the last tab round to the first: in a bar of five, tab 4 is measured with 4
    // and then with 0 current.
    for (int current : {i, (i + 1) % bar->count()}) {  // the selected tab is drawn shifted
      bar->setCurrentIndex(current);
      QStyleOptionTab option;
      option.initFrom(bar);
      option.rect = bar->tabRect(i);
      option.text = bar->tabText(i);
      option.shape = bar->shape();
      // initFrom() takes over the state of the whole bar and knows nothing of single tabs, so the
      // selected state has to be added by hand.
      if (current == i) option.state |= QStyle::State_Selected;
      const QRect textRoom = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar);
      // With this flag an "&" that marks a shortcut letter is not counted as a drawn character.
      const int textWidth = bar->fontMetrics().size(Qt::TextShowMnemonic, option.text).width();
      EXPECT_GE(textRoom.width(), textWidth) << option.text.toStdString() << (current == i ? " (selected)" : "");
    }
  }
  // QRect::right() is the last pixel inside the rectangle, left + width - 1, hence the limit of
  // width() - 1.
  EXPECT_LE(bar->tabRect(bar->count() - 1).right(), tabs->width() - 1)
      << "the last tab is cut off: " << bar->tabRect(bar->count() - 1).right();
}

// Centred on the screen, not on the box from a guessed frame.
TEST_F(ConfigBoxWidgetTest, TheAboutBoxShowsCentredOnTheScreen) {
  makeBox();
  // Puts the box in a corner, so that a dialog centred on the box would land clearly away from the
  // centre of the screen.
  box_->move(0, 0);
  box_->show();
  QRect shown;
  // Must be queued before the button is clicked. The click runs the dialog's own event loop and
  // returns only when the dialog closes; this call runs inside that loop, notes the position and
  // closes the dialog. Without it the test would wait for ever.
  QMetaObject::invokeMethod(
      box_.get(),
      [this, &shown] {
        shown = box_->aboutWindow().geometry();
        box_->aboutWindow().findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
      },
      Qt::QueuedConnection);
  control<QPushButton>("btnAbout")->click();
  const QRect area = box_->screen()->availableGeometry();
  // Placed before it has a frame: off by no more than the frame's width.
  EXPECT_LE(std::abs(shown.center().x() - area.center().x()), 2) << shown.x() << "," << shown.y();
  EXPECT_LE(std::abs(shown.center().y() - area.center().y()), 2) << shown.x() << "," << shown.y();
}

// One way to end the box. The test makes the same edits before each of them, so each way owes the
// same writes.
struct CloseCase {
  const char* name;
  std::function<void(configbox::ConfigBox&)> close;
};

class ClosingWritesTest : public ConfigBoxWidgetTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ClosingWritesTest, EveryWayOfClosingWritesAllTwentyValues) {
  makeBox();
  box_->show();
  control<QSpinBox>("edSeconds")->setValue(17);
  control<QRadioButton>("rbSizeResizeBig")->click();
  // Row 4 is effect 5, so the stored Effect below is a string of the single character with code 5.
  box_->effectList().item(4)->setCheckState(Qt::Checked);
  control<QCheckBox>("cbExitMouseMove")->click();
  control<QSpinBox>("edSeconds")->setFocus();

  GetParam().close(*box_);
  // Some ways of closing may need the event loop before the box is gone, so up to three seconds
  // are allowed.
  ASSERT_TRUE(waitUntil([this] { return !box_->isVisible(); }, 3000)) << "the box did not close";

  // The loop uses one index for both lists, so a wrong count has to stop the test here. The loop
  // then also fixes the order: values are written in the order of userSettingNames().
  ASSERT_EQ(store_.writes().size(), package::userSettingNames().size());
  for (size_t i = 0; i < store_.writes().size(); ++i) {
    EXPECT_EQ(store_.writes()[i].key, kKey);
    EXPECT_EQ(store_.writes()[i].name, package::userSettingNames()[static_cast<qsizetype>(i)]);
  }
  EXPECT_EQ(store_.value(kKey, QStringLiteral("Seconds"))->integer, 17);
  EXPECT_EQ(store_.value(kKey, QStringLiteral("Stretch"))->integer, 4);
  EXPECT_EQ(store_.value(kKey, QStringLiteral("Effect"))->text, QString(QChar(5)));
  EXPECT_EQ(store_.value(kKey, QStringLiteral("ExitMouseMove"))->integer, 0);
  EXPECT_EQ(store_.value(kKey, QStringLiteral("ExitESC"))->integer, 1);
  // One flush covers the whole set of values, not one per value.
  EXPECT_EQ(store_.flushCount(), 1);
  box_->saveSettings();  // the saver window's closing asks again: nothing more is written
  EXPECT_EQ(store_.writes().size(), package::userSettingNames().size());
}

// A key pressed in the box, delivered to the focused control as the system
// would: the seconds box, which leaves Esc and Enter to the box.
void pressKey(configbox::ConfigBox& box, int key) {
  QWidget* target = box.findChild<QSpinBox*>(QStringLiteral("edSeconds"));
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  // Qt hands a key press that a widget ignores on to its parent, which is how a key sent to the
  // seconds box gets to the configuration box.
  QApplication::sendEvent(target, &press);
}

// The last case goes through closeFromWindowSystem() because box.close() counts as a close by the
// program, which writes nothing, as the next test checks.
INSTANTIATE_TEST_SUITE_P(
    Ways, ClosingWritesTest,
    ::testing::Values(CloseCase{"Escape", [](configbox::ConfigBox& box) {
                                  pressKey(box, Qt::Key_Escape);
                                }},
                      CloseCase{"Return", [](configbox::ConfigBox& box) {
                                  pressKey(box, Qt::Key_Return);
                                }},
                      CloseCase{"CloseButton",
                                [](configbox::ConfigBox& box) {
                                  box.findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
                                }},
                      CloseCase{"WindowCloseButton", [](configbox::ConfigBox& box) { closeFromWindowSystem(box); }}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

// A close the program asks for itself (the runtime's answer to SIGTERM) ends
// the box without writing, edits included; the preview still ends.
TEST_F(ConfigBoxWidgetTest, AProgramCloseWritesNothing) {
  makeBox();
  box_->show();
  // An edit left unsaved, so that the empty store below shows it was dropped rather than that
  // there was nothing to write.
  control<QSpinBox>("edSeconds")->setValue(17);
  box_->effectList().setCurrentRow(119);
  // toggle() turns true once the first preview has started, so the close below meets a preview
  // that has begun.
  ASSERT_TRUE(waitUntil([&] { return box_->preview().logic().toggle(); }));
  box_->close();
  EXPECT_FALSE(box_->isVisible());
  EXPECT_TRUE(store_.writes().empty()) << store_.writes().size() << " value(s) written";
  EXPECT_EQ(store_.flushCount(), 0);
  EXPECT_FALSE(box_->settingsSaved());
  // No events are processed between close() and this check, so the close itself has to end the
  // worker.
  EXPECT_FALSE(box_->preview().workerAlive());
}

TEST_F(ConfigBoxWidgetTest, AStoreThatCannotBeWrittenIsReportedOnce) {
  makeBox();
  // Only the flush fails; the fixture's askRetry answers false, as Cancel does, so exactly one
  // message is expected.
  store_.failFlushWith(QStringLiteral("the settings could not be written to \"/ro/settings.ini\" (access denied)"));
  box_->show();
  control<QPushButton>("btnClose")->click();
  ASSERT_EQ(retryMessages_.size(), 1u);
  EXPECT_TRUE(retryMessages_[0].contains(QStringLiteral("could not be saved")));
  EXPECT_TRUE(retryMessages_[0].contains(QStringLiteral("/ro/settings.ini")));
  EXPECT_FALSE(box_->isVisible()) << "Cancel still closes the box";
}

TEST_F(ConfigBoxWidgetTest, WebsiteGetsHttpOnceAndTheAboutBoxShowsItSo) {
  builder_.texts[package::kWebsiteText] = "www.example.com";
  builder_.texts[package::kAboutText] = "A saver of <b>holiday</b> pictures.";
  makeBox();
  EXPECT_FALSE(control<QPushButton>("btnWebsite")->isHidden());
  control<QPushButton>("btnWebsite")->click();
  control<QPushButton>("btnWebsite")->click();
  ASSERT_EQ(opened_.size(), 2u);
  EXPECT_EQ(opened_[0], QStringLiteral("http://www.example.com"));
  EXPECT_EQ(opened_[1], QStringLiteral("http://www.example.com"));
  // The completed address also goes back into the package the box was given, which is the
  // fixture's own package_.
  EXPECT_EQ(package_.text(package::kWebsiteText), QStringLiteral("http://www.example.com"));

  configbox::TAboutWindow& about = box_->aboutWindow();
  // Called directly to fill in the texts, so they can be read without opening the modal dialog.
  about.FormShow();
  EXPECT_EQ(about.titleText(), QStringLiteral("Holiday"));
  EXPECT_EQ(about.aboutText(), QStringLiteral("A saver of <b>holiday</b> pictures."));
  EXPECT_TRUE(about.linkShown());
  EXPECT_EQ(about.linkText(), QStringLiteral("http://www.example.com"));
  about.LinkClick();
  EXPECT_EQ(opened_.back(), QStringLiteral("http://www.example.com"));
}

TEST_F(ConfigBoxWidgetTest, SecureWebsiteAddressStaysAsItIs) {
  builder_.texts[package::kWebsiteText] = "https://secure.example.com/";
  makeBox();
  control<QPushButton>("btnWebsite")->click();
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], QStringLiteral("https://secure.example.com/"));
}

TEST_F(ConfigBoxWidgetTest, AboutButtonShowsTheAboutBoxModally) {
  makeBox();
  box_->show();
  // Filled in by the queued call while the dialog is open. Once the click on btnAbout returns, the
  // dialog is closed again and its modal state could no longer be seen.
  bool shownModal = false;
  QMetaObject::invokeMethod(
      box_.get(),
      [this, &shownModal] {
        shownModal = box_->aboutWindow().isVisible() && box_->aboutWindow().isModal();
        box_->aboutWindow().findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
      },
      Qt::QueuedConnection);
  control<QPushButton>("btnAbout")->click();
  EXPECT_TRUE(shownModal);
  EXPECT_FALSE(box_->aboutWindow().isVisible());
}

TEST_F(ConfigBoxWidgetTest, BannerWithLinkShowsTheHandAndOpensTheLink) {
  QImage picture(550, 60, QImage::Format_RGB32);
  picture.fill(QColor(10, 120, 200));
  builder_.banner.bytes = bmp(picture);
  // The header carries the banner's length separately from its bytes, so the two have to be set
  // together.
  builder_.header.BannerSize = static_cast<int32_t>(builder_.banner.bytes.size());
  builder_.texts[package::kBannerLinkText] = "https://offers.example.com/";
  makeBox();
  EXPECT_FALSE(box_->bannerPicture().isNull());
  // The strip adds 73 pixels: 321 without a banner plus 73 is 394, and the controls panel starts
  // at 73 instead of 0.
  EXPECT_EQ(box_->boxSize(), QSize(577, 394));
  EXPECT_FALSE(control<QWidget>("BannerPlaceHolderPanel")->isHidden());
  EXPECT_EQ(control<QWidget>("ConfigControlsPanel")->y(), 73);
  auto* banner = control<QLabel>("imgBanner");
  EXPECT_EQ(banner->cursor().shape(), Qt::PointingHandCursor);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), banner->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  // The release of the left button alone, with no press before it, has to open the link.
  QApplication::sendEvent(banner, &release);
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], QStringLiteral("https://offers.example.com/"));
}

TEST_F(ConfigBoxWidgetTest, WithoutBannerTheStripGoes) {
  makeBox();
  EXPECT_EQ(box_->boxSize(), QSize(577, 321));
  EXPECT_EQ(box_->size(), QSize(577, 321));
  EXPECT_TRUE(control<QWidget>("BannerPlaceHolderPanel")->isHidden());
  EXPECT_EQ(control<QWidget>("ConfigControlsPanel")->y(), 0);
}

// Damaged or odd package data: the box opens as usual on its designed defaults.
TEST_F(ConfigBoxWidgetTest, BadPackageDataOpensTheBoxNormally) {
  // Drops the name that SetUp put in as well, so the about box has to fall back on its built-in
  // title and text.
  builder_.texts = {};  // no name, no about text, no website
  // The values 0, 121 and 255 match no effect, so the set comes out empty. The length is given
  // because the first byte is zero and would otherwise end the array at once.
  builder_.texts[package::kEffectSetText] = QByteArray("\x00\x79\xff", 3);
  builder_.header.DefaultStretch = -1;
  // Starts like a bitmap but cannot be decoded. Whether the strip stays depends on there being
  // banner data, not on a readable picture.
  builder_.banner.bytes = QByteArray("BM this is not a picture at all");
  builder_.header.BannerSize = static_cast<int32_t>(builder_.banner.bytes.size());
  makeBox();
  box_->show();
  EXPECT_TRUE(box_->bannerPicture().isNull());
  EXPECT_FALSE(control<QWidget>("BannerPlaceHolderPanel")->isHidden()) << "an unreadable banner keeps the strip";
  EXPECT_TRUE(control<QRadioButton>("rbSizeResize")->isChecked());
  EXPECT_TRUE(box_->settings().Effect.isEmpty());
  EXPECT_TRUE(control<QPushButton>("btnWebsite")->isHidden());
  configbox::TAboutWindow& about = box_->aboutWindow();
  about.FormShow();
  EXPECT_EQ(about.titleText(), QStringLiteral("Screen Saver"));
  EXPECT_EQ(about.aboutText(), QStringLiteral("Version 1.0"));
  EXPECT_FALSE(about.linkShown());
  control<QPushButton>("btnWebsite")->click();  // hidden; even a click opens nothing
  EXPECT_TRUE(opened_.empty());
}

// Both images are brought to one format first, because QImage's own comparison also looks at the
// format and could tell apart pictures that look the same.
bool samePixels(const QImage& a, const QImage& b) {
  return a.size() == b.size() &&
         a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

TEST_F(ConfigBoxWidgetTest, PreviewPlaysTheHighlightedEffectBetweenTheSamples) {
  makeBox();
  box_->show();
  configbox::EffectPreviewWidget& preview = box_->preview();
  EXPECT_EQ(preview.size(), configbox::kPreviewSampleSize);
  EXPECT_TRUE(samePixels(preview.picture(), configbox::previewSample2())) << "the second sample at first";
  EXPECT_EQ(preview.timer().interval(), 200);
  EXPECT_TRUE(preview.timer().isActive());

  const QImage first = configbox::previewSample1();
  const QImage second = configbox::previewSample2();
  // If the two samples were alike, the picture checks below would pass without any preview having
  // played.
  ASSERT_FALSE(samePixels(first, second));
  box_->effectList().setCurrentRow(12);  // a keyboard move counts as a click
  // Waits for the start before waiting for the end: workerAlive() is also false while no worker
  // has begun, so the second wait alone could pass too early.
  ASSERT_TRUE(waitUntil([&] { return preview.logic().toggle(); })) << "no preview started";
  ASSERT_TRUE(waitUntil([&] { return !preview.workerAlive(); }));
  // Lets events still queued when the worker ended be handled before the picture is read.
  QApplication::processEvents();
  EXPECT_TRUE(samePixels(preview.picture(), first)) << "the preview ends on the first sample";

  // A second click plays again the other way round.
  box_->lbEffectsClick();
  // toggle() flips with each preview: true after the first, false after the second, which
  // therefore ends on the second sample.
  ASSERT_TRUE(waitUntil([&] { return !preview.logic().toggle(); }));
  ASSERT_TRUE(waitUntil([&] { return !preview.workerAlive(); }));
  QApplication::processEvents();
  EXPECT_TRUE(samePixels(preview.picture(), second));
}

TEST_F(ConfigBoxWidgetTest, ClosingDuringAPreviewEndsIt) {
  makeBox();
  box_->show();
  box_->effectList().setCurrentRow(119);
  ASSERT_TRUE(waitUntil([&] { return box_->preview().logic().toggle(); }));
  box_->close();
  EXPECT_FALSE(box_->preview().workerAlive());
  EXPECT_FALSE(box_->preview().timer().isActive());
}

// Every control's caption fits its control and no two shown controls of one
// panel overlap, in the designed font.
TEST_F(ConfigBoxWidgetTest, NothingIsClippedOrOverlapping) {
  // Turns on the optional parts, and two monitors below, so that as many controls as possible
  // share the pages while the layout is measured.
  builder_.header.CustomPlaylistAllowed = true;
  builder_.header.MusicCount = 2;
  builder_.header.AllowUpdates = true;
  builder_.texts[package::kWebsiteText] = "www.example.com";
  builder_.texts[package::kNewsFeedsText] = "http://news.example.com/";
  builder_.resources.push_back({"o:clock:face", "x"});
  builder_.resources.push_back({"o:cld:bg", "x"});
  makeBox(std::nullopt, 2);
  box_->show();
  auto* tabs = control<QTabWidget>("PageControl");
  for (int t = 0; t < tabs->count(); ++t) {
    // Each page is made current and its events are run, so that it has its real size before it is
    // measured.
    tabs->setCurrentIndex(t);
    QApplication::processEvents();
    const QWidget* page = tabs->widget(t);
    EXPECT_LE(page->childrenRect().bottom(), page->rect().bottom()) << "tab " << t << " is cut at the bottom";
    EXPECT_LE(page->childrenRect().right(), page->rect().right()) << "tab " << t << " is cut at the right";
  }
  for (QWidget* widget : box_->findChildren<QWidget*>()) {
    // isHidden() is true only for a widget hidden itself, not for one inside a hidden page, so
    // controls on tabs that are not current are still checked. The test on window() leaves out the
    // controls of other windows, such as the about box.
    if (widget->isHidden() || widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_")) ||
        widget->parentWidget() == nullptr || widget->parentWidget()->objectName().startsWith(QLatin1String("qt_")) ||
        widget->window() != box_.get()) {
      continue;  // Qt's own parts of a control are the control's business
    }
    const std::string name = widget->objectName().toStdString();
    if (qobject_cast<QAbstractButton*>(widget) != nullptr || qobject_cast<QLabel*>(widget) != nullptr) {
      // The banner label holds a picture, not a caption, so its size hint says nothing about cut
      // text.
      if (widget->objectName() != QLatin1String("imgBanner")) {
        EXPECT_LE(widget->sizeHint().width(), widget->width()) << name << " cuts its caption";
        // Up to two pixels of height may be missing; the width above has no such allowance.
        EXPECT_LE(widget->sizeHint().height(), widget->height() + 2) << name;
      }
    }
    const QRect inParent = widget->geometry();
    EXPECT_TRUE(widget->parentWidget()->rect().contains(inParent)) << name << " reaches outside its parent";
    for (QWidget* sibling : widget->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (sibling == widget || sibling->isHidden() || sibling->objectName().isEmpty() ||
          sibling->objectName().startsWith(QLatin1String("qt_"))) {
        continue;
      }
      // A pair is compared from the widget whose name sorts first: btnAbout is compared with
      // btnClose, but btnClose skips btnAbout.
      if (sibling->objectName() < widget->objectName()) continue;  // each pair once
      EXPECT_FALSE(inParent.intersects(sibling->geometry()))
          << name << " overlaps " << sibling->objectName().toStdString();
    }
  }
}

}  // namespace
