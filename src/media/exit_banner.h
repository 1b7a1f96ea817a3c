#pragma once

#include "exit_window.h"
#include "saver_package.h"
#include "show_component.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

namespace media {

// The exit banner of the package, shown once after the full-screen show or
// the presentation has closed. The window registers it only outside the
// preview; it is shown at the closing moment or when the show was asked to
// finish during a transition, whichever comes first, and never again.
class ExitBanner : public show::ShowComponent {
 public:
  struct Environment {
    QString tempDir;                             // private, ending with a separator
    std::function<QRect()> screen;               // the screen to centre on
    std::function<void(TExitWindow&)> present;   // shows the window modally
    TExitWindow::OpenUrl openUrl;
  };

  ExitBanner(const package::SaverPackage& package, Environment environment);

  void closeStep(show::CloseMoment moment) override;
  void DisplayExitBanner();
  bool shown() const { return shown_; }

  // The banner picture: inflated into "SSEB" + its extension in the
  // temporary folder (the file stays) and decoded; nullopt on any failure.
  std::optional<QImage> loadBanner() const;

 private:
  const package::SaverPackage& package_;
  Environment environment_;
  bool shown_ = false;
};

}  // namespace media
