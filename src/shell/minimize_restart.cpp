/*
 * Picks the restarted instance's command line: "/s" for the saver, otherwise nothing.
 */
#include "minimize_restart.h"

namespace shell {

QStringList MinimizeRestart::arguments(const RunModeChoice& choice) {
  if (choice.mode == RunMode::Saver) return {QStringLiteral("/s")};
  return {};
}

}  // namespace shell
