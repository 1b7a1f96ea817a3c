/*
 * Connects the widgets of a settings form to a model that holds their values and rules. The
 * constructor prepares the model from the settings and the package, copies it to the widgets, lays
 * them out and connects the signals last. From then on a plain value goes straight from its widget
 * into the model, while a change with a rule goes through applyChange, which copies the whole
 * model back to the widgets. Closing passes through an event filter on the top-level window, where
 * saveSettings writes the model's values if the user asked for the close.
 */
#include "config_box.h"

#include "effect_list_delegate.h"
#include "effect_preview_widget.h"
#include "effect_table.h"
#include "extraction.h"
#include "qsettings_store.h"
#include "rename_form_controls.h"
#include "settings_saver.h"
#include "ui_config_box.h"
#include "url_opener.h"
#include "website_address.h"
#include "windows1252.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace configbox {
namespace {

using package::StretchSize;

constexpr int kBoxFontPixelSize = 11;

QFont boxFont() {
  QFont font;
  font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
  font.setPixelSize(kBoxFontPixelSize);
  return font;
}

// Sets a widget while its signals are blocked; the blocker restores the former state when it goes
// out of scope. Without it, syncFromModel would set off the handlers of connectControls, and those
// that call applyChange would start another sync in the middle of the first.
template <typename Widget, typename Setter>
void quietly(Widget* widget, Setter&& set) {
  const QSignalBlocker blocker(widget);
  set(widget);
}

}  // namespace

ConfigBox::ConfigBox(package::SaverPackage& package, const package::UserSettings& settings, int monitorCount,
                     ConfigBoxServices services, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::ConfigBoxForm>()), package_(package), services_(std::move(services)) {
  // Filled in first, so that the About window below gets a working opener and later code can call
  // these two without a check. The other services may stay empty and are tested where they are
  // used.
  if (!services_.openUrl) services_.openUrl = platform::OpenUrl;
  if (!services_.openStore) services_.openStore = package::openUserSettingsStore;
  setFont(boxFont());
  // A click on a tab, a label or empty space gives the box the focus, not
  // the window around it, so Esc and Enter still reach it.
  setFocusPolicy(Qt::ClickFocus);
  ui_->setupUi(this);
  // The rows must exist before syncFromModel sets their check marks.
  fillEffectList();

  // As the saver window reads the package: captions, banner, controls from
  // the settings, the panels of the box, then the configuration branch.
  RenameFormControls(*this, package_.captions);
  loadBannerImage();
  model_.prepare(settings, factsFromPackage(package_, monitorCount));
  syncFromModel();
  applyGeometry();
  ui_->Link->hide();

  // The preview asks for the row through this callback, so it needs no knowledge of the list. The
  // list allows a single selection, so the first item is the selected one; -1 stands for no
  // selection.
  ui_->ImgPreviewTrans->start([this] {
    const QList<QListWidgetItem*> selected = ui_->lbEffects->selectedItems();
    return selected.isEmpty() ? -1 : ui_->lbEffects->row(selected.first());
  });
  about_ = new TAboutWindow(package_, services_.openUrl, this);
  connectControls();
}

// Stops the preview while ui_ still exists, since its callback reads ui_. The child widgets are
// deleted later, by the QWidget destructor, when the members are already gone.
ConfigBox::~ConfigBox() { stopPreview(); }

EffectPreviewWidget& ConfigBox::preview() { return *ui_->ImgPreviewTrans; }

QListWidget& ConfigBox::effectList() { return *ui_->lbEffects; }

void ConfigBox::fillEffectList() {
  QListWidget* list = ui_->lbEffects;
  list->setItemDelegate(new EffectListDelegate(list));
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  // Row n is table entry n, and the model's effects array is indexed by the same row, so sorting
  // or regrouping the list would tick the wrong effects. Giving the list to the item's constructor
  // appends the item and makes the list its owner.
  for (const trans::EffectEntry& effect : trans::effectTable()) {
    auto* item = new QListWidgetItem(QString::fromLatin1(effect.name), list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
}

// A banner that cannot be read or decoded leaves the picture empty; the
// strip stays.
void ConfigBox::loadBannerImage() {
  if (package_.header.BannerSize <= 0) return;
  // A failed read leaves banner_ null, just as failed decoding does, so one test below covers
  // both.
  if (const std::optional<QByteArray> bytes = package::readBlock(package_, package_.bannerBlock())) {
    banner_ = QImage::fromData(*bytes);
  }
  if (banner_.isNull()) return;
  // Centred at its own size; a banner larger than the strip is made to fit.
  const QSize room = ui_->imgBanner->size();
  // One side being too large is enough to scale, and the ratio is kept. In a strip of 577 x 73, a
  // banner of 1154 x 100 is halved to 577 x 50. banner_ itself keeps the full-size picture for
  // bannerPicture().
  const QImage shown = banner_.width() > room.width() || banner_.height() > room.height()
                           ? banner_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                           : banner_;
  ui_->imgBanner->setPixmap(QPixmap::fromImage(shown));
}

// For changes whose rule can affect other controls too: the rule runs on the model, then the
// widgets are set from the result. The sync blocks the signals of the widgets it sets, so this
// does not call itself again.
void ConfigBox::applyChange(const std::function<void(ConfigBoxModel&)>& change) {
  change(model_);
  syncFromModel();
}

void ConfigBox::connectControls() {
  Ui::ConfigBoxForm& ui = *ui_;
  // The lambdas below keep this reference. That works because model_ is a member and stays at one
  // address for the life of the box.
  ConfigControls& c = model_.controls();

  connect(ui.edSeconds, &QSpinBox::valueChanged, this, [&c](int value) { c.seconds = value; });
  const std::pair<QRadioButton*, int> orders[] = {{ui.rbSequential, 0}, {ui.rbRandom, 1}, {ui.rbMixed, 2}};
  for (const auto& [button, order] : orders) {
    // The init-capture copies the order, so the handler has its own value after the loop's binding
    // is gone.
    connect(button, &QRadioButton::toggled, this, [this, order = order](bool on) {
      // Selecting one radio button switches its former partner off, which emits toggled as well.
      // Acting on the "on" signal alone runs the rule once per choice, and also ignores the
      // partner's signal when syncFromModel moves the check, since the blocker covers just the
      // button being set.
      if (on) applyChange([order](ConfigBoxModel& m) { m.chooseOrder(order); });
    });
  }
  connect(ui.cbDesktop, &QCheckBox::toggled, this, [&c](bool on) { c.desktopStart = on; });

  const std::pair<QRadioButton*, StretchSize> sizes[] = {{ui.rbSizeResize, StretchSize::Fit},
                                                         {ui.rbSizeResizeBig, StretchSize::OnlyIfTooBig},
                                                         {ui.rbSizeFill, StretchSize::Fill},
                                                         {ui.rbSizeStretch, StretchSize::Stretch},
                                                         {ui.rbSizeNone, StretchSize::Unchanged}};
  for (const auto& [button, size] : sizes) {
    connect(button, &QRadioButton::toggled, this, [this, size = size](bool on) {
      if (on) applyChange([size](ConfigBoxModel& m) { m.chooseSize(size); });
    });
  }
  connect(ui.rbPosCenter, &QRadioButton::toggled, this, [this](bool on) {
    if (on) applyChange([](ConfigBoxModel& m) { m.choosePosition(false); });
  });
  connect(ui.rbPosRandom, &QRadioButton::toggled, this, [this](bool on) {
    if (on) applyChange([](ConfigBoxModel& m) { m.choosePosition(true); });
  });

  connect(ui.lbEffects, &QListWidget::itemChanged, this, [this, &c](QListWidgetItem* item) {
    const int row = ui_->lbEffects->row(item);
    // row() gives -1 for an item that is not in the list, which as a size_t would index far
    // outside the array.
    if (row >= 0 && row < kEffectRows) c.effects[static_cast<size_t>(row)] = item->checkState() == Qt::Checked;
  });
  // A click or a keyboard move to another row: both show that row's effect.
  connect(ui.lbEffects, &QListWidget::clicked, this, [this] { lbEffectsClick(); });
  // Moving to another row with the mouse raises both signals, so lbEffectsClick can run twice for
  // one click. A click on the current row raises just clicked, which is why both are connected.
  connect(ui.lbEffects, &QListWidget::currentRowChanged, this, [this] { lbEffectsClick(); });
  connect(ui.btnSelectAll, &QPushButton::clicked, this, &ConfigBox::btnSelectAllClick);
  connect(ui.btnSelectNone, &QPushButton::clicked, this, &ConfigBox::btnSelectNoneClick);
  connect(ui.tbEffectSpeed, &QSlider::valueChanged, this, [&c](int value) { c.effectSpeed = value; });

  connect(ui.cbMute, &QCheckBox::toggled, this, [&c](bool on) { c.mute = on; });
  // One button of the pair is enough: choosing rbPlayBuiltIn switches this one off and so stores
  // false.
  connect(ui.rbPlayMyOwn, &QRadioButton::toggled, this, [&c](bool on) { c.playMyOwn = on; });
  connect(ui.cbLoop, &QCheckBox::toggled, this, [&c](bool on) { c.loop = on; });
  connect(ui.cbShuffle, &QCheckBox::toggled, this, [&c](bool on) { c.shuffle = on; });
  connect(ui.cbPlayOneRandom, &QCheckBox::toggled, this, [&c](bool on) { c.playOneRandom = on; });

  const std::pair<QCheckBox*, ExitBox> exits[] = {{ui.cbExitMouseMove, ExitBox::MouseMove},
                                                  {ui.cbExitMouseButton, ExitBox::MouseButton},
                                                  {ui.cbExitKeyboard, ExitBox::Keyboard},
                                                  {ui.cbExitEscape, ExitBox::Escape}};
  for (const auto& [box, exit] : exits) {
    // Uses clicked, which setChecked does not emit, so the rule runs for the user's own clicks. If
    // the model refuses to clear the last checked box, the widget is already clear at this point,
    // and the sync in applyChange ticks it again.
    connect(box, &QCheckBox::clicked, this, [this, exit = exit](bool on) {
      applyChange([exit, on](ConfigBoxModel& m) { m.clickExitBox(exit, on); });
    });
  }
  connect(ui.cbDisableDualMonitor, &QCheckBox::toggled, this, [&c](bool on) { c.disableDualMonitor = on; });

  // The order must match the Feature enum, because i is the index into the model's arrays. The
  // same list stands in syncFromModel and applyGeometry, so all three must change together.
  QCheckBox* const features[] = {ui.cbFeatHideClock, ui.cbFeatHideCalendar, ui.cbFeatHideRss, ui.cbFeatNoAutoUpdates};
  for (size_t i = 0; i < std::size(features); ++i) {
    connect(features[i], &QCheckBox::toggled, this, [&c, i](bool on) { c.features[i] = on; });
  }

  connect(ui.btnAbout, &QPushButton::clicked, this, &ConfigBox::btnAboutClick);
  connect(ui.btnWebsite, &QPushButton::clicked, this, &ConfigBox::btnWebsiteClick);
  connect(ui.btnClose, &QPushButton::clicked, this, &ConfigBox::btnCloseClick);
  connect(ui.btnPlaylistEditor, &QPushButton::clicked, this, &ConfigBox::btnPlaylistEditorClick);
  ui.imgBanner->installEventFilter(this);
}

void ConfigBox::syncFromModel() {
  Ui::ConfigBoxForm& ui = *ui_;
  const ConfigControls& c = model_.controls();

  quietly(ui.edSeconds, [&](QSpinBox* w) { w->setValue(c.seconds); });
  // Qt does not let the checked button of an exclusive group be cleared by itself. The calls with
  // false therefore leave it alone, and the one call with true moves the check.
  quietly(ui.rbSequential, [&](QRadioButton* w) { w->setChecked(c.displayOrder == 0); });
  quietly(ui.rbRandom, [&](QRadioButton* w) { w->setChecked(c.displayOrder == 1); });
  quietly(ui.rbMixed, [&](QRadioButton* w) { w->setChecked(c.displayOrder == 2); });
  quietly(ui.cbDesktop, [&](QCheckBox* w) { w->setChecked(c.desktopStart); });

  quietly(ui.rbSizeResize, [&](QRadioButton* w) { w->setChecked(c.size == StretchSize::Fit); });
  quietly(ui.rbSizeResizeBig, [&](QRadioButton* w) { w->setChecked(c.size == StretchSize::OnlyIfTooBig); });
  quietly(ui.rbSizeFill, [&](QRadioButton* w) { w->setChecked(c.size == StretchSize::Fill); });
  quietly(ui.rbSizeStretch, [&](QRadioButton* w) { w->setChecked(c.size == StretchSize::Stretch); });
  quietly(ui.rbSizeNone, [&](QRadioButton* w) { w->setChecked(c.size == StretchSize::Unchanged); });
  quietly(ui.rbPosCenter, [&](QRadioButton* w) { w->setChecked(!c.randomPosition); });
  quietly(ui.rbPosRandom, [&](QRadioButton* w) { w->setChecked(c.randomPosition); });
  ui.gbPosition->setEnabled(c.positionEnabled);

  quietly(ui.lbEffects, [&](QListWidget* list) {
    // Bounded by both the list and the model's array, so a difference in length cannot lead
    // outside either.
    for (int row = 0; row < list->count() && row < kEffectRows; ++row) {
      list->item(row)->setCheckState(c.effects[static_cast<size_t>(row)] ? Qt::Checked : Qt::Unchecked);
    }
  });
  ui.lbEffects->viewport()->update();  // the blocked model signals did not repaint
  quietly(ui.tbEffectSpeed, [&](QSlider* w) { w->setValue(c.effectSpeed); });

  quietly(ui.cbMute, [&](QCheckBox* w) { w->setChecked(c.mute); });
  quietly(ui.rbPlayBuiltIn, [&](QRadioButton* w) { w->setChecked(!c.playMyOwn); });
  quietly(ui.rbPlayMyOwn, [&](QRadioButton* w) { w->setChecked(c.playMyOwn); });
  ui.rbPlayBuiltIn->setEnabled(c.playBuiltInEnabled);
  ui.btnPlaylistEditor->setEnabled(c.playlistEditorEnabled);
  quietly(ui.cbLoop, [&](QCheckBox* w) { w->setChecked(c.loop); });
  quietly(ui.cbShuffle, [&](QCheckBox* w) { w->setChecked(c.shuffle); });
  quietly(ui.cbPlayOneRandom, [&](QCheckBox* w) { w->setChecked(c.playOneRandom); });

  // In the order of the ExitBox enum, which indexes c.exits.
  QCheckBox* const exits[] = {ui.cbExitMouseMove, ui.cbExitMouseButton, ui.cbExitKeyboard, ui.cbExitEscape};
  for (size_t i = 0; i < std::size(exits); ++i) quietly(exits[i], [&](QCheckBox* w) { w->setChecked(c.exits[i]); });
  quietly(ui.cbDisableDualMonitor, [&](QCheckBox* w) { w->setChecked(c.disableDualMonitor); });

  QCheckBox* const features[] = {ui.cbFeatHideClock, ui.cbFeatHideCalendar, ui.cbFeatHideRss, ui.cbFeatNoAutoUpdates};
  for (size_t i = 0; i < std::size(features); ++i) {
    quietly(features[i], [&](QCheckBox* w) { w->setChecked(c.features[i]); });
  }
}

// Runs once, from the constructor, after the model has been prepared. Sizes, tops and visibility
// are taken from the model; the designed x positions and widths of the moved controls stay.
void ConfigBox::applyGeometry() {
  Ui::ConfigBoxForm& ui = *ui_;
  const ConfigControls& c = model_.controls();

  ui.BannerPlaceHolderPanel->setVisible(c.bannerVisible);
  // With a strip 73 high and a box 409 high, the controls start at 73 and get the remaining 336.
  // Without the strip they start at 0 and get the whole height of the box.
  const int controlsTop = c.bannerVisible ? ui.BannerPlaceHolderPanel->height() : 0;
  ui.ConfigControlsPanel->setGeometry(0, controlsTop, c.boxSize.width(), c.boxSize.height() - controlsTop);
  if (c.bannerHandCursor) ui.imgBanner->setCursor(Qt::PointingHandCursor);
  ui.btnWebsite->setVisible(c.websiteVisible);

  // In the order of the Tab enum, which indexes c.tabVisible. The page index is looked up
  // separately, so the form's own tab order need not match.
  QWidget* const tabs[] = {ui.tsGeneral, ui.tsPosition, ui.tsEffects, ui.tsSound, ui.tsBehavior, ui.tsFeatures};
  int firstShown = -1;
  for (size_t i = 0; i < std::size(tabs); ++i) {
    const int index = ui.PageControl->indexOf(tabs[i]);
    ui.PageControl->setTabVisible(index, c.tabVisible[i]);
    if (c.tabVisible[i] && firstShown < 0) firstShown = index;
  }
  // Opens the box on the first tab that is shown: with General hidden and Position shown, that is
  // Position. If no tab is shown, the current index is left as it is.
  if (firstShown >= 0) ui.PageControl->setCurrentIndex(firstShown);

  ui.gbDualMonitor->setVisible(c.dualMonitorGroupVisible);

  QCheckBox* const features[] = {ui.cbFeatHideClock, ui.cbFeatHideCalendar, ui.cbFeatHideRss, ui.cbFeatNoAutoUpdates};
  for (size_t i = 0; i < std::size(features); ++i) {
    features[i]->setVisible(c.featureVisible[i]);
    features[i]->move(features[i]->x(), c.featureTop[i]);
  }

  ui.gbPlaylist->resize(ui.gbPlaylist->width(), c.playlistHeight);
  for (QWidget* choice : {static_cast<QWidget*>(ui.rbPlayBuiltIn), static_cast<QWidget*>(ui.rbPlayMyOwn),
                          static_cast<QWidget*>(ui.btnPlaylistEditor)}) {
    choice->setVisible(c.playlistChoiceVisible);
  }
  // The check boxes keep their distance from the group's bottom edge, so their tops depend on the
  // height set above. For cbLoop, 73 from the bottom, that is 159 - 73 = 86 in the full group and
  // 95 - 73 = 22 in the shortest.
  const std::array<int, 3> tops = model_.playlistCheckTops();
  QCheckBox* const playlistChecks[] = {ui.cbLoop, ui.cbShuffle, ui.cbPlayOneRandom};
  for (size_t i = 0; i < tops.size(); ++i) playlistChecks[i]->move(playlistChecks[i]->x(), tops[i]);
  ui.cbShuffle->setVisible(c.shuffleVisible);
  ui.cbPlayOneRandom->setVisible(c.playOneRandomVisible);

  setFixedSize(c.boxSize);
}

void ConfigBox::btnSelectAllClick() {
  applyChange([](ConfigBoxModel& m) { m.btnSelectAllClick(); });
}

void ConfigBox::btnSelectNoneClick() {
  applyChange([](ConfigBoxModel& m) { m.btnSelectNoneClick(); });
}

void ConfigBox::lbEffectsClick() { ui_->ImgPreviewTrans->lbEffectsClick(); }

void ConfigBox::imgBannerClick() {
  const QString link = package_.text(package::kBannerLinkText);
  // A link written without a scheme opens as a web address, as the shell
  // of the system the savers come from would open it.
  if (!link.isEmpty()) services_.openUrl(websiteAddressWithScheme(link));
}

// Works on the caller's package, not on a copy, so the completed address remains there after the
// box is gone. The slot holds Windows-1252 bytes, hence the conversion, and it is written just
// when completing changed the text.
void ConfigBox::btnWebsiteClick() {
  const QString address = package_.text(package::kWebsiteText);
  if (address.isEmpty()) return;
  const QString complete = websiteAddressWithScheme(address);
  // The text slot keeps the completed address: the About box shows it so.
  if (complete != address) package_.texts[package::kWebsiteText] = package::toWindows1252(complete);
  services_.openUrl(complete);
}

void ConfigBox::btnAboutClick() { about_->exec(); }

// Close, Enter and Esc: one of the box's own ways to close, which write.
void ConfigBox::btnCloseClick() {
  // Must be set before close(), which delivers the Close event at once. That event is not
  // spontaneous, so without the flag eventFilter would take it for the program's own close and
  // write nothing.
  closedByUser_ = true;
  window()->close();
}

void ConfigBox::btnPlaylistEditorClick() {
  if (playlistWindow_ == nullptr) {
    sound::TPlaylistWindow::Services editor = services_.playlistEditor;
    // The title falls back to the saver's name. This happens on a local copy, so services_ stays
    // as the caller gave it.
    if (editor.applicationTitle.isEmpty()) editor.applicationTitle = package_.text(package::kSaverNameText);
    playlistWindow_ = new sound::TPlaylistWindow(package_.captions, std::move(editor), this);
  }
  const QString saverName = package_.text(package::kSaverNameText);
  // The store lives just for this block and is opened again after the editor, so it is not held
  // while the user edits.
  if (std::unique_ptr<package::SettingsStore> store = services_.openStore()) {
    playlistWindow_->LoadCustomPlayList(*store, saverName);
  } else {
    // The editor window is reused, so without a store the list from an earlier opening must be
    // cleared.
    playlistWindow_->setFiles({});
  }
  if (services_.runPlaylistEditor) {
    services_.runPlaylistEditor(*playlistWindow_);
  } else {
    playlistWindow_->exec();
  }
  // The result of the editor is not looked at: closing it in whatever way leads here.
  if (std::unique_ptr<package::SettingsStore> store = services_.openStore()) {
    playlistWindow_->SaveCustomPlayList(*store, saverName);
  }
}

bool ConfigBox::saveSettings() {
  if (saved_) return true;
  // Set before the retry question, because a message box runs its own event loop: a second Close
  // arriving meanwhile finds the flag and returns without starting another write.
  saved_ = true;  // once, whatever the answer: the box has no second chance to close
  std::unique_ptr<package::SettingsStore> store = services_.openStore();
  if (!store) return false;
  auto ask = services_.askRetry;
  if (!ask) {
    ask = [this](const QString& message) {
      QMessageBox box(QMessageBox::Warning, window()->windowTitle(), message,
                      QMessageBox::Retry | QMessageBox::Cancel, window());
      box.setDefaultButton(QMessageBox::Retry);
      return box.exec() == QMessageBox::Retry;
    };
  }
  return saveConfigBoxSettings(*store, package_.text(package::kSaverNameText), model_.settings(), ask);
}

void ConfigBox::stopPreview() { ui_->ImgPreviewTrans->stop(); }

namespace {

// The box acts as a dialog: Esc and Enter are its Close button's keys. A
// focused push button takes Enter itself.
bool isCloseKey(const QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto* keyEvent = static_cast<const QKeyEvent*>(event);
  const Qt::KeyboardModifiers modifiers = keyEvent->modifiers();
  // The Enter key of the number pad carries KeypadModifier, so that one is let through.
  // Combinations such as Shift+Enter or Ctrl+Esc are not close keys.
  if (modifiers != Qt::NoModifier && modifiers != Qt::KeypadModifier) return false;
  const int key = keyEvent->key();
  return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

void ConfigBox::keyPressEvent(QKeyEvent* event) {
  if (isCloseKey(event)) {
    btnCloseClick();
    return;
  }
  QWidget::keyPressEvent(event);
}

// The box's own ways to close write the settings first: Close, Enter, Esc
// and the window's close button (a close that comes from the window system).
// A close the program asks for itself, as on SIGTERM, writes nothing.
bool ConfigBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui_->imgBanner && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    imgBannerClick();
    return true;
  }
  // The window hosting the box may hold the focus itself (it takes it when
  // it appears): its Esc and Enter are the box's too.
  if (watched == watchedWindow_ && watched != this && isCloseKey(event)) {
    // A box that is its own window is excluded above and gets these keys in keyPressEvent instead.
    btnCloseClick();
    return true;
  }
  if (watched == watchedWindow_ && event->type() == QEvent::Close) {
    stopPreview();
    // Close, Enter and Esc are known by closedByUser_, the window's close button by spontaneous().
    // A close() called by other code has neither and saves nothing. The event is not consumed
    // here, so the window goes on closing after the save.
    if (closedByUser_ || event->spontaneous()) saveSettings();
  }
  return QWidget::eventFilter(watched, event);
}

void ConfigBox::showEvent(QShowEvent* event) {
  // The top-level window is looked up at showing time, because the box may have been put into
  // another window since it was built. The filter then moves from the old window to the new one;
  // showing again in the same window changes nothing.
  QWidget* top = window();
  if (top != watchedWindow_) {
    if (watchedWindow_ != nullptr) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = top;
    watchedWindow_->installEventFilter(this);  // also when the box is its own window
  }
  QWidget::showEvent(event);
}

}  // namespace configbox
