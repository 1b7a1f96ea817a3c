/*
 * Hands the show over to a new instance through the caller's hooks, skipping those that are empty.
 */
#include "minimize_restart.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

namespace shell {

QStringList MinimizeRestart::arguments(const RunModeChoice& choice) {
  if (choice.mode == RunMode::Saver) return {QStringLiteral("/s")};
  return {};
}

void MinimizeRestart::restart(const RunModeChoice& choice, const Hooks& hooks) {
  if (hooks.hideWindow) hooks.hideWindow();
  if (hooks.startAgain) hooks.startAgain(arguments(choice));
  // The hooks are captured by copy because `later` may run this step after restart() has returned.
  auto end = [hooks] {
    if (hooks.closeWindow) hooks.closeWindow();
    // Asked after closeWindow, since closing may bring up the exit banner.
    if (hooks.windowShown && hooks.windowShown()) return;
    if (hooks.quit) hooks.quit();
  };
  if (hooks.later) {
    hooks.later(end);
  } else {
    end();
  }
}

bool MinimizeRestart::anyWindowShown() {
  const QWindowList windows = QGuiApplication::topLevelWindows();
  return std::any_of(windows.begin(), windows.end(), [](const QWindow* window) { return window->isVisible(); });
}

}  // namespace shell
