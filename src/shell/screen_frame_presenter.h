#pragma once

#include "window_presenter.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace shell {

// Puts the transition's frames on the screens' windows straight from shared
// memory the X server reads, so no frame is copied into Qt's backing store
// on the way; without that path the windows paint as before.
//
// With shared memory the show's windows have no backing store at all (they
// paint on screen): every frame, hard cut, overlay tick or expose, goes to X
// through the presenter, a frame of shared memory without a copy and any
// other frame through the connection. A widget not adopted keeps Qt's path;
// its backing store no longer holds what the window shows, so once the
// transition is over it repaints what was put there.
class ScreenFramePresenter : public QObject {
  Q_OBJECT
 public:
  // `transitionRunning` tells when the repaint after a transition is due.
  explicit ScreenFramePresenter(std::function<bool()> transitionRunning, QObject* parent = nullptr);

  // Chooses the path (from SAVER_PRESENT and the window system) once and
  // traces which it is.
  void start(const std::function<void(const QString&)>& trace);
  // Makes frames in shared memory; a null image without that path. The
  // maker may be called on any thread and outlive this object.
  std::function<QImage(QSize)> frameBufferMaker() const;
  // Puts `region` of `frame` on the widget's window; false when this path
  // cannot (no shared memory, a frame of another buffer): paint as usual.
  bool present(QWidget& widget, const QImage& frame, const QRegion& region);
  // Makes `widget` a window of the show: opaque, and with shared memory
  // painted on screen, without a backing store (its paintEngine() must then
  // give paintEngineOf's). Qt paints a child only through its window's
  // backing store: once a child shows (the presentation toolbar, a movie's
  // panel), the window goes back to Qt's path for good.
  void adopt(QWidget& widget);
  static bool paintsOnScreen(const QWidget& widget) { return widget.testAttribute(Qt::WA_PaintOnScreen); }
  // None for a widget painted on screen, so Qt makes no painter and no
  // backing store for it; Qt's own for every other.
  static QPaintEngine* paintEngineOf(const QWidget& widget) {
    return paintsOnScreen(widget) ? nullptr : widget.QWidget::paintEngine();
  }
  // A paint event's work: puts `region` of `frame` on the widget's window.
  void paint(QWidget& widget, const QImage& frame, const QRegion& region);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refreshBackingStores();

  std::function<bool()> transitionRunning_;
  std::shared_ptr<platform::WindowPresenter> presenter_;
  bool started_ = false;
  struct Stale {
    QPointer<QWidget> widget;
    QRegion region;
  };
  std::vector<Stale> stale_;  // what the windows show that their backing store lacks
  QTimer refresh_;
};

}  // namespace shell
