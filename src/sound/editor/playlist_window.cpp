/*
 * Runs a modal editor for an ordered list of file paths, in which the rows of the list widget are
 * the only copy of the data: loading fills them, the buttons change them in place and saving reads
 * them back in order. Whatever adds or removes rows ends in refreshButtons(), which restores a
 * selection and sets the enabled state of the buttons. File choice, the missing-file report and
 * the preview player can be replaced through Services, with Qt's dialogs and MpvPlayer as
 * defaults.
 */
#include "playlist_window.h"

#include "custom_playlist.h"
#include "dialog_placement.h"
#include "mpv_player.h"
#include "ui_playlist_window.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QListWidgetItem>
#include <QMessageBox>
#include <QStyle>

namespace sound {
namespace {

constexpr int kRowHeight = 16;
constexpr int kLabelMargin = 4;  // between a widened label and the window's right edge

}  // namespace

QStringList qtNameFilters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  // Parts go in pairs, so "A|*.mid;*.mp3" becomes "A (*.mid *.mp3)": Qt separates patterns by
  // spaces. A last part without a partner is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters.append(parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')'));
  }
  return filters;
}

TPlaylistWindow::TPlaylistWindow(const package::CaptionTable& captions, Services services, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::PlaylistWindowForm>()), services_(std::move(services)) {
  // setupUi() makes the widgets that FormCreate() captions, measures and connects, so it has to
  // come first.
  ui_->setupUi(this);
  FormCreate(captions);
}

// Defined here, where the form class is complete: the header only declares it, and unique_ptr
// needs the full type to delete it.
TPlaylistWindow::~TPlaylistWindow() = default;

void TPlaylistWindow::FormCreate(const package::CaptionTable& captions) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(size());
  setModal(true);
  setWindowTitle(captions.translate(QStringLiteral("My Playlist")));
  // "Add" without the dots when the package does not translate it.
  ui_->btnMelodyAdd->setText(captions.translate(QStringLiteral("Add")));
  ui_->btnMelodyDelete->setText(captions.translate(QStringLiteral("Remove")));
  ui_->btnMelodyDelAll->setText(captions.translate(QStringLiteral("Remove All")));
  // The text has to be set before fitLabel(), which measures it.
  ui_->lblSoundPreview->setText(captions.translate(QStringLiteral("Sound Preview")));
  // Designed 81 wide, which cuts the caption in most fonts: as wide as its text.
  DialogPlacement::fitLabel(*ui_->lblSoundPreview, width() - kLabelMargin);
  ui_->btnClose->setText(captions.translate(QStringLiteral("Close")));
  ui_->btnMelodyUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  ui_->btnMelodyDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  ui_->btnPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  ui_->btnStop->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
  connect(ui_->btnMelodyAdd, &QPushButton::clicked, this, &TPlaylistWindow::btnMelodyAddClick);
  connect(ui_->btnMelodyDelete, &QPushButton::clicked, this, &TPlaylistWindow::btnMelodyDeleteClick);
  connect(ui_->btnMelodyDelAll, &QPushButton::clicked, this, &TPlaylistWindow::btnMelodyDelAllClick);
  connect(ui_->btnMelodyUp, &QToolButton::clicked, this, &TPlaylistWindow::btnMelodyUpClick);
  connect(ui_->btnMelodyDown, &QToolButton::clicked, this, &TPlaylistWindow::btnMelodyDownClick);
  connect(ui_->btnPlay, &QToolButton::clicked, this, &TPlaylistWindow::btnPlayClick);
  connect(ui_->btnStop, &QToolButton::clicked, this, &TPlaylistWindow::btnStopClick);
  connect(ui_->btnClose, &QPushButton::clicked, this, &TPlaylistWindow::btnCloseClick);
}

void TPlaylistWindow::setVisible(bool visible) {
  // Only a change from hidden to shown centres the window; showing it again while visible leaves
  // it where the user dragged it.
  if (visible && !isVisible()) DialogPlacement::centreOnScreen(*this);
  QDialog::setVisible(visible);
}

void TPlaylistWindow::LoadCustomPlayList(const package::SettingsStore& store, const QString& saverName) {
  setFiles(CustomPlaylist::LoadCustomPlayList(store, saverName));
}

bool TPlaylistWindow::SaveCustomPlayList(package::SettingsStore& store, const QString& saverName) const {
  return CustomPlaylist::SaveCustomPlayList(store, saverName, files());
}

QStringList TPlaylistWindow::files() const {
  QStringList list;
  // The row's text is the path itself, so changing how rows are displayed would change what is
  // saved.
  for (int row = 0; row < ui_->lbMelodies->count(); ++row) list.append(ui_->lbMelodies->item(row)->text());
  return list;
}

void TPlaylistWindow::setFiles(const QStringList& files) {
  ui_->lbMelodies->clear();
  for (const QString& file : files) addRow(file);
  refreshButtons();
}

int TPlaylistWindow::selectedRow() const {
  const QList<QListWidgetItem*> selected = ui_->lbMelodies->selectedItems();
  // Asks for the selection, not the current row, because Qt can have a current row that is not
  // selected. −1 means none.
  return selected.isEmpty() ? -1 : ui_->lbMelodies->row(selected.first());
}

void TPlaylistWindow::selectRow(int row) {
  // ClearAndSelect makes the row both current and the sole selected one, which selectedRow()
  // relies on.
  ui_->lbMelodies->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

void TPlaylistWindow::addRow(const QString& file) {
  // Giving the list as parent appends the item and makes the list its owner.
  auto* item = new QListWidgetItem(file, ui_->lbMelodies);
  item->setSizeHint(QSize(0, kRowHeight));
}

void TPlaylistWindow::refreshButtons() {
  const bool any = ui_->lbMelodies->count() > 0;
  // clear() drops the selection too, so a list that has rows falls back to the first one before
  // the buttons that act on a selection are enabled.
  if (any && selectedRow() < 0) selectRow(0);
  // The casts give push buttons and tool buttons one common type, without which the braced list
  // would not compile.
  for (QWidget* button : {static_cast<QWidget*>(ui_->btnMelodyDelete), static_cast<QWidget*>(ui_->btnMelodyDelAll),
                          static_cast<QWidget*>(ui_->btnMelodyUp), static_cast<QWidget*>(ui_->btnMelodyDown),
                          static_cast<QWidget*>(ui_->btnPlay), static_cast<QWidget*>(ui_->btnStop)}) {
    button->setEnabled(any);
  }
}

void TPlaylistWindow::btnMelodyAddClick() {
  const QStringList filters = qtNameFilters(QString::fromLatin1(kMelodyFilter));
  QStringList chosen;
  if (services_.chooseFiles) {
    chosen = services_.chooseFiles(this, initialFolder_, filters);
  } else {
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(filters);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setDirectory(initialFolder_);
    dialog.setSizeGripEnabled(true);
    // A cancelled dialog leaves the choice empty: no row is added and the remembered folder stays.
    if (dialog.exec() == QDialog::Accepted) chosen = dialog.selectedFiles();
  }
  for (const QString& file : chosen) addRow(QFileInfo(file).absoluteFilePath());
  if (!chosen.isEmpty()) initialFolder_ = QFileInfo(chosen.first()).absolutePath();
  refreshButtons();
}

void TPlaylistWindow::btnMelodyDeleteClick() {
  const int row = selectedRow();
  if (row >= 0) {
    // takeItem() hands the item over to the caller, so it must be deleted here.
    delete ui_->lbMelodies->takeItem(row);
    const int count = ui_->lbMelodies->count();
    // The selection goes to the row that moved up into the gap, or to the new last one: of four
    // rows, deleting row 1 selects row 1, deleting row 3 selects row 2.
    if (count > 0) selectRow(row < count ? row : count - 1);
  }
  refreshButtons();
}

void TPlaylistWindow::btnMelodyDelAllClick() {
  ui_->lbMelodies->clear();
  refreshButtons();
}

void TPlaylistWindow::moveSelected(int by) {
  const int row = selectedRow();
  const int target = row + by;
  // The row needs its own test: with nothing selected, −1 moved down by 1 gives target 0, which
  // passes the range check.
  if (row < 0 || target < 0 || target >= ui_->lbMelodies->count()) return;
  QListWidgetItem* item = ui_->lbMelodies->takeItem(row);
  // The target counts in the list without the item, which is also its final row: of four rows, row
  // 1 moved down is taken out, leaving three, and goes in at 2. The list owns it again.
  ui_->lbMelodies->insertItem(target, item);
  // Taking the item out lost its selection; selecting it again lets repeated clicks carry the same
  // entry on.
  selectRow(target);
}

void TPlaylistWindow::btnMelodyUpClick() { moveSelected(-1); }

void TPlaylistWindow::btnMelodyDownClick() { moveSelected(1); }

void TPlaylistWindow::btnPlayClick() {
  const int row = selectedRow();
  if (row < 0) return;
  const QString file = ui_->lbMelodies->item(row)->text();
  if (!QFileInfo(file).isFile()) {
    const QString message = QStringLiteral("Specified file does not exist.");
    if (services_.reportMissing) {
      services_.reportMissing(message);
    } else {
      QMessageBox::critical(this, services_.applicationTitle, message);
    }
    return;
  }
  // Made on the first preview that finds its file, then kept for later ones.
  if (!MPlay_) MPlay_ = services_.makePlayer ? services_.makePlayer() : std::make_unique<MpvPlayer>();
  MPlay_->close();
  MPlay_->play(file);
}

void TPlaylistWindow::btnStopClick() {
  // Until a preview has been played there is no player to close.
  if (MPlay_) MPlay_->close();
}

void TPlaylistWindow::btnCloseClick() { close(); }

}  // namespace sound
