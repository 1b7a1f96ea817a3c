#pragma once

#include "caption_table.h"
#include "media_player.h"
#include "settings_store.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Ui {
class PlaylistWindowForm;
}

namespace sound {

// The file filter of the "Add..." dialog, as the saver's authors wrote it:
// "description|patterns" pairs (the Windows Media pattern is "*wma").
inline constexpr char kMelodyFilter[] =
    "Audio Files (*.mid;*.mp3;*wma;*.wav)|*.wav;*.mid;*.mp3;*wma|MIDI Files (*.mid)|*.mid|MP3 Files (*.mp3)|*.mp3|"
    "Wave Files (*.wav)|*.wav|Windows Media Audio (*wma)|*wma";

// The same filter as Qt's file dialog takes it: each description followed by
// its patterns in parentheses (which the dialog hides, showing the
// description as written).
QStringList qtNameFilters(const QString& filter);

// "My Playlist": the editor of the user's own playlist, a modal dialog of
// the configuration box. Its list is read from the settings before it opens
// and written back after it closes, however it was closed.
class TPlaylistWindow : public QDialog {
  Q_OBJECT
 public:
  struct Services {
    std::function<std::unique_ptr<MediaPlayer>()> makePlayer;  // empty: libmpv
    // The "Add..." dialog: the chosen files, empty when cancelled. Empty: QFileDialog.
    std::function<QStringList(QWidget* parent, const QString& folder, const QStringList& filters)> chooseFiles;
    // A preview of a missing file. Empty: an error message box.
    std::function<void(const QString& message)> reportMissing;
    QString applicationTitle;  // the caption of the message box
  };

  explicit TPlaylistWindow(const package::CaptionTable& captions, Services services = {}, QWidget* parent = nullptr);
  ~TPlaylistWindow() override;

  // Fills the list from the settings (empty values left out), then the buttons.
  void LoadCustomPlayList(const package::SettingsStore& store, const QString& saverName);
  // Writes the rows in their order as "item0" ...
  bool SaveCustomPlayList(package::SettingsStore& store, const QString& saverName) const;

  QStringList files() const;
  void setFiles(const QStringList& files);  // then the buttons, as after loading
  int selectedRow() const;
  void selectRow(int row);
  const QString& initialFolder() const { return initialFolder_; }
  MediaPlayer* previewPlayer() { return MPlay_.get(); }

  // Handlers.
  void btnMelodyAddClick();
  void btnMelodyDeleteClick();
  void btnMelodyDelAllClick();
  void btnMelodyUpClick();
  void btnMelodyDownClick();
  void btnPlayClick();
  void btnStopClick();
  void btnCloseClick();

  Ui::PlaylistWindowForm& ui() { return *ui_; }

  // Centred on the screen each time it is shown.
  void setVisible(bool visible) override;

 private:
  void FormCreate(const package::CaptionTable& captions);
  void refreshButtons();
  void addRow(const QString& file);
  void moveSelected(int by);

  std::unique_ptr<Ui::PlaylistWindowForm> ui_;
  Services services_;
  std::unique_ptr<MediaPlayer> MPlay_;
  QString initialFolder_;
};

}  // namespace sound
