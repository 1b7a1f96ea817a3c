#pragma once

#include <functional>
#include <vector>

namespace shell {

// The start-up of the full-screen saver and the presentation, in its order.
enum class StartUpStep {
  SetShowNextDirectly = 1,
  CreateFirstScreen,
  CopyDesktop,
  SeedRandom,
  CreatePictureHolders,
  ReadData,
  CheckStandAlone,
  PrepareFlash,
  InstallExitHook,
  CreateFurtherScreens,
  CreateOverlays,
  ClearLastFrames,
  StartMusic,
  ShowFirstItem,
  StartSlideTimer,
  ClearDesktopStart,
  StartUpdateFeed,
  StartNewsReader,
  RegisterHotKeys,
};

// Runs the steps in order. A step answers whether the start-up goes on: a
// package that cannot be read ends it at ReadData, and a presentation the
// package does not allow to stand alone ends it at CheckStandAlone, so no
// music, worker or timer is started for a program that is ending.
class StartUpSteps {
 public:
  static const std::vector<StartUpStep>& order();
  // True when every step ran.
  static bool run(const std::function<bool(StartUpStep)>& step);
};

}  // namespace shell
