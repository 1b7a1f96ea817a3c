#pragma once

#include "clock.h"
#include "cursor_switch.h"
#include "event_loop_stall_watch.h"
#include "exit_decision.h"
#include "form_close_steps.h"
#include "native_window_watch.h"
#include "overlay_component.h"
#include "random.h"
#include "read_data.h"
#include "run_mode.h"
#include "screen_frame_presenter.h"
#include "show.h"
#include "show_finisher.h"
#include "show_view.h"
#include "system_slide_timer.h"
#include "transition_launcher.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

namespace configbox {
class ConfigBox;
}

namespace shell {

class ShowSubsystems;

class AnimationTimer;
class PictureWidget;
class PresentationControls;
class ScreenWindow;

// The program's one main window: the run mode's window treatment, the
// start-up order, input into the exit decision, the presentation toolbar
// and the closing. The slides themselves are the Show's; this window puts
// them on screen (ShowView) and the further monitors get a ScreenWindow each.
class TSSWindow : public QWidget, private show::ShowView {
  Q_OBJECT
 public:
  // `clock` is the show's one source of time (the system's in the runtime).
  TSSWindow(const RunModeChoice& choice, const QString& executablePath, platform::CursorSwitch& cursorSwitch,
            const platform::Clock& clock, QWidget* parent = nullptr);
  ~TSSWindow() override;

  // Window creation: the mode's window treatment and start-up. False when the
  // application has been asked to end without showing a window; exitCode()
  // then tells with which code.
  bool FormCreate();
  int exitCode() const { return exitCode_; }
  const QString& applicationTitle() const { return applicationTitle_; }
  // The exit link FormClose kept to be opened when the program has ended.
  const QString& keptExitLink() const { return keptExitLink_; }

  // Subsystems join the show before FormCreate.
  show::Show& slideShow() { return show_; }

  // The slide timer and the end of the show.
  void Suspend();
  void Resume();
  bool FinishScreenSaver(bool confirm);
  // None while the show's window paints on screen: Qt keeps no backing store.
  QPaintEngine* paintEngine() const override { return ScreenFramePresenter::paintEngineOf(*this); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Run modes.
  void applyFullScreenTreatment();
  void ScreenSaverPreviewActive();
  void ScreenSaverMainSaverActive();
  bool ScreenSaverConfigBoxActive();
  void LoadPreviewImage();
  // Start-up.
  bool startShow();
  void showWindow();
  void createFurtherScreens();
  void useWindowColour(int32_t colorRef);
  void createAnimationTimer();
  void createPresentationControls();
  bool ReadData(bool bannerOption);
  void terminate(int exitCode);
  // Input and the end.
  void handleExitOutcome(const ExitOutcome& outcome);
  void ApplicationEventsMinimize();
  ShowFinisher::Hooks finisherHooks();
  FormCloseSteps::Hooks closeHooks();
  void FormClose();
  void FormDestroy();
  QWidget* screenWidget(int index);

  // What the show asks of its windows.
  void repaintScreen(int screen, const QRegion& region, bool now) override;
  void applySlideTimer(bool enabled, int intervalMs) override;
  void animationScheduleChanged() override;
  void finishShow() override { FinishScreenSaver(true); }
  std::function<QImage(QSize)> frameBufferMaker() override { return framePresenter_.frameBufferMaker(); }

  RunModeChoice choice_;
  QString executablePath_;
  platform::CursorSwitch& cursorSwitch_;
  const platform::Clock& clock_;
  platform::Random random_;
  PictureWidget* picture_;
  SaverData data_;
  QString applicationTitle_;
  bool IsPresentation = false;
  bool IsRunning = false;
  bool IsPreview = false;
  bool IsSuspended = false;
  bool terminateRequested_ = false;
  int exitCode_ = 0;
  bool showRunning_ = false;
  bool hostExists_ = false;  // the full-screen treatment is in place until FormClose frees it
  QString keptExitLink_;
  QString f1Link_;  // replaces the exit link when F1 ended the show
  std::unique_ptr<platform::NativeWindowWatch> previewWatch_;  // ends the preview or hosted show with its host

  show::ThreadTransitionLauncher launcher_;
  show::Show show_;
  ScreenFramePresenter framePresenter_{[this] { return bool(show_.flags().TransitionRunning); }};
  overlays::OverlayComponent overlays_;  // the clock and the calendar
  std::vector<std::unique_ptr<ScreenWindow>> screenWindows_;  // screens 1 and up
  SystemSlideTimer* Timer;                   // the slide timer; the show decides when it runs
  AnimationTimer* animationTimer_ = nullptr;  // GifTimer, paced to the screen's refresh
  EventLoopStallWatch* stallWatch_ = nullptr;  // while a traced show runs
  std::unique_ptr<PresentationControls> controls_;  // exit detection and the toolbar; none when hosted
  ShowFinisher finisher_;
  FormCloseSteps closeSteps_;
  std::unique_ptr<ShowSubsystems> subsystems_;  // exit banner, feeds, sound, movies
  configbox::ConfigBox* configBox_ = nullptr;  // the configuration box, in that mode only
};

}  // namespace shell
