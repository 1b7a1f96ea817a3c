#pragma once

#include "named_resources.h"
#include "overlay_lists.h"
#include "random.h"
#include "saver_data_provider.h"
#include "show_component.h"
#include "user_settings.h"

#include <QLocale>

#include <memory>

namespace overlays {

// The animated overlays as a part of the show: created at their start-up
// moment (the clock, then the calendar, on the first screen), drawn by
// every pass, laid out anew after every transition, freed when the show closes.
class OverlayComponent : public show::ShowComponent {
 public:
  // `resources` and `settings` are read when the overlays are created.
  OverlayComponent(const package::NamedResources& resources, const package::UserSettings& settings, LocalNow now,
                   platform::Random& random, OverlayLists::Log log, QLocale locale = QLocale());
  ~OverlayComponent() override;

  void startUp(show::StartUpMoment moment) override;
  void transitionFinished(int screen) override;
  void drawPass(QImage& frame, const show::DrawPass& pass) override;
  void closeStep(show::CloseMoment moment) override;
  std::optional<int64_t> nextChangeMs(int screen, int64_t nowMs) const override;
  QRegion drawnRegion(int screen) const override;
  bool drawsOn(int screen) const override;

  // Creates the provider and the overlays (the start-up's step).
  void createOverlays();
  OverlayLists& lists() { return lists_; }
  TSaverDataProvider* provider() { return provider_.get(); }

 private:
  const package::NamedResources& resources_;
  const package::UserSettings& settings_;
  LocalNow now_;
  platform::Random& random_;
  QLocale locale_;
  OverlayLists::Log log_;
  std::unique_ptr<TSaverDataProvider> provider_;
  OverlayLists lists_;
};

}  // namespace overlays
