#include "effect_table.h"

#include <algorithm>
#include <array>

namespace trans {

namespace {

// The Effects check-list, in order.
constexpr std::array<const char*, kEffectCount> kEffectNames = {
    "Slide From Up Left",
    "Slide From Up Right",
    "Slide From Bottom Right",
    "Slide From Bottom Left",
    "Slide From Left",
    "Slide From Right",
    "Slide From Bottom",
    "Slide From Up",
    "Door Close",
    "Door Open",
    "Close From Corners",
    "Iris Close",
    "Sliding Jaws Vertical",
    "Falling Columns",
    "Sliding Jaws Horizontal",
    "Sliding Columns",
    "Vertical Two Part Slide",
    "Horizontal Two Part Slide",
    "Sliding Columns From Sides",
    "Sliding Columns From Up & Bottom",
    "Blinds Slide Right",
    "Blinds Slide Left",
    "Unfold From Left",
    "Unfold From Right",
    "Unfold From Up",
    "Unfold From Bottom",
    "Unfold From Up Left",
    "Unfold From Up Right",
    "Unfold From Bottom Right",
    "Unfold From Bottom Left",
    "Unfold From Both Sides",
    "Unfold From Middle To Sides",
    "Unfold From All Corners",
    "Unfolding Iris",
    "Unfolding Vertical Jaws",
    "Unfolding Falling Columns",
    "Unfolding Horizontal Jaws",
    "Unfolding Horizontal Columns",
    "Vertical Two Part Unfold",
    "Horizontal Two Part Unfold",
    "Unfolding Columns Horizontally",
    "Unfolding Columns Vertically",
    "Vertical Lines From Sides",
    "Horizontal Lines From Up & Bottom",
    "Vertical Lines From Left & Back",
    "Horizontal Lines From Up & Back",
    "Horizontal Lines From Left",
    "Horizontal Lines From Right",
    "Horizontal Lines From Left & Back",
    "Horizontal Lines From Right & Back",
    "Horizontal Lines From Both Sides",
    "Vertical Lines From Up",
    "Vertical Lines From Bottom",
    "Vertical Lines From Up & Back",
    "Vertical Lines From Bottom & Back",
    "Vertical Lines From Up & Bottom",
    "Cross Lines From Bottom Left",
    "Cross Lines From Up Left",
    "Cross Lines From Bottom Right",
    "Cross Lines From Up Right",
    "Sweep From Left",
    "Sweep From Up",
    "Download From Left",
    "Download From Up",
    "Line Drop From Right",
    "Line Drop From Left",
    "Line Drop From Bottom",
    "Line Drop From Up",
    "Box Out",
    "Box In",
    "Ellipse Out",
    "Ellipse In",
    "Ellipse From Left",
    "Ellipse From Right",
    "Ellipse From Up",
    "Ellipse From Bottom",
    "Diagonal Unfold From Up Left",
    "Diagonal Unfold From Up Right",
    "Diagonal Unfold From Bottom Right",
    "Diagonal Unfold From Bottom Left",
    "Propeller Clockwise",
    "Propeller Counter-Clockwise",
    "Clock",
    "Clock Counter-Clockwise",
    "Chaos Star",
    "Window Washer",
    "Triangles",
    "Quarter Clock To Bottom Right",
    "Quarter Clock To Up Left 1",
    "Quarter Clock To Up Left 2",
    "Quarter Clock To Bottom Left",
    "Diamond In",
    "Diamond Out",
    "Diagonal Unfold From Corners 1",
    "Diagonal Unfold From Corners 2",
    "Random Horizontal Lines",
    "Random Vertical Lines",
    "Random Rectangles",
    "Random Ellipses",
    "Random Large Ellipses",
    "Sweep From Inside Out",
    "Sweep From Outside In",
    "Zoom In",
    "Zoom From Up Left",
    "Zoom From Up Right",
    "Zoom From Bottom Left",
    "Zoom From Bottom Right",
    "Zoom From Left",
    "Zoom From Up",
    "Zoom From Right",
    "Zoom From Bottom",
    "Zoom Door Close Horizontal",
    "Zoom Door Close Vertical",
    "Quattro Zoom In",
    "Crossfade",
    "Fade To Black",
    "Fade Unfold From Left",
    "Fade Unfold From Right",
    "Fade Unfold From Up",
    "Fade Unfold From Bottom",
};

constexpr std::array<int, 10> kSpeedDurationsMs = {15000, 10000, 6000, 4000, 3000, 3500, 2000, 1500, 1000, 500};

}  // namespace

QString effectName(int effect) {
  if (effect < 1 || effect > kEffectCount) return QString();
  return QString::fromLatin1(kEffectNames[static_cast<size_t>(effect - 1)]);
}

RunnerChoice runnerFor(int effect) {
  struct Range {
    int first;
    int last;
    Runner runner;
    bool numbered;  // variant = effect - first + 1
  };
  static constexpr Range kRanges[] = {
      {0, 0, Runner::Cut, false},           {1, 22, Runner::Slides, true},
      {23, 64, Runner::Wipes, true},        {65, 68, Runner::LineDrop, true},
      {69, 69, Runner::BoxOut, false},      {70, 70, Runner::BoxIn, false},
      {71, 76, Runner::Ellipses, true},     {77, 95, Runner::Shapes, true},
      {96, 100, Runner::RandomReveal, true}, {101, 102, Runner::Spiral, true},
      {103, 114, Runner::Zooms, true},      {115, 116, Runner::Fade, true},
      {117, 120, Runner::FadeUnfold, true},
  };
  for (const Range& range : kRanges) {
    if (effect >= range.first && effect <= range.last) {
      return {range.runner, range.numbered ? effect - range.first + 1 : 0};
    }
  }
  return {};
}

int durationForSpeed(int speed) {
  const int index = std::clamp(speed, 1, 10) - 1;
  return kSpeedDurationsMs[static_cast<size_t>(index)];
}

int RandomEffect(const QByteArray& effectSet, platform::Random& random) {
  if (effectSet.isEmpty()) return 0;
  return static_cast<unsigned char>(effectSet.at(random.below(static_cast<int>(effectSet.size()))));
}

}  // namespace trans
