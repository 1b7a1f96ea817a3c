#pragma once

#include "read_data.h"
#include "start_up_steps.h"

#include <QImage>
#include <QRect>

#include <functional>

namespace platform {
class Clock;
class Random;
}  // namespace platform

namespace show {
class Show;
}

namespace shell {

// What each start-up step does for the window that shows the slides: the
// show's own steps go to the show, the window's to its hooks, in
// StartUpSteps' order.
class ShowStartUp {
 public:
  struct Hooks {
    // The window takes its place; gives the desktop as it lay there before.
    std::function<QImage()> placeWindow;
    std::function<QSize()> windowSize;
    std::function<bool()> readData;          // false: the package is damaged, the start ends
    std::function<void()> refusePresentation;  // the package does not let the presentation stand alone
    std::function<void()> hostCreated;         // the full-screen treatment is in place
    std::function<void()> showWindow;          // the window appears with its exit detection
    std::function<void()> createFurtherScreens;  // then every background and the animation timer
    std::function<void()> registerHotKeys;
  };

  ShowStartUp(show::Show& show, const SaverData& data, platform::Random& random, const platform::Clock& clock,
              bool isPresentation, Hooks hooks);

  // Every step in order; false when one ended the start.
  bool run();
  bool runStep(StartUpStep step);

 private:
  show::Show& show_;
  const SaverData& data_;
  platform::Random& random_;
  const platform::Clock& clock_;
  bool isPresentation_;
  Hooks hooks_;
  QImage desktop_;  // kept from placing the window until the first screen is made
};

}  // namespace shell
