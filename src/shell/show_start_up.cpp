#include "show_start_up.h"

#include "clock.h"
#include "os_version.h"
#include "random.h"
#include "show.h"
#include "slide_timing.h"

#include <utility>

namespace shell {

ShowStartUp::ShowStartUp(show::Show& show, const SaverData& data, platform::Random& random,
                         const platform::Clock& clock, bool isPresentation, Hooks hooks)
    : show_(show), data_(data), random_(random), clock_(clock), isPresentation_(isPresentation),
      hooks_(std::move(hooks)) {}

bool ShowStartUp::run() {
  return StartUpSteps::run([this](StartUpStep step) { return runStep(step); });
}

// One step of the start-up; false ends it.
bool ShowStartUp::runStep(StartUpStep step) {
  switch (step) {
    case StartUpStep::SetShowNextDirectly:
      return true;  // the show's first frame is shown directly
    case StartUpStep::CreateFirstScreen:
      desktop_ = hooks_.placeWindow();
      return true;
    case StartUpStep::CopyDesktop:
      // The show keeps the grab only until the first picture has replaced it.
      show_.createFirstScreen(hooks_.windowSize(), std::exchange(desktop_, QImage()));
      return true;
    case StartUpStep::SeedRandom:
      random_.seed(static_cast<uint32_t>(clock_.nowMs()));
      return true;
    case StartUpStep::CreatePictureHolders:
      return true;  // the holders are made with the screens and by the loader
    case StartUpStep::ReadData:
      return hooks_.readData();
    case StartUpStep::CheckStandAlone:
      if (presentationRefused(isPresentation_, data_.package.header)) {
        hooks_.refusePresentation();
        return false;
      }
      hooks_.hostCreated();
      return true;
    case StartUpStep::PrepareFlash:
      show_.startUp(show::StartUpMoment::PrepareFlash);
      return true;
    case StartUpStep::InstallExitHook:
      hooks_.showWindow();
      return true;
    case StartUpStep::CreateFurtherScreens:
      hooks_.createFurtherScreens();
      return true;
    case StartUpStep::CreateOverlays:
      show_.startUp(show::StartUpMoment::CreateOverlays);
      return true;
    case StartUpStep::ClearLastFrames:
      show_.startUp(show::StartUpMoment::ClearLastFrames);
      return true;
    case StartUpStep::StartMusic:
      show_.startUp(show::StartUpMoment::StartMusic);
      return true;
    case StartUpStep::ShowFirstItem: {
      // The first item and the first slide timer (the next step) are one
      // piece of the show's course.
      show::Show::CourseSettings course;
      course.desktopStart = data_.package.header.DefaultDesktopStart;
      course.isPresentation = isPresentation_;
      course.watchdog = slideshow::timerWatchdogApplies(platform::GetOSVersionId());
      show_.start(course);
      return true;
    }
    case StartUpStep::StartSlideTimer:
      return true;  // started with the first item
    case StartUpStep::ClearDesktopStart:
      show_.clearDesktopStart();
      return true;
    case StartUpStep::StartUpdateFeed:
      show_.startUp(show::StartUpMoment::StartUpdateFeed);
      return true;
    case StartUpStep::StartNewsReader:
      show_.startUp(show::StartUpMoment::StartNewsReader);
      return true;
    case StartUpStep::RegisterHotKeys:
      hooks_.registerHotKeys();
      return true;
  }
  return true;
}

}  // namespace shell
