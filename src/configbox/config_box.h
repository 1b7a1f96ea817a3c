#pragma once

#include "about_window.h"
#include "config_box_model.h"
#include "playlist_window.h"
#include "saver_package.h"
#include "settings_store.h"
#include "user_settings.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class ConfigBoxForm;
}

class QListWidget;

namespace configbox {

class EffectPreviewWidget;

// What the box asks of its surroundings; tests replace each.
struct ConfigBoxServices {
  UrlOpener openUrl;  // empty: platform::OpenUrl
  std::function<std::unique_ptr<package::SettingsStore>()> openStore;  // empty: the user's store
  // The settings could not be written: tell the user; true to try again.
  // Empty: a warning box with Retry and Cancel.
  std::function<bool(const QString& message)> askRetry;
  // The playlist editor's own services (its preview player, file dialog).
  sound::TPlaylistWindow::Services playlistEditor;
  // Shows the editor modally. Empty: exec().
  std::function<void(sound::TPlaylistWindow&)> runPlaylistEditor;
};

// CfgBox: the configuration box of a saver, shown alone in a dialog-style
// window. It is built from the package and the effective settings, keeps
// its rules in a ConfigBoxModel and writes the twenty values when the user
// closes its window, however (Close, Enter, Esc, the window's close button).
// There is no cancel; a SIGTERM ends it without writing.
class ConfigBox : public QWidget {
  Q_OBJECT
 public:
  // `package` must outlive the box: the Website button completes the website
  // address in its text slot, and the About box reads the texts from it.
  ConfigBox(package::SaverPackage& package, const package::UserSettings& settings, int monitorCount,
            ConfigBoxServices services = {}, QWidget* parent = nullptr);
  ~ConfigBox() override;

  // The box's client size: 577 wide; the banner strip and the "created with"
  // line taken off the designed height when they are not shown.
  QSize boxSize() const { return model_.controls().boxSize; }
  package::UserSettings settings() const { return model_.settings(); }
  const ConfigBoxModel& model() const { return model_; }
  TAboutWindow& aboutWindow() { return *about_; }
  EffectPreviewWidget& preview();
  QListWidget& effectList();
  const QImage& bannerPicture() const { return banner_; }

  // Writes the twenty values once; later calls do nothing. The user's close
  // of the window runs it.
  bool saveSettings();
  bool settingsSaved() const { return saved_; }
  // Ends the effect preview (the saver window's closing waits for it).
  void stopPreview();

  // Handlers.
  void btnSelectAllClick();
  void btnSelectNoneClick();
  void lbEffectsClick();
  void imgBannerClick();
  void btnWebsiteClick();
  void btnAboutClick();
  void btnCloseClick();
  // "Edit My Playlist...": the list from the settings, the editor, and the
  // list back to the settings however the editor was closed.
  void btnPlaylistEditorClick();
  // The editor, made on first use; it lives as long as the box.
  sound::TPlaylistWindow* playlistWindow() { return playlistWindow_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void fillEffectList();
  void loadBannerImage();
  void connectControls();
  void syncFromModel();  // every control from the model, without echoing signals
  void applyGeometry();  // box size, banner strip, tabs, playlist and feature places
  void applyChange(const std::function<void(ConfigBoxModel&)>& change);  // a rule, then the controls follow

  std::unique_ptr<Ui::ConfigBoxForm> ui_;
  package::SaverPackage& package_;
  ConfigBoxServices services_;
  ConfigBoxModel model_;
  TAboutWindow* about_ = nullptr;
  sound::TPlaylistWindow* playlistWindow_ = nullptr;
  QImage banner_;
  QWidget* watchedWindow_ = nullptr;
  bool saved_ = false;
  bool closedByUser_ = false;  // Close, Enter or Esc asked for the close
};

}  // namespace configbox
