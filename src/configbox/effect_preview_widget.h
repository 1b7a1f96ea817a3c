#pragma once

#include "effect_preview.h"

#include "transition_flags.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

namespace configbox {

// ImgPreviewTrans: the picture on the Effects tab that plays the highlighted
// effect between the two sample pictures through the real transition driver.
class EffectPreviewWidget : public QWidget {
  Q_OBJECT
 public:
  explicit EffectPreviewWidget(QWidget* parent = nullptr);
  ~EffectPreviewWidget() override;

  // The box is being built: size to the second sample, show it and start the
  // preview timer. `selectedRow` tells the highlighted row (-1: none).
  void start(std::function<int()> selectedRow);
  // A click in the effect list: a running preview ends on its final picture
  // and the highlighted effect plays within the next timer tick.
  void lbEffectsClick();
  // The box closes: no further preview; a running one is asked to end and
  // waited for (bounded), since it shows its frames through this widget.
  void stop();

  const QImage& picture() const { return picture_; }
  QTimer& timer() { return tmrPreviewTrans_; }
  const EffectPreview& logic() const { return preview_; }
  // A transition worker of the preview is still alive.
  bool workerAlive() const { return flags_->liveWorkers.load() > 0; }
  QSize sizeHint() const override { return picture_.isNull() ? QSize(119, 95) : picture_.size(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void tmrPreviewTransTimer();

  EffectPreview preview_;
  QTimer tmrPreviewTrans_;
  QImage sample1_;  // ImgPT1
  QImage sample2_;  // ImgPT2
  QImage picture_;
  // The preview's own transition flags, apart from any show's.
  std::shared_ptr<trans::TransitionFlags> flags_ = std::make_shared<trans::TransitionFlags>();
  uint32_t runs_ = 0;  // seeds each run's random numbers
  std::function<int()> selectedRow_;
  bool stopped_ = false;
};

}  // namespace configbox
