#include "screen_frame_presenter.h"

#include "frame_presenter_choice.h"
#include "present_rects.h"
#include "shared_frame_maker.h"

#include <QGuiApplication>
#include <QChildEvent>
#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace shell {

namespace {

// After the last frame put, the windows repaint this much later (once the
// transition is over), so Qt's backing store holds what the window shows.
constexpr int kRefreshDelayMs = 30;

}  // namespace

ScreenFramePresenter::ScreenFramePresenter(std::function<bool()> transitionRunning, QObject* parent)
    : QObject(parent), transitionRunning_(std::move(transitionRunning)) {
  refresh_.setSingleShot(true);
  refresh_.setInterval(kRefreshDelayMs);
  connect(&refresh_, &QTimer::timeout, this, &ScreenFramePresenter::refreshBackingStores);
}

void ScreenFramePresenter::start(const std::function<void(const QString&)>& trace) {
  if (started_) return;
  started_ = true;
  const FramePresenterChoice choice = chooseFramePresenter(
      qEnvironmentVariable("SAVER_PRESENT"), QGuiApplication::platformName(), [this] {
        QString reason;
        presenter_ = platform::createSharedMemoryPresenter(reason);
        return presenter_ ? QString() : reason;
      });
  if (!choice.sharedMemory) presenter_.reset();
  if (trace) trace(choice.traceLine());
}

std::function<QImage(QSize)> ScreenFramePresenter::frameBufferMaker() const {
  return sharedFrameMaker(presenter_);
}

bool ScreenFramePresenter::present(QWidget& widget, const QImage& frame, const QRegion& region) {
  // A scaled window is Qt's to scale.
  if (!presenter_ || frame.isNull() || !widget.isVisible() || widget.devicePixelRatioF() != 1.0) return false;
  const QRegion area = region.isEmpty() ? QRegion(frame.rect()) : region;
  const std::vector<platform::PresentRect> rects = presentRectsOf(area, frame.size());
  if (!presenter_->put(widget.winId(), frame.constBits(), rects)) {
    // Not a frame of shared memory: a window without a backing store takes
    // it through the connection.
    return paintsOnScreen(widget) && presenter_->putCopy(widget.winId(), frame.constBits(), frame.width(),
                                                         frame.height(), frame.bytesPerLine(), rects);
  }
  if (paintsOnScreen(widget)) return true;  // no backing store to bring up to date
  auto found = std::find_if(stale_.begin(), stale_.end(), [&widget](const Stale& s) { return s.widget == &widget; });
  if (found == stale_.end()) {
    stale_.push_back({&widget, area});
  } else {
    found->region += area;
  }
  refresh_.start();
  return true;
}

void ScreenFramePresenter::adopt(QWidget& widget) {
  widget.setAttribute(Qt::WA_OpaquePaintEvent);
  if (!presenter_) return;
  widget.setAttribute(Qt::WA_PaintOnScreen);
  widget.installEventFilter(this);
  for (QObject* child : widget.children()) {
    if (child->isWidgetType()) child->installEventFilter(this);
  }
}

bool ScreenFramePresenter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ChildAdded) {
    QObject* child = static_cast<QChildEvent*>(event)->child();
    if (child->isWidgetType()) child->installEventFilter(this);
  } else if (event->type() == QEvent::Show && watched->isWidgetType()) {
    QWidget* window = static_cast<QWidget*>(watched)->parentWidget();
    if (window != nullptr && paintsOnScreen(*window)) {
      window->setAttribute(Qt::WA_PaintOnScreen, false);
      window->update();
    }
  }
  return QObject::eventFilter(watched, event);
}

void ScreenFramePresenter::paint(QWidget& widget, const QImage& frame, const QRegion& region) {
  if (frame.isNull()) return;
  if (paintsOnScreen(widget)) {
    // Nothing else paints there: a frame refused leaves the window as it is.
    present(widget, frame, region);
    return;
  }
  QPainter painter(&widget);
  for (const QRect& rect : region) painter.drawImage(rect.topLeft(), frame, rect);
}

void ScreenFramePresenter::refreshBackingStores() {
  if (transitionRunning_ && transitionRunning_()) {
    refresh_.start();
    return;
  }
  // The same frame again, painted by Qt: the window shows no change.
  for (const Stale& stale : stale_) {
    if (stale.widget) stale.widget->update(stale.region);
  }
  stale_.clear();
}

}  // namespace shell
