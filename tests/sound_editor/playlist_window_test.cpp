#include "playlist_window.h"

#include "custom_playlist.h"
#include "memory_settings_store.h"
#include "null_player.h"
#include "ui_playlist_window.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>

using sound::TPlaylistWindow;

namespace {

class PlaylistWindowTest : public ::testing::Test {
 protected:
  // services() hands out lambdas that hold this and use the other members. window_ is declared
  // last, so those members exist before it is built and are destroyed after it.
  PlaylistWindowTest() : window_(captions_, services()) {}

  TPlaylistWindow::Services services() {
    TPlaylistWindow::Services s;
    s.makePlayer = [this] {
      auto player = std::make_unique<sound::NullPlayer>();
      // The window owns the player and the fixture keeps a plain pointer for looking at it. The
      // pointer stays null until the window asks for a player, which the preview test relies on.
      player_ = player.get();
      return player;
    };
    s.chooseFiles = [this](QWidget*, const QString& folder, const QStringList& filters) {
      askedFolder_ = folder;
      filters_ = filters;
      // An empty chosen_ plays the part of a cancelled dialog.
      return chosen_;
    };
    s.reportMissing = [this](const QString& message) { messages_.append(message); };
    return s;
  }

  // The six buttons the list's content switches on and off.
  std::vector<bool> sixEnabled() {
    // The order is Remove, Remove All, Up, Down, Play, Stop; kAllOn and kAllOff have one entry for
    // each.
    auto& ui = window_.ui();
    return {ui.btnMelodyDelete->isEnabled(), ui.btnMelodyDelAll->isEnabled(), ui.btnMelodyUp->isEnabled(),
            ui.btnMelodyDown->isEnabled(),   ui.btnPlay->isEnabled(),         ui.btnStop->isEnabled()};
  }

  package::CaptionTable captions_;
  sound::NullPlayer* player_ = nullptr;
  QStringList chosen_;
  QString askedFolder_;
  QStringList filters_;
  QStringList messages_;
  TPlaylistWindow window_;
};

const std::vector<bool> kAllOn(6, true);
const std::vector<bool> kAllOff(6, false);

TEST_F(PlaylistWindowTest, IsLaidOutAsDesigned) {
  auto& ui = window_.ui();
  EXPECT_EQ(window_.size(), QSize(486, 320));
  EXPECT_EQ(window_.windowTitle(), "My Playlist");
  // Rectangles are x, y, width, height. The Up and Down pair fills the same column as Add: Up
  // covers 384 to 424, Down starts at 432, and both 432 + 41 and 384 + 89 give 473.
  const struct {
    QWidget* widget;
    QRect rect;
  } places[] = {
      {ui.lbMelodies, {16, 16, 353, 289}},    {ui.btnMelodyAdd, {384, 16, 89, 25}},
      {ui.btnMelodyDelete, {384, 48, 89, 25}}, {ui.btnMelodyDelAll, {384, 80, 89, 25}},
      {ui.btnMelodyUp, {384, 112, 41, 25}},    {ui.btnMelodyDown, {432, 112, 41, 25}},
      {ui.btnPlay, {384, 208, 41, 25}},        {ui.btnStop, {432, 208, 41, 25}},
      {ui.btnClose, {384, 280, 89, 25}},
  };
  for (const auto& p : places) EXPECT_EQ(p.widget->geometry(), p.rect) << p.widget->objectName().toStdString();
  // Only the position is compared, since the label's width depends on its caption.
  EXPECT_EQ(ui.lblSoundPreview->pos(), QPoint(392, 184));
  // Captions as translated: "Add" keeps no dots without a translation.
  EXPECT_EQ(ui.btnMelodyAdd->text(), "Add");
  EXPECT_EQ(ui.btnMelodyDelete->text(), "Remove");
  EXPECT_EQ(ui.btnMelodyDelAll->text(), "Remove All");
  EXPECT_EQ(ui.lblSoundPreview->text(), "Sound Preview");
  EXPECT_EQ(ui.btnClose->text(), "Close");
  EXPECT_EQ(sixEnabled(), kAllOff);
}

TEST_F(PlaylistWindowTest, TheFilterIsTheDesignedOne) {
  chosen_ = {};
  window_.btnMelodyAddClick();
  EXPECT_EQ(filters_, (QStringList{"Audio Files (*.mid;*.mp3;*wma;*.wav) (*.wav *.mid *.mp3 *wma)",
                                   "MIDI Files (*.mid) (*.mid)", "MP3 Files (*.mp3) (*.mp3)",
                                   "Wave Files (*.wav) (*.wav)", "Windows Media Audio (*wma) (*wma)"}));
  EXPECT_EQ(sixEnabled(), kAllOff) << "cancelled on an empty list";
}

TEST_F(PlaylistWindowTest, AddingThreeFilesSelectsTheFirstAndEnablesTheSix) {
  chosen_ = {"/music/a.mp3", "/music/b.wav", "/music/a.mp3"};
  window_.btnMelodyAddClick();
  EXPECT_EQ(window_.files(), chosen_) << "in the dialog's order, a repeated file added again";
  EXPECT_EQ(window_.selectedRow(), 0);
  EXPECT_EQ(sixEnabled(), kAllOn);
  // The folder of the added files is remembered, and the next click offers it to the dialog.
  EXPECT_EQ(window_.initialFolder(), "/music");
  chosen_ = {"/other/c.mid"};
  window_.btnMelodyAddClick();
  EXPECT_EQ(askedFolder_, "/music");
  EXPECT_EQ(window_.files().last(), "/other/c.mid");
  EXPECT_EQ(window_.selectedRow(), 0) << "the selection stays";
}

TEST_F(PlaylistWindowTest, RemovingSelectsTheRowInItsPlaceOrTheNewLast) {
  window_.setFiles({"a", "b", "c"});
  // Removing the last of three rows leaves indexes 0 and 1, so the selection falls back to 1.
  // Removing row 0 after that keeps index 0, which is now "b".
  window_.selectRow(2);
  window_.btnMelodyDeleteClick();
  EXPECT_EQ(window_.files(), (QStringList{"a", "b"}));
  EXPECT_EQ(window_.selectedRow(), 1);
  window_.selectRow(0);
  window_.btnMelodyDeleteClick();
  EXPECT_EQ(window_.files(), QStringList{"b"});
  EXPECT_EQ(window_.selectedRow(), 0);
  EXPECT_EQ(sixEnabled(), kAllOn);
  window_.btnMelodyDeleteClick();
  EXPECT_TRUE(window_.files().isEmpty());
  EXPECT_EQ(sixEnabled(), kAllOff);

  window_.setFiles({"a", "b"});
  window_.btnMelodyDelAllClick();
  EXPECT_TRUE(window_.files().isEmpty());
  EXPECT_EQ(sixEnabled(), kAllOff);
}

// The selection follows the moved row: "b" in row 1 moved up lands in row 0 and stays selected. Up
// on the first row and Down on the last change neither the order nor the selection.
TEST_F(PlaylistWindowTest, UpAndDownMoveTheSelectedRowWithinTheList) {
  const struct {
    int row;
    bool up;
    QStringList expected;
    int selected;
  } cases[] = {
      {1, true, {"b", "a", "c"}, 0},  {0, true, {"a", "b", "c"}, 0},  {1, false, {"a", "c", "b"}, 2},
      {2, false, {"a", "b", "c"}, 2}, {2, true, {"a", "c", "b"}, 1},
  };
  for (const auto& c : cases) {
    // The window is shared by all cases, so the list is filled anew to undo the previous move.
    window_.setFiles({"a", "b", "c"});
    window_.selectRow(c.row);
    c.up ? window_.btnMelodyUpClick() : window_.btnMelodyDownClick();
    EXPECT_EQ(window_.files(), c.expected) << c.row << c.up;
    EXPECT_EQ(window_.selectedRow(), c.selected) << c.row << c.up;
  }
}

TEST_F(PlaylistWindowTest, PreviewPlaysAnExistingFileAndReportsAMissingOne) {
  QTemporaryDir dir;
  const QString present = dir.filePath("present.wav");
  // Opening for writing creates an empty file. That is enough here, because the null player stands
  // in for real playback.
  QFile(present).open(QIODevice::WriteOnly);
  window_.setFiles({dir.filePath("missing.wav"), present});
  // No row has been chosen yet, so this also shows that filling the list selects row 0, the
  // missing file.
  window_.btnPlayClick();
  EXPECT_EQ(messages_, QStringList{"Specified file does not exist."});
  // The file is checked before a player is made, so a missing one creates none.
  EXPECT_EQ(player_, nullptr);
  window_.selectRow(1);
  window_.btnPlayClick();
  ASSERT_NE(player_, nullptr);
  EXPECT_TRUE(player_->playing());
  EXPECT_EQ(player_->fileName(), present);
  window_.btnCloseClick();
  EXPECT_TRUE(player_->playing()) << "closing the editor leaves the preview playing";
  window_.btnStopClick();
  EXPECT_FALSE(player_->playing());
}

TEST_F(PlaylistWindowTest, TheListWrittenIsTheRowsInTheirFinalOrder) {
  package::MemorySettingsStore store;
  // The empty second entry is dropped on loading, so the three remaining files take rows 0 to 2
  // and "/m/4.mp3" is the row moved up below.
  sound::CustomPlaylist::SaveCustomPlayList(store, "Holiday", {"/m/1.mp3", "", "/m/3.mp3", "/m/4.mp3"});
  window_.LoadCustomPlayList(store, "Holiday");
  EXPECT_EQ(window_.files(), (QStringList{"/m/1.mp3", "/m/3.mp3", "/m/4.mp3"})) << "empty entries are left out";
  EXPECT_EQ(window_.selectedRow(), 0);
  window_.selectRow(2);
  window_.btnMelodyUpClick();
  ASSERT_TRUE(window_.SaveCustomPlayList(store, "Holiday"));
  // Read back from the store without the window, so this compares what was really saved and not
  // what the list shows.
  EXPECT_EQ(sound::CustomPlaylist::LoadCustomPlayListNoWindow(store, "Holiday"),
            (QStringList{"/m/1.mp3", "/m/4.mp3", "/m/3.mp3"}));
}

}  // namespace

namespace {

struct PreviewLabelCase {
  // Becomes the suffix of the test's name, where GoogleTest accepts only letters, digits and
  // underscores.
  const char* name;
  const char* translation;  // of "Sound Preview"; empty: none
};

class PreviewLabelTest : public ::testing::TestWithParam<PreviewLabelCase> {};

// The caption over Play and Stop is drawn whole in the dialog's font and stays
// inside the window; the designed 81 pixels cut "Sound Preview" short.
TEST_P(PreviewLabelTest, TheCaptionIsNotCut) {
  // The table is a section title on one line and caption=translation on the next; load is then
  // asked for that section by its title.
  const QString table = QStringLiteral("Screen Saver\r\nSound Preview=") + QString::fromUtf8(GetParam().translation);
  const package::CaptionTable captions = *GetParam().translation != '\0'
                                             ? package::CaptionTable::load(table, QStringLiteral("Screen Saver"))
                                             : package::CaptionTable{};
  TPlaylistWindow window(captions);
  const QLabel& label = *window.ui().lblSoundPreview;
  // Measured with the label's own font, so the check holds for whichever font the machine
  // supplies.
  const int textWidth = label.fontMetrics().horizontalAdvance(label.text());
  EXPECT_GE(label.contentsRect().width(), textWidth) << label.text().toStdString();
  EXPECT_GE(label.x(), 0);
  // QRect::right() is the last pixel covered, x + width - 1. At the designed place that is 392 +
  // 81 - 1 = 472, and a window 486 wide ends at pixel 485.
  EXPECT_LE(label.geometry().right(), window.width() - 1) << "inside the window";
  EXPECT_EQ(label.y(), 184);
  EXPECT_GE(label.width(), 81) << "never narrower than designed";
}

INSTANTIATE_TEST_SUITE_P(Captions, PreviewLabelTest,
                         ::testing::Values(PreviewLabelCase{"Designed", ""},
                                           PreviewLabelCase{"LongTranslation", "Vorschau der Klangdatei"}),
                         [](const ::testing::TestParamInfo<PreviewLabelCase>& info) { return info.param.name; });

// Centred from the screen, not from the parent and a guessed frame: the box
// that opens the editor sits in the screen's top-left corner here.
TEST(PlaylistWindowPlacement, ShowsCentredOnTheScreen) {
  QWidget box;
  box.setGeometry(0, 0, 577, 321);
  box.show();
  // Declared after its parent and so destroyed first, which takes it off the parent's child list;
  // the parent would otherwise delete an object that lives on the stack.
  TPlaylistWindow window(package::CaptionTable{}, {}, &box);
  window.show();
  const QRect area = box.screen()->availableGeometry();
  // The window is placed before it has a frame: its centre may be off by the
  // frame's width (none without a window manager), never by a guess.
  const QPoint off = window.geometry().center() - area.center();
  EXPECT_LE(std::abs(off.x()), 2) << "screen " << area.width() << "x" << area.height();
  EXPECT_LE(std::abs(off.y()), 2) << "screen " << area.width() << "x" << area.height();
  window.hide();
}

}  // namespace
