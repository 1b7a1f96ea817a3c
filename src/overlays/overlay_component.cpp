/*
 * Ties the overlays to the course of the show. The CreateOverlays moment builds the provider and
 * then the clock and the calendar on screen 0; draw passes and questions about timing go on to the
 * lists. The end of a transition reaches the overlays through the provider, which was given the
 * address of lists_.
 */
#include "overlay_component.h"

#include "overlay_animation_analog_clock.h"
#include "overlay_animation_calendar.h"

namespace overlays {

OverlayComponent::OverlayComponent(const package::NamedResources& resources, const package::UserSettings& settings,
                                   LocalNow now, platform::Random& random, OverlayLists::Log log, QLocale locale)
    : resources_(resources),
      settings_(settings),
      now_(now ? std::move(now) : LocalNow([] { return QDateTime::currentDateTime(); })),
      random_(random),
      locale_(std::move(locale)),
      log_(std::move(log)) {}

OverlayComponent::~OverlayComponent() {
  // The overlays hold the provider: they go first.
  lists_.freeAll(log_);
}

void OverlayComponent::startUp(show::StartUpMoment moment) {
  if (moment == show::StartUpMoment::CreateOverlays) createOverlays();
}

void OverlayComponent::createOverlays() {
  provider_ = std::make_unique<TSaverDataProvider>(resources_, log_, &lists_);
  OverlayLists::List& first = lists_.list(0);
  // Slot order is draw order, so the calendar paints over the clock; a hidden one leaves its slot
  // null, which the lists skip.
  first.clear();
  first.resize(2);
  if (!settings_.HideClock) {
    first[0] = std::make_unique<TOverlayAnimationAnalogClock>(provider_.get(), now_, random_);
  }
  if (!settings_.HideCalendar) {
    first[1] = std::make_unique<TOverlayAnimationCalendar>(provider_.get(), now_, random_, locale_);
  }
  lists_.dropUninitialized();
}

void OverlayComponent::transitionFinished(int) {
  if (provider_) provider_->NotifyOverlays(false);
}

void OverlayComponent::drawPass(QImage& frame, const show::DrawPass& pass) {
  lists_.pass(frame, pass.screen, pass.live, pass.elapsedMs);
}

void OverlayComponent::closeStep(show::CloseMoment moment) {
  // FreeOverlays has to come before FreeDataProvider, since the overlays keep a plain pointer to
  // the provider.
  if (moment == show::CloseMoment::FreeOverlays) lists_.freeAll(log_);
  if (moment == show::CloseMoment::FreeDataProvider) provider_.reset();
}

std::optional<int64_t> OverlayComponent::nextChangeMs(int screen, int64_t nowMs) const {
  const std::optional<int64_t> wait = lists_.msUntilChange(screen, now_());
  if (!wait) return std::nullopt;
  // The wait is relative, so adding nowMs turns it into a moment on the caller's time scale: 5000
  // and a wait of 200 give 5200.
  return nowMs + *wait;
}

QRegion OverlayComponent::drawnRegion(int screen) const { return lists_.drawnRegion(screen); }

bool OverlayComponent::drawsOn(int screen) const { return lists_.hasOverlays(screen); }

}  // namespace overlays
