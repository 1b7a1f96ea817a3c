#pragma once

#include "background_builder.h"
#include "clock.h"
#include "display_surfaces.h"
#include "picture_animation.h"
#include "random.h"
#include "saver_package.h"
#include "screen_paint_state.h"
#include "sequencer.h"
#include "show_component.h"
#include "show_view.h"
#include "slide_loader.h"
#include "slide_timer.h"
#include "transition_flags.h"
#include "transition_launcher.h"
#include "user_settings.h"

#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>
#include <optional>
#include <memory>
#include <vector>

namespace show {

// The show without its windows: the screens' surfaces, the slide loader,
// the picture animation, the sequencer and the slide timer (whose host it
// is), and the transitions between slides with their shared flags and their
// one worker. The window puts what it shows on screen (ShowView) and hands
// it input; subsystems join as ShowComponents. Time and chance are handed
// in, so a whole show runs on a manual clock in a test.
class Show : private slideshow::SlideTimerHost {
 public:
  using Log = std::function<void(const QString&)>;

  struct Environment {
    ShowView& view;
    const platform::Clock& clock;
    platform::Random& random;
    TransitionLauncher& launcher;
    Log log;
  };

  // How the slide course runs, known once the package is read.
  struct CourseSettings {
    bool desktopStart = false;
    bool isPresentation = false;
    bool watchdog = false;
  };

  // `package` and `settings` are read later (before the screens are prepared);
  // the show keeps references to them.
  Show(package::SaverPackage& package, const package::UserSettings& settings, Environment environment);
  ~Show() override;
  Show(const Show&) = delete;
  Show& operator=(const Show&) = delete;

  void addComponent(ShowComponent& component);

  // --- start-up, in its order ----------------------------------------------
  // Screen 0, the saver window, showing `desktop` until the first frame.
  void createFirstScreen(QSize size, const QImage& desktop);
  // A further monitor.
  void addScreen(const QRect& geometry, const QImage& desktop);
  int screenCount() const { return surfaces_.screenCount(); }
  // Every screen's background with the package's background picture, the
  // slide loader and the picture animation. The random colours drawn here
  // become the header's effective ones; returns the window colour (0x00BBGGRR).
  int32_t prepareBackgrounds();
  // The components' part of a start-up step.
  void startUp(StartUpMoment moment);
  // The sequencer and the slide timer, then the first item and the first timer.
  void start(const CourseSettings& settings);
  // Desktop start applies to the first item only.
  void clearDesktopStart();

  // --- the course of the slides ----------------------------------------------
  void TimerTimer();  // the slide timer fired
  void StartSlideTimer();
  void next();
  void back();
  void play();
  void pause();
  void Suspend();
  void Resume();
  slideshow::SlideTimer* slideTimer() { return slideTimer_.get(); }
  slideshow::PictureAnimation* animation() { return animation_.get(); }
  int lastItem() const override { return lastItem_; }
  // The picture item on screen; −1 before the first, on the desktop and while a movie plays.
  int shownItem() const { return shownItem_; }
  // A downloaded item joins the running show: `append` adds it to the
  // package's item lists (AddExternalItem), and the sequencer counts the
  // items again at its next choice.
  void AddExternalItem(const std::function<void(package::SaverPackage&)>& append);

  // --- transitions -----------------------------------------------------------
  trans::TransitionFlags& flags() { return *flags_; }
  bool transitionRunning() const override { return flags_->TransitionRunning; }
  // The screen a transition draws on, −1 for none.
  int transitionScreen() const { return transitionScreen_; }

  // Transition frames reach the screen at most once per refresh of a
  // display of `hz` (0: unknown, every frame is shown).
  void setRefreshRate(double hz) { refreshIntervalMs_ = hz > 0 ? 1000.0 / hz : 0; }

  // --- painting ------------------------------------------------------------
  // What screen `index`'s window shows: the transition's frames while one
  // draws there, else the screen's buffer.
  QImage frameForScreen(int index);

  // Writes a one-line notice on screen 0's buffer at `topLeft` and shows it
  // at once; it stays until the next frame is drawn there.
  void writeNotice(const QString& text, QPoint topLeft);
  // F2: the shown picture becomes the desktop's wallpaper; the show goes on.
  void SetCurrentImageAsWallpaper();

  // --- movie items -------------------------------------------------------------
  // The component holding the movie item says it ended (a video played to
  // its end, a watched Flash movie stopped): the next item comes at once.
  void movieItemEnded();
  bool videoPlaying() const override;
  bool flashItemShown() const override;

  // --- the end ----------------------------------------------------------------
  // From here on a transition's end brings nothing more.
  void close();
  bool closed() const { return closed_; }
  // Asks the transition to end and waits for the worker at most `longestMs`.
  void waitForTransition(int longestMs);
  void stopPictureAnimation() override;
  // Players and workers of the components stop.
  void stopping();
  void closeStep(CloseMoment moment);
  // Frees the surfaces, logging a line before each group.
  void releaseSurfaces(const Log& log);
  void releaseItems();
  // Hands every screen's hardware canvas back; failures are logged per screen.
  void finalizeCanvases();

 private:
  // What the slide timer asks of its host.
  void applySlideTimer(bool enabled, int intervalMs) override;
  void LoadImage(int index, bool desktopStart) override;
  void FinishScreenSaver() override;
  int itemDuration(int index) const override;
  bool transitionAbort() const override { return flags_->TransitionAbort; }
  void setTransitionSkip() override { flags_->TransitionSkip = true; }
  bool isFlashItem(int index) const override;
  void closeFlashItem() override;
  void debugLog(const QString& line) override;
  void startPictureAnimation() override;
  void nextItemChosen(int index) override;
  // Composes the chosen next item ahead of its time, once no transition runs.
  void prepareNextItem();
  // The show was asked to finish while a transition ran: the closing moment
  // of the exit banner comes when that transition ends.
  void showExitBanner() override { closeStep(CloseMoment::DisplayExitBanner); }

  void createPictureAnimation();
  void prepareSlideAnimation(int index, const slideshow::SlideLoader::Result& result);
  void presentLoadedFrame(int index, const slideshow::SlideLoader::Result& result);
  void StartTransition(int screen);
  bool showMovieItem(int index);
  void showBackgrounds();
  void closeHeldMovie();
  void presentTransitionFrame(int screen, const QImage& workFrame, const std::vector<trans::EdgeRect>& changed);
  void transitionEnded(int screen);
  void drawComponents(QImage& frame, const DrawPass& pass);
  std::optional<int64_t> componentsNextChangeMs(int screen, int64_t nowMs) const;
  QRegion componentsRegion(int screen) const;
  void passOverOtherScreens(int current);
  QImage desktopAtStart(int screen) const;
  void say(const QString& line) const;

  package::SaverPackage& package_;
  const package::UserSettings& settings_;
  ShowView& view_;
  const platform::Clock& clock_;
  platform::Random& random_;
  TransitionLauncher& launcher_;
  Log log_;
  std::vector<ShowComponent*> components_;
  QObject receiver_;  // worker presentations and completions run on its thread

  slideshow::DisplaySurfaces surfaces_;
  std::vector<QImage> desktopCopies_;  // per screen, as the desktop looked at start
  std::unique_ptr<slideshow::BackgroundBuilder> backgrounds_;
  std::unique_ptr<slideshow::SlideLoader> loader_;
  std::unique_ptr<slideshow::PictureAnimation> animation_;
  slideshow::ScreenPaintState paintState_;
  std::unique_ptr<slideshow::Sequencer> sequencer_;
  std::unique_ptr<slideshow::SlideTimer> slideTimer_;
  bool ShowNextDirectly = true;
  bool desktopStart_ = false;
  int lastItem_ = -1;
  int shownItem_ = -1;
  int itemToPrepare_ = -1;  // chosen while a transition ran: prepared at its end
  int64_t startedMs_ = 0;

  std::shared_ptr<trans::TransitionFlags> flags_ = std::make_shared<trans::TransitionFlags>();
  int transitionScreen_ = -1;
  int presentedTransitionFrames_ = 0;
  double refreshIntervalMs_ = 0;
  const QImage* presentedWorkFrame_ = nullptr;  // the worker's frame, while the window paints it
  QImage transitionView_;        // the presented transition frame with the components over it
  QRegion transitionViewDrawn_;  // where the components drew on it last
  QRegion tickRegion_;           // where the last animation tick's components drew, before and after
  int64_t transitionStartMs_ = 0;
  bool closed_ = false;

  ShowComponent* movieHolder_ = nullptr;  // the component playing the movie item on screen
  slideshow::MovieKind movieKind_ = slideshow::MovieKind::None;
  bool loading_ = false;  // inside LoadImage
};

}  // namespace show
