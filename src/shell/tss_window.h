#pragma once

#include "background_builder.h"
#include "cursor_switch.h"
#include "display_surfaces.h"
#include "form_close_steps.h"
#include "screen_paint_state.h"
#include "slide_loader.h"
#include "picture_animation.h"
#include "native_window_watch.h"
#include "random.h"
#include "read_data.h"
#include "run_mode.h"
#include "exit_decision.h"
#include "sequencer.h"
#include "slide_timer.h"
#include "show_finisher.h"
#include "show_flags.h"
#include "start_up_steps.h"
#include "edge_rect.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

namespace configbox {
class ConfigBox;
}

namespace shell {

class AnimationTimer;
class ExitEventFilter;
class PictureWidget;
class PresentationToolbar;
class ScreenWindow;

// The program's one main window. It wires the components together for the
// run mode chosen at start-up; the rules themselves live in the shell core.
class TSSWindow : public QWidget, private slideshow::SlideTimerHost {
  Q_OBJECT
 public:
  TSSWindow(const RunModeChoice& choice, const QString& executablePath, platform::CursorSwitch& cursorSwitch,
            QWidget* parent = nullptr);
  ~TSSWindow() override;

  // Window creation: the mode's window treatment and start-up. False when the
  // application has been asked to end without showing a window; exitCode()
  // then tells with which code.
  bool FormCreate();
  int exitCode() const { return exitCode_; }
  const QString& applicationTitle() const { return applicationTitle_; }
  // The exit link FormClose kept to be opened when the program has ended.
  const QString& keptExitLink() const { return keptExitLink_; }

  // The slide timer and the end of the show.
  void StartSlideTimer();
  void Suspend();
  void Resume();
  bool FinishScreenSaver(bool confirm);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyFullScreenTreatment();
  void ScreenSaverPreviewActive();
  void ScreenSaverMainSaverActive();
  bool ScreenSaverConfigBoxActive();
  void LoadPreviewImage();
  bool startShow();
  bool runStartUpStep(StartUpStep step);
  void FormClose();
  void FormDestroy();
  void TimerTimer();
  void waitForTransitionWorker();
  void createShowCourse();
  void createPresentationControls();
  void handleExitOutcome(const ExitOutcome& outcome);
  void ApplicationEventsMinimize();
  ShowFinisher::Hooks finisherHooks();
  FormCloseSteps::Hooks closeHooks();
  void createFurtherScreens();
  void prepareBackgrounds();
  void presentLoadedFrame(const slideshow::SlideLoader::Result& result);
  void StartTransition(int screen);
  void RestartTimer();
  // The animation of the shown slide: GifTimer's ticks, AnimateGif, StopGif.
  void createPictureAnimation();
  void prepareSlideAnimation(int index, const slideshow::SlideLoader::Result& result);
  void startPictureAnimation() override;
  void stopPictureAnimation() override;

  // What the slide timer asks of the window.
  void applySlideTimer(bool enabled, int intervalMs) override;
  void LoadImage(int index, bool desktopStart) override;
  void FinishScreenSaver() override { FinishScreenSaver(true); }
  int lastItem() const override { return lastItem_; }
  int itemDuration(int index) const override;
  bool transitionRunning() const override { return flags_.TransitionRunning; }
  bool transitionAbort() const override { return flags_.TransitionAbort; }
  void setTransitionSkip() override { flags_.TransitionSkip = true; }
  bool isFlashItem(int index) const override;
  void debugLog(const QString& line) override;
  void repaintScreen(int index);
  QWidget* screenWidget(int index);
  // What a screen's window shows: the transition's frames while one draws
  // there, else the screen's buffer.
  QImage frameForScreen(int index);
  void presentTransitionFrame(int screen, const QImage& workFrame, const std::vector<trans::EdgeRect>& changed);
  void transitionEnded();
  QImage desktopAtStart(int screen, QSize size) const;
  bool ReadData(bool bannerOption);
  void terminate(int exitCode);

  RunModeChoice choice_;
  QString executablePath_;
  platform::CursorSwitch& cursorSwitch_;
  platform::Random random_;
  PictureWidget* picture_;
  SaverData data_;
  QString applicationTitle_;
  bool IsPresentation = false;
  bool IsRunning = false;
  bool IsPreview = false;
  bool terminateRequested_ = false;
  int exitCode_ = 0;
  bool showRunning_ = false;
  bool IsSuspended = false;
  bool hostExists_ = false;  // the full-screen treatment is in place until FormClose frees it
  bool desktopStart_ = false;
  QString keptExitLink_;
  std::unique_ptr<platform::NativeWindowWatch> previewWatch_;  // ends the preview with its host

  // The show's surfaces and the components that fill them.
  slideshow::DisplaySurfaces surfaces_;
  std::vector<QImage> desktopCopies_;  // per screen, as the desktop looked at start
  std::unique_ptr<slideshow::BackgroundBuilder> backgrounds_;
  std::unique_ptr<slideshow::SlideLoader> loader_;
  std::unique_ptr<slideshow::PictureAnimation> animation_;  // the shown slide's ticks
  AnimationTimer* animationTimer_ = nullptr;                // GifTimer, paced to the screen's refresh
  slideshow::ScreenPaintState paintState_;
  std::vector<std::unique_ptr<ScreenWindow>> screenWindows_;  // screens 1 and up
  bool ShowNextDirectly = true;

  // The show's course.
  ShowFlags& flags_ = trans::transitionFlags();  // process-wide: the worker reads them
  int transitionScreen_ = -1;  // the screen a transition is drawing on, −1 for none
  int presentedTransitionFrames_ = 0;
  int64_t transitionStartMs_ = 0;
  QTimer* Timer;  // the slide timer; slideTimer_ decides when it runs
  int lastItem_ = -1;
  std::unique_ptr<slideshow::Sequencer> sequencer_;
  std::unique_ptr<slideshow::SlideTimer> slideTimer_;
  std::unique_ptr<ExitDecision> exitDecision_;
  ExitEventFilter* exitFilter_ = nullptr;
  PresentationToolbar* toolbar_ = nullptr;
  QString f1Link_;  // replaces the exit link when F1 ended the show
  ShowFinisher finisher_;
  FormCloseSteps closeSteps_;
  configbox::ConfigBox* configBox_ = nullptr;  // the configuration box, in that mode only
};

}  // namespace shell
