#pragma once

#include <QString>

#include <functional>

namespace shell {

// What the window is doing when it closes.
struct FormCloseContext {
  bool isPreview = false;
  bool isRunning = false;          // full-screen saver, presentation or preview; false: the configuration box
  bool transitionRunning = false;  // read once the transition worker has been waited for
  bool hasExitBanner = false;
  int osVersionId = -1;            // platform::GetOSVersionId()
  QString exitLink;                // text slot 11, or the F1 link that replaced it
};

// The closing of the window, in its order, with its trace lines. It runs once:
// a later close of the window runs nothing of it. Before the first trace line
// every timer stops and the workers are asked to end, and the transition
// worker is waited for, so nothing still running can reach what is freed.
class FormCloseSteps {
 public:
  using Log = std::function<void(const QString&)>;
  struct Hooks {
    std::function<void()> stopTimers;
    std::function<void()> stopWorkers;        // the update worker and the news reader are asked to end
    std::function<void()> waitForTransition;  // bounded
    std::function<void()> setTransitionAbort;
    std::function<void()> hideWindow;
    std::function<void()> showCursor;
    std::function<void()> deleteDataFile;     // "SSDATA.DAT" in the temporary folder
    std::function<void()> freeHost;           // undoes the full-screen treatment
    std::function<void()> deleteSoundFiles;
    std::function<void(const QString&)> openLinkNow;
    std::function<void()> writeSettings;
    std::function<void(const Log&)> releaseSurfaces;  // logs its own group lines
    std::function<void()> freeOverlays;
    std::function<void()> freeDataProvider;
    std::function<void()> freeFurtherWindows;
    std::function<void()> releaseItems;
    std::function<void()> DisplayExitBanner;
    Log log;
  };

  explicit FormCloseSteps(Hooks hooks) : hooks_(std::move(hooks)) {}

  // Runs the closing; `context` is asked for after the workers were stopped.
  // Returns the exit link kept for the program's end (empty when none).
  QString FormClose(const std::function<FormCloseContext()>& context);
  bool done() const { return done_; }

  // Windows versions 5 and 6 open the exit link when the program has ended;
  // every other system opens it at once.
  static bool keepsExitLinkForProgramEnd(int osVersionId) { return osVersionId == 5 || osVersionId == 6; }

 private:
  void say(const char* line) const;
  void releaseShow();

  Hooks hooks_;
  bool done_ = false;
};

}  // namespace shell
