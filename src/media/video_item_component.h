#pragma once

#include "clock.h"
#include "panel_display.h"
#include "random.h"
#include "saver_package.h"
#include "show_component.h"
#include "video_player.h"

#include <QString>

#include <functional>

namespace media {

// Video items: the item's file is written to "SSIMG" + its extension in the
// temporary folder and played by MPlay in PanelDisplay, placed by the item's
// mode from the video's natural size. The slide timer is off meanwhile. At
// the end a single video item plays again; otherwise the file is closed and
// deleted and the next item follows at once. A video that cannot be played
// moves the show on the same way.
class VideoItemComponent : public show::ShowComponent {
 public:
  struct Environment {
    const package::SaverPackage& package;
    VideoPlayer& player;              // MPlay
    PanelDisplay* panel = nullptr;    // none in tests that only follow the logic
    platform::Random& random;
    const platform::Clock& clock;
    QString tempDir;                  // private, ending with a separator
    std::function<void()> itemEnded;  // Show::movieItemEnded
    std::function<void(const QString&)> log;
  };

  explicit VideoItemComponent(Environment environment);
  ~VideoItemComponent() override;

  show::MovieTaking takeMovieItem(const show::MovieItem& item) override;
  void closeMovieItem() override { closeVideo(); }
  // The end of the show: MPlay is closed and its file deleted.
  void stopping() override { closeVideo(); }
  void closeStep(show::CloseMoment moment) override;

  bool VideoPlaying() const { return VideoPlaying_; }
  const QString& fileName() const { return fileName_; }
  QRect panelRect() const { return panelRect_; }

  // MPlay's events; public so that tests drive them.
  void videoSized(QSize natural);
  void MPlayNotify(sound::PlayResult result);

 private:
  bool writeItemFile(int index, const QString& target) const;
  void startPlaying();
  void closeVideo();

  Environment environment_;
  bool VideoPlaying_ = false;
  bool single_ = false;
  bool placed_ = false;
  int sizeMode_ = 0;
  QSize screen_;
  QString fileName_;  // the video's temporary file while it is in use
  QRect panelRect_;
  int pictures_ = 0;       // shown since the video started, for the trace at its end
  int64_t playStartMs_ = 0;
};

}  // namespace media
