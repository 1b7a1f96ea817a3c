#include "config_box_fixture.h"
#include "custom_playlist.h"

#include <QPushButton>

namespace {

using PlaylistEditorButtonTest = ConfigBoxFixture;

// "Edit My Playlist...": the stored list goes into the editor, and whatever
// the editor holds when it closes is written back.
TEST_F(PlaylistEditorButtonTest, LoadsEditsAndSavesTheOwnPlaylist) {
  builder_.header.CustomPlaylistAllowed = true;
  sound::CustomPlaylist::SaveCustomPlayList(store_, "Holiday", {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"});
  makeBox();
  auto* button = control<QPushButton>("btnPlaylistEditor");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isEnabled());

  QStringList seen;
  runPlaylistEditor_ = [&seen](sound::TPlaylistWindow& editor) {
    seen = editor.files();
    editor.selectRow(0);
    editor.btnMelodyDeleteClick();
    editor.btnCloseClick();
  };
  button->click();
  EXPECT_EQ(seen, (QStringList{"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"}));
  EXPECT_EQ(sound::CustomPlaylist::LoadCustomPlayListNoWindow(store_, "Holiday"),
            (QStringList{"/m/b.mp3", "/m/c.mp3"}));

  // The next opening reads the list afresh into the same editor.
  sound::TPlaylistWindow* editor = box_->playlistWindow();
  runPlaylistEditor_ = [&seen](sound::TPlaylistWindow& shown) { seen = shown.files(); };
  button->click();
  EXPECT_EQ(box_->playlistWindow(), editor);
  EXPECT_EQ(seen, (QStringList{"/m/b.mp3", "/m/c.mp3"}));
}

}  // namespace
