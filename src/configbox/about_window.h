#pragma once

#include "saver_package.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class AboutWindowForm;
}

namespace configbox {

using UrlOpener = std::function<bool(const QString& address)>;

// The About box of the configuration box: the program's icon, the saver's
// name, its free text (scrolling when long) and its website link. The texts
// are taken afresh from the package on every showing, so a website address
// the Website button completed shows completed.
class TAboutWindow : public QDialog {
  Q_OBJECT
 public:
  TAboutWindow(const package::SaverPackage& package, UrlOpener openUrl, QWidget* parent = nullptr);
  ~TAboutWindow() override;

  // Fills the window from text slots 0, 1 and 2 (also done on every showing).
  void FormShow();
  void LinkClick();

  QString titleText() const;
  QString aboutText() const;
  QString linkText() const;
  bool linkShown() const;  // not hidden (also while the window itself is hidden)

  // Centred on the screen each time it is shown.
  void setVisible(bool visible) override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();

  std::unique_ptr<Ui::AboutWindowForm> ui_;
  const package::SaverPackage& package_;
  UrlOpener openUrl_;
  QString designTitle_;
  QString designText_;
};

}  // namespace configbox
