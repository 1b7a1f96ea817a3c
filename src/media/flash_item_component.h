#pragma once

#include "flash_command_handler.h"
#include "flash_player.h"
#include "panel_display.h"
#include "random.h"
#include "saver_package.h"
#include "show_component.h"

#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace media {

// Flash items: the screens show their backgrounds and PanelDisplay, placed
// by the item's mode from the movie's natural size, hosts the player. With
// the end watch on (FlashTimer, every 100 ms) a movie that is not playing
// moves the show on; the slide timer's tick then closes it.
class FlashItemComponent : public show::ShowComponent {
 public:
  struct Environment {
    const package::SaverPackage& package;
    PanelDisplay* panel = nullptr;  // none in tests that only follow the logic
    platform::Random& random;
    std::function<std::unique_ptr<FlashPlayer>()> makePlayer;
    std::function<void()> itemEnded;       // Show::movieItemEnded
    FlashCommandHandler::Finish finish;    // FinishScreenSaver for "quit"
    std::function<void(const QString&)> log;
    std::function<bool()> mute;            // "Mute": the movies are silent too
  };

  explicit FlashItemComponent(Environment environment);
  ~FlashItemComponent() override;

  show::MovieTaking takeMovieItem(const show::MovieItem& item) override;
  void closeMovieItem() override { CloseAndStopFlash(); }
  void stopping() override { CloseAndStopFlash(); }

  // FlashTimer's tick; public for tests, which run it without waiting.
  void FlashTimerTimer();
  void CloseAndStopFlash();
  // The player's FSCommand event goes here.
  FlashCommandHandler& commands() { return commands_; }

  bool FlashShown() const { return FlashShown_; }
  bool watching() const { return FlashTimer_.isActive(); }
  // Where the panel went for the movie on screen.
  QRect panelRect() const { return panelRect_; }

 private:
  Environment environment_;
  FlashCommandHandler commands_;
  std::unique_ptr<FlashPlayer> FlashControl_;
  QTimer FlashTimer_;
  bool FlashShown_ = false;
  QRect panelRect_;
};

}  // namespace media
