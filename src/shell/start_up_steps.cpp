/*
 * Builds the step list once and feeds it to a callback until a step refuses.
 */
#include "start_up_steps.h"

namespace shell {

const std::vector<StartUpStep>& StartUpSteps::order() {
  static const std::vector<StartUpStep> steps = [] {
    std::vector<StartUpStep> list;
    // The cast needs consecutive enumerators, with RegisterHotKeys last; a step added after it
    // would not run.
    for (int i = static_cast<int>(StartUpStep::SetShowNextDirectly); i <= static_cast<int>(StartUpStep::RegisterHotKeys);
         ++i) {
      list.push_back(static_cast<StartUpStep>(i));
    }
    return list;
  }();
  return steps;
}

bool StartUpSteps::run(const std::function<bool(StartUpStep)>& step) {
  for (const StartUpStep s : order()) {
    if (!step(s)) return false;
  }
  return true;
}

}  // namespace shell
