/*
 * Shows the effect preview by running transitions between two sample pictures on a worker. A click
 * marks a request and aborts the current run; the timer later starts the next one, whose frames
 * arrive through a callback and are painted. flags_ is shared with the worker, and stopped_ shuts
 * out ticks and frames once stop() has run.
 */
#include "effect_preview_widget.h"

#include "built_in_pictures.h"
#include "trans_thread.h"
#include "transition_flags.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPainter>
#include <QThread>

namespace configbox {
namespace {

constexpr int kStopWaitMs = 3000;

}  // namespace

EffectPreviewWidget::EffectPreviewWidget(QWidget* parent)
    : QWidget(parent), sample1_(previewSample1()), sample2_(previewSample2()) {
  tmrPreviewTrans_.setInterval(EffectPreview::kTimerIntervalMs);
  connect(&tmrPreviewTrans_, &QTimer::timeout, this, &EffectPreviewWidget::tmrPreviewTransTimer);
  // paintEvent() covers the whole widget, so Qt need not erase it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

EffectPreviewWidget::~EffectPreviewWidget() { stop(); }

void EffectPreviewWidget::start(std::function<int()> selectedRow) {
  selectedRow_ = std::move(selectedRow);
  // The first preview goes from the second sample to the first, so it begins on the picture
  // already shown.
  picture_ = sample2_;
  resize(sample2_.size());
  update();
  stopped_ = false;
  tmrPreviewTrans_.start();
}

void EffectPreviewWidget::lbEffectsClick() {
  flags_->TransitionAbort = true;  // cleared again by the next start
  preview_.lbEffectsClick();
}

void EffectPreviewWidget::tmrPreviewTransTimer() {
  if (stopped_) return;
  const int row = selectedRow_ ? selectedRow_() : -1;
  // A live worker also counts as running, so two workers never overlap from here.
  const bool running = flags_->TransitionRunning || flags_->liveWorkers.load() > 0;
  const std::optional<EffectPreview::Start> start = preview_.tmrPreviewTransTimer(running, row);
  if (!start) return;
  trans::TransitionRequest request;
  request.newFrame = start->newIsSecond ? sample2_ : sample1_;
  request.oldFrame = start->newIsSecond ? sample1_ : sample2_;
  request.effect = start->effect;
  request.durationMs = EffectPreview::kDurationMs;
  request.seed = ++runs_;
  request.receiver = this;
  request.present = [this](const QImage& workFrame, const std::vector<trans::EdgeRect>&) {
    if (stopped_) return;
    // A deep copy, so the picture shares no pixels with the worker's frame.
    picture_ = workFrame.copy();
    update();
  };
  if (!trans::StartTransition(std::move(request), flags_)) {
    // No worker: show where the effect would have ended.
    picture_ = start->newIsSecond ? sample2_ : sample1_;
    update();
  }
}

void EffectPreviewWidget::stop() {
  tmrPreviewTrans_.stop();
  // Set before events are processed below, so frames delivered during the wait are dropped.
  stopped_ = true;
  if (flags_->liveWorkers.load() == 0) return;
  flags_->TransitionAbort = true;
  // The worker hands each frame to this thread and waits for it, so the
  // wait keeps delivering those hand-overs (user input stays queued).
  const QDeadlineTimer deadline(kStopWaitMs);
  while (flags_->liveWorkers.load() > 0 && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    QThread::msleep(1);
  }
}

void EffectPreviewWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (picture_.isNull()) {
    painter.fillRect(rect(), palette().window());
    return;
  }
  painter.drawImage(rect(), picture_);
}

}  // namespace configbox
