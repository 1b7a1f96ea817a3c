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
// The backing store then no longer holds what the window shows: once the
// transition is over the windows repaint what was put there, so an expose
// later shows the last frame, not a stale one.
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
