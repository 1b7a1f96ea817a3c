#include "form_close_steps.h"

#include <exception>

namespace shell {
namespace {

void call(const std::function<void()>& hook) {
  if (hook) hook();
}

QString messageOf(const std::exception& error) { return QString::fromLocal8Bit(error.what()); }

}  // namespace

void FormCloseSteps::say(const char* line) const {
  if (hooks_.log) hooks_.log(QString::fromLatin1(line));
}

QString FormCloseSteps::FormClose(const std::function<FormCloseContext()>& context) {
  if (done_) return {};
  done_ = true;  // the close handler is removed: a later close runs nothing here
  // No tick, worker callback or transition end may run into what is freed below.
  call(hooks_.stopTimers);
  call(hooks_.stopWorkers);
  // A running transition is asked to end before it is waited for: the wait
  // is then one frame, not the rest of the effect.
  call(hooks_.setTransitionAbort);
  call(hooks_.waitForTransition);
  const FormCloseContext state = context ? context() : FormCloseContext{};

  say("Form Close");
  call(hooks_.setTransitionAbort);
  call(hooks_.hideWindow);
  call(hooks_.showCursor);
  call(hooks_.deleteDataFile);
  call(hooks_.freeHost);
  say("Screensaver freed");

  QString keptLink;
  if (!state.isPreview) {
    say("Delete snd files");
    call(hooks_.deleteSoundFiles);
    if (state.isRunning) {
      say("Extradata exitlink stuff");
      if (!state.exitLink.isEmpty()) {
        if (keepsExitLinkForProgramEnd(state.osVersionId)) {
          keptLink = state.exitLink;
        } else if (hooks_.openLinkNow) {
          hooks_.openLinkNow(state.exitLink);
        }
      }
    } else {
      call(hooks_.writeSettings);
    }
  }
  if (!state.isRunning) return keptLink;

  releaseShow();

  if (!state.isPreview && state.hasExitBanner && !state.transitionRunning) {
    say("Displaying exit banner");
    call(hooks_.DisplayExitBanner);
  }
  return keptLink;
}

// A failure ends the group it happens in; the window still closes.
void FormCloseSteps::releaseShow() {
  try {
    if (hooks_.releaseSurfaces) hooks_.releaseSurfaces(hooks_.log);
    // Has its own handler so that a failing overlay still lets the provider, windows and items go;
    // a failure in releaseSurfaces skips all four.
    try {
      call(hooks_.freeOverlays);
    } catch (const std::exception& error) {
      if (hooks_.log) hooks_.log(QStringLiteral("Err while free overlay: ") + messageOf(error));
    }
    call(hooks_.freeDataProvider);
    call(hooks_.freeFurtherWindows);
    call(hooks_.releaseItems);
  } catch (const std::exception& error) {
    if (hooks_.log) hooks_.log(QStringLiteral("Err while form close : ") + messageOf(error));
  }
}

}  // namespace shell
