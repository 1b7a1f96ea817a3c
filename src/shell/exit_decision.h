#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

namespace shell {

// One piece of user input as exit detection sees it, already stripped of the
// window system's details.
enum class InputKind {
  MouseMove,          // the pointer is now at `position`
  MouseButton,        // a left, right or middle button went down at `position`
  KeyPress,
  KeyRelease,
  ActivationChange,   // the application gained or lost activation
};

// The keys with a meaning of their own; every other key is `Other`.
enum class InputKey { Other, Esc, F1, F2 };

struct InputNotice {
  InputKind kind = InputKind::MouseMove;
  QPoint position;                 // screen pixels (mouse kinds only)
  bool leftButton = false;         // MouseButton: it was the left one
  InputKey key = InputKey::Other;  // KeyPress / KeyRelease
};

// The effective exit settings of this run (presentation mode has already
// forced them to off, off, off, on) and what the package adds.
struct ExitSettings {
  bool ExitMouseMove = false;
  bool ExitMouseButton = false;
  bool ExitKeyboard = false;
  bool ExitESC = false;
  bool WallpaperKey = false;  // F2 exports the shown picture instead of ending
  bool hasF1Link = false;     // the package's F1 link is not empty
  bool isPresentation = false;
};

// What one piece of input asks the window to do. Everything false: nothing.
struct ExitOutcome {
  bool finish = false;           // FinishScreenSaver(true): the show ends (after the password check)
  bool useF1Link = false;        // the F1 link replaces the exit link before closing
  bool exportWallpaper = false;  // F2: the shown picture becomes the wallpaper; the show goes on
  bool showCursor = false;       // SetCursorVisible(true)
  bool showToolbar = false;      // presentation: show the toolbar and restart its hide timer
  bool nextItem = false;         // presentation: a left click outside the toolbar
  QString logLine;               // for DebugLog; empty: nothing to log

  bool operator==(const ExitOutcome&) const = default;
};

// The exit rules of the full-screen saver and the presentation. It keeps the
// reference point: fixed in the saver, following the pointer in the
// presentation. A show whose settings let no input end it would be a trap, so
// with all four exit settings off Esc still ends it.
class ExitDecision {
 public:
  static constexpr int kMoveThreshold = 5;  // a move counts when dx or dy is more than this

  explicit ExitDecision(const ExitSettings& settings, QPoint referencePoint = {});

  // FormShow: the cursor position when the saver window appears.
  void setReferencePoint(QPoint point) { reference_ = point; }
  QPoint referencePoint() const { return reference_; }

  // The toolbar's bounds in screen pixels; a left click inside them is the
  // toolbar's own. An empty rectangle contains nothing.
  void setToolbarBounds(const QRect& bounds) { toolbarBounds_ = bounds; }

  const ExitSettings& settings() const { return settings_; }
  // Esc ends the show: by its own setting, or because nothing else could.
  bool escEnds() const;

  // While suspended (the password check is running) every input is ignored.
  ExitOutcome decide(const InputNotice& notice, bool suspended);

 private:
  ExitOutcome decideMouseMove(QPoint position);

  ExitSettings settings_;
  QPoint reference_;
  QRect toolbarBounds_;
};

}  // namespace shell
