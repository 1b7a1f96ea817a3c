#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>

namespace shell {

// The presentation toolbar's fixed parts: its actions, the order of its
// buttons, its size and place, and the pictures on its buttons.

enum class PresentationAction { Play = 0, Pause, Back, Next, Close };

struct PresentationActionInfo {
  PresentationAction action;
  const char* objectName;  // ActPlay, ...
  QString caption;         // with the mnemonic marker
  QString hint;            // the tool tip
  int image;               // index into the toolbar's pictures
  bool enabledAtStart;
};

inline constexpr int kPresentationActionCount = 5;
const std::array<PresentationActionInfo, kPresentationActionCount>& presentationActions();
const PresentationActionInfo& presentationAction(PresentationAction action);

// The buttons from left to right; a separator where the entry is empty.
inline constexpr int kPresentationToolbarEntries = 7;
struct PresentationToolbarEntry {
  bool separator;
  PresentationAction action;  // meaningful when not a separator
};
const std::array<PresentationToolbarEntry, kPresentationToolbarEntries>& presentationToolbarEntries();

inline constexpr QSize kPresentationToolbarSize(193, 41);
inline constexpr int kPresentationToolbarBottomGap = 20;
inline constexpr int kPresentationImageSize = 28;

// The toolbar's rectangle inside a window covering the primary screen:
// 20 pixels above the bottom edge, centred (the halving rounds toward zero).
QRect presentationToolbarRect(QSize screenSize);

// Picture `index` (0 Play, 1 Pause, 2 Back, 3 Next, 4 Close), drawn by the
// program: 28 × 28, transparent around the symbol. Null for other indices.
QImage presentationImage(int index);

}  // namespace shell
