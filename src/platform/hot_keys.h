#pragma once

#include <QtGlobal>

#include <array>

namespace platform {

// The saver window's two system hot keys, both on the Print Screen key.
// Nothing acts on them: while they are registered the system does not run its
// own action for these keys (a screen capture of the show).
struct SaverHotKey {
  int id;
  bool ctrlAlt;  // Ctrl and Alt held with it
};
inline constexpr std::array<SaverHotKey, 2> kSaverHotKeys = {{{1, false}, {2, true}}};

// Registers both hot keys on the native window (the start-up's last step);
// returns how many the system took.
int RegisterSaverHotKeys(quintptr nativeWindow);
// Releases them again (the window's destruction). Harmless when they were
// never registered.
void UnregisterSaverHotKeys(quintptr nativeWindow);

}  // namespace platform
