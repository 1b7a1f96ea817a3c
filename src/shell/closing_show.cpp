/*
 * Gathers the package data and the show's state into the context that FormCloseSteps works from.
 */
#include "closing_show.h"

namespace shell {

FormCloseContext ClosingShow::context(const SaverData& data, const State& state) {
  FormCloseContext context;
  context.isPreview = state.isPreview;
  context.isRunning = state.isRunning;
  context.transitionRunning = state.transitionRunning;
  context.hasExitBanner = data.package.header.ExitBannerPackedSize > 0 && !state.hosted;
  context.osVersionId = state.osVersionId;
  // Left empty for a hosted show, so FormClose neither opens nor keeps a link.
  if (!state.hosted) context.exitLink = state.f1Link.isEmpty() ? data.package.text(package::kExitLinkText) : state.f1Link;
  return context;
}

}  // namespace shell
