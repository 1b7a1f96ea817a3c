/*
 * Maps an effect number to the runner and variant that draw it, a speed setting to a duration, and
 * an effect set to one random choice. Everything rests on constant tables, so the lookups keep no
 * state and can be called in any order. The table is read in two ways: effectEntry goes by a row's
 * position, while effectsOfFamily returns the number written in the row. The two agree only while
 * row i holds number i + 1. A number from RandomEffect can go to effectEntry, which answers
 * nullptr for the cut.
 */
#include "effect_table.h"

#include "runners.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace trans {

namespace {

// The Effects check-list, in order. A new family is one runner file plus its
// rows here.
constexpr std::array<EffectEntry, kEffectCount> kEffects = {{
    {1, "Slide From Up Left", "Slides", RunSlides, 1},
    {2, "Slide From Up Right", "Slides", RunSlides, 2},
    {3, "Slide From Bottom Right", "Slides", RunSlides, 3},
    {4, "Slide From Bottom Left", "Slides", RunSlides, 4},
    {5, "Slide From Left", "Slides", RunSlides, 5},
    {6, "Slide From Right", "Slides", RunSlides, 6},
    {7, "Slide From Bottom", "Slides", RunSlides, 7},
    {8, "Slide From Up", "Slides", RunSlides, 8},
    {9, "Door Close", "Slides", RunSlides, 9},
    {10, "Door Open", "Slides", RunSlides, 10},
    {11, "Close From Corners", "Slides", RunSlides, 11},
    {12, "Iris Close", "Slides", RunSlides, 12},
    {13, "Sliding Jaws Vertical", "Slides", RunSlides, 13},
    {14, "Falling Columns", "Slides", RunSlides, 14},
    {15, "Sliding Jaws Horizontal", "Slides", RunSlides, 15},
    {16, "Sliding Columns", "Slides", RunSlides, 16},
    {17, "Vertical Two Part Slide", "Slides", RunSlides, 17},
    {18, "Horizontal Two Part Slide", "Slides", RunSlides, 18},
    {19, "Sliding Columns From Sides", "Slides", RunSlides, 19},
    {20, "Sliding Columns From Up & Bottom", "Slides", RunSlides, 20},
    {21, "Blinds Slide Right", "Slides", RunSlides, 21},
    {22, "Blinds Slide Left", "Slides", RunSlides, 22},
    {23, "Unfold From Left", "Wipes", RunWipes, 1},
    {24, "Unfold From Right", "Wipes", RunWipes, 2},
    {25, "Unfold From Up", "Wipes", RunWipes, 3},
    {26, "Unfold From Bottom", "Wipes", RunWipes, 4},
    {27, "Unfold From Up Left", "Wipes", RunWipes, 5},
    {28, "Unfold From Up Right", "Wipes", RunWipes, 6},
    {29, "Unfold From Bottom Right", "Wipes", RunWipes, 7},
    {30, "Unfold From Bottom Left", "Wipes", RunWipes, 8},
    {31, "Unfold From Both Sides", "Wipes", RunWipes, 9},
    {32, "Unfold From Middle To Sides", "Wipes", RunWipes, 10},
    {33, "Unfold From All Corners", "Wipes", RunWipes, 11},
    {34, "Unfolding Iris", "Wipes", RunWipes, 12},
    {35, "Unfolding Vertical Jaws", "Wipes", RunWipes, 13},
    {36, "Unfolding Falling Columns", "Wipes", RunWipes, 14},
    {37, "Unfolding Horizontal Jaws", "Wipes", RunWipes, 15},
    {38, "Unfolding Horizontal Columns", "Wipes", RunWipes, 16},
    {39, "Vertical Two Part Unfold", "Wipes", RunWipes, 17},
    {40, "Horizontal Two Part Unfold", "Wipes", RunWipes, 18},
    {41, "Unfolding Columns Horizontally", "Wipes", RunWipes, 19},
    {42, "Unfolding Columns Vertically", "Wipes", RunWipes, 20},
    {43, "Vertical Lines From Sides", "Wipes", RunWipes, 21},
    {44, "Horizontal Lines From Up & Bottom", "Wipes", RunWipes, 22},
    {45, "Vertical Lines From Left & Back", "Wipes", RunWipes, 23},
    {46, "Horizontal Lines From Up & Back", "Wipes", RunWipes, 24},
    {47, "Horizontal Lines From Left", "Wipes", RunWipes, 25},
    {48, "Horizontal Lines From Right", "Wipes", RunWipes, 26},
    {49, "Horizontal Lines From Left & Back", "Wipes", RunWipes, 27},
    {50, "Horizontal Lines From Right & Back", "Wipes", RunWipes, 28},
    {51, "Horizontal Lines From Both Sides", "Wipes", RunWipes, 29},
    {52, "Vertical Lines From Up", "Wipes", RunWipes, 30},
    {53, "Vertical Lines From Bottom", "Wipes", RunWipes, 31},
    {54, "Vertical Lines From Up & Back", "Wipes", RunWipes, 32},
    {55, "Vertical Lines From Bottom & Back", "Wipes", RunWipes, 33},
    {56, "Vertical Lines From Up & Bottom", "Wipes", RunWipes, 34},
    {57, "Cross Lines From Bottom Left", "Wipes", RunWipes, 35},
    {58, "Cross Lines From Up Left", "Wipes", RunWipes, 36},
    {59, "Cross Lines From Bottom Right", "Wipes", RunWipes, 37},
    {60, "Cross Lines From Up Right", "Wipes", RunWipes, 38},
    {61, "Sweep From Left", "Wipes", RunWipes, 39},
    {62, "Sweep From Up", "Wipes", RunWipes, 40},
    {63, "Download From Left", "Wipes", RunWipes, 41},
    {64, "Download From Up", "Wipes", RunWipes, 42},
    {65, "Line Drop From Right", "LineDrop", RunLineDrop, 1},
    {66, "Line Drop From Left", "LineDrop", RunLineDrop, 2},
    {67, "Line Drop From Bottom", "LineDrop", RunLineDrop, 3},
    {68, "Line Drop From Up", "LineDrop", RunLineDrop, 4},
    {69, "Box Out", "BoxOut", RunBoxOut, 0},
    {70, "Box In", "BoxIn", RunBoxIn, 0},
    {71, "Ellipse Out", "Ellipses", RunEllipses, 1},
    {72, "Ellipse In", "Ellipses", RunEllipses, 2},
    {73, "Ellipse From Left", "Ellipses", RunEllipses, 3},
    {74, "Ellipse From Right", "Ellipses", RunEllipses, 4},
    {75, "Ellipse From Up", "Ellipses", RunEllipses, 5},
    {76, "Ellipse From Bottom", "Ellipses", RunEllipses, 6},
    {77, "Diagonal Unfold From Up Left", "Shapes", RunShapes, 1},
    {78, "Diagonal Unfold From Up Right", "Shapes", RunShapes, 2},
    {79, "Diagonal Unfold From Bottom Right", "Shapes", RunShapes, 3},
    {80, "Diagonal Unfold From Bottom Left", "Shapes", RunShapes, 4},
    {81, "Propeller Clockwise", "Shapes", RunShapes, 5},
    {82, "Propeller Counter-Clockwise", "Shapes", RunShapes, 6},
    {83, "Clock", "Shapes", RunShapes, 7},
    {84, "Clock Counter-Clockwise", "Shapes", RunShapes, 8},
    {85, "Chaos Star", "Shapes", RunShapes, 9},
    {86, "Window Washer", "Shapes", RunShapes, 10},
    {87, "Triangles", "Shapes", RunShapes, 11},
    {88, "Quarter Clock To Bottom Right", "Shapes", RunShapes, 12},
    {89, "Quarter Clock To Up Left 1", "Shapes", RunShapes, 13},
    {90, "Quarter Clock To Up Left 2", "Shapes", RunShapes, 14},
    {91, "Quarter Clock To Bottom Left", "Shapes", RunShapes, 15},
    {92, "Diamond In", "Shapes", RunShapes, 16},
    {93, "Diamond Out", "Shapes", RunShapes, 17},
    {94, "Diagonal Unfold From Corners 1", "Shapes", RunShapes, 18},
    {95, "Diagonal Unfold From Corners 2", "Shapes", RunShapes, 19},
    {96, "Random Horizontal Lines", "RandomReveal", RunRandomReveal, 1},
    {97, "Random Vertical Lines", "RandomReveal", RunRandomReveal, 2},
    {98, "Random Rectangles", "RandomReveal", RunRandomReveal, 3},
    {99, "Random Ellipses", "RandomReveal", RunRandomReveal, 4},
    {100, "Random Large Ellipses", "RandomReveal", RunRandomReveal, 5},
    {101, "Sweep From Inside Out", "Spiral", RunSpiral, 1},
    {102, "Sweep From Outside In", "Spiral", RunSpiral, 2},
    {103, "Zoom In", "Zooms", RunZooms, 1},
    {104, "Zoom From Up Left", "Zooms", RunZooms, 2},
    {105, "Zoom From Up Right", "Zooms", RunZooms, 3},
    {106, "Zoom From Bottom Left", "Zooms", RunZooms, 4},
    {107, "Zoom From Bottom Right", "Zooms", RunZooms, 5},
    {108, "Zoom From Left", "Zooms", RunZooms, 6},
    {109, "Zoom From Up", "Zooms", RunZooms, 7},
    {110, "Zoom From Right", "Zooms", RunZooms, 8},
    {111, "Zoom From Bottom", "Zooms", RunZooms, 9},
    {112, "Zoom Door Close Horizontal", "Zooms", RunZooms, 10},
    {113, "Zoom Door Close Vertical", "Zooms", RunZooms, 11},
    {114, "Quattro Zoom In", "Zooms", RunZooms, 12},
    {115, "Crossfade", "Fade", RunFade, 1},
    {116, "Fade To Black", "Fade", RunFade, 2},
    {117, "Fade Unfold From Left", "FadeUnfold", RunFadeUnfold, 1},
    {118, "Fade Unfold From Right", "FadeUnfold", RunFadeUnfold, 2},
    {119, "Fade Unfold From Up", "FadeUnfold", RunFadeUnfold, 3},
    {120, "Fade Unfold From Bottom", "FadeUnfold", RunFadeUnfold, 4},
}};

// Entry i belongs to speed i + 1, in milliseconds. The index in durationForSpeed relies on exactly
// ten entries. The last one, 500, also serves chooseFadeStep as the duration when it is given 0 or
// less.
constexpr std::array<int, 10> kSpeedDurationsMs = {15000, 10000, 6000, 4000, 3000, 3500, 2000, 1500, 1000, 500};

}  // namespace

// The span points into a constant with static storage, so it and the rows' addresses stay valid
// for the whole run, and callers neither copy nor free them.
std::span<const EffectEntry> effectTable() { return kEffects; }

const EffectEntry* effectEntry(int effect) {
  // The check comes before the subtraction, so 0 can't turn into index -1 and then into a huge
  // size_t.
  if (effect < 1 || effect > kEffectCount) return nullptr;
  // Position, not the number field, finds the row: effect 69 reads index 68, "Box Out". A row
  // inserted in the middle would shift every later effect, and effect sets that hold the old
  // numbers would then draw something else.
  return &kEffects[static_cast<size_t>(effect - 1)];
}

QString effectName(int effect) {
  const EffectEntry* entry = effectEntry(effect);
  // Returns an empty string where effectEntry finds no row, so callers can pass 0 or an unknown
  // number without a check of their own.
  return entry ? QString::fromLatin1(entry->name) : QString();
}

// Scans the whole table, so a family's rows need not be neighbours, and the result follows table
// order. An unknown family gives an empty list. `family` must not be null, because strcmp reads
// it.
std::vector<int> effectsOfFamily(const char* family) {
  std::vector<int> numbers;
  for (const EffectEntry& entry : kEffects) {
    // Compares the text, not the pointers, and the whole name with its case: "Fade" gives 115 and
    // 116 but not the "FadeUnfold" rows 117 to 120.
    if (std::strcmp(entry.family, family) == 0) numbers.push_back(entry.number);
  }
  return numbers;
}

int durationForSpeed(int speed) {
  // Speed 0 becomes 1 and gives 15000 ms; speed 42 becomes 10 and gives 500 ms. The clamp keeps
  // the index within 0..9 for any int.
  const int index = std::clamp(speed, 1, 10) - 1;
  return kSpeedDurationsMs[static_cast<size_t>(index)];
}

// The draw is uniform over positions in the set, so a number that appears twice is twice as
// likely. In a set holding the codes 5, 5 and 115, effect 5 comes up two times in three.
int RandomEffect(const QByteArray& effectSet, platform::Random& random) {
  // Tested first, because an empty set has no position to draw from.
  if (effectSet.isEmpty()) return 0;
  // The cast goes through unsigned char because plain char may be signed, and a code of 128 or
  // more would then come out negative. The result is a byte from 0 to 255 and isn't checked
  // against the table: 200 is returned as it is, and effectEntry answers it with nullptr.
  return static_cast<unsigned char>(effectSet.at(random.below(static_cast<int>(effectSet.size()))));
}

}  // namespace trans
