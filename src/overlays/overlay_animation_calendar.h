#pragma once

#include "alpha_runs.h"
#include "calendar_font.h"
#include "overlay_animation.h"
#include "overlay_placement.h"
#include "random.h"

#include <QDate>
#include <QLocale>

namespace overlays {

// Which day a cell of the 6 × 7 month grid shows and how it is drawn.
struct CalendarCell {
  QDate date;
  enum class Kind { Outside, Date, SundayDate } kind = Kind::Outside;
  bool today = false;
};

// The month grid of `today`'s month, row by row: it starts a week early
// when the 1st falls in the first column, so the first row always shows
// days of the previous month.
std::vector<CalendarCell> monthGrid(const QDate& today, bool sundayFirst);

// The sheet's title: the stand-alone month name and the four-digit year.
QString calendarTitle(const QDate& today, const QLocale& locale);

// A month calendar over the slide show: a background picture with the
// month and year, the day names and six weeks of day numbers rendered on
// it, today in bold. The sheet is rendered once a day.
class TOverlayAnimationCalendar : public TOverlayAnimation {
 public:
  TOverlayAnimationCalendar(TOverlayDataProvider* provider, LocalNow now, platform::Random& random,
                            const QLocale& locale = QLocale());

  void Draw(QImage& target, bool live, int screenKind, int elapsedMs) override;
  void Notify(bool flag) override;
  QRect drawnRect() const override;
  int64_t msUntilChange(const QDateTime& now) const override;

  // A text class's colour (0x00RRGGBB) and size.
  struct TextClass {
    uint32_t colour = 0;
    int size = 0;
  };

  bool sundayFirst() const { return sundayFirst_; }
  double Scale = 0;
  int columnPitch() const;
  int rowPitch() const;
  QString FontName;
  TextClass Title, DayName, Day7Name, OutDate, Date, Date7;
  uint32_t TodayColor = 0x1FFFFFFF;
  int32_t Position = 0;
  int32_t Spacing = 0;
  bool RandomPosition = false;
  bool Relayout = false;
  PlacementMargins Margins;
  slideshow::TBitmapOverlay Background, TodayTop, TodayBack, Sheet;
  QDateTime NextRender;
  int renders() const { return renders_; }
  static constexpr uint32_t kNoColour = 0x1FFFFFFF;

 private:
  void render(const QDate& today);
  int scaled(int value) const;

  LocalNow now_;
  platform::Random& random_;
  QLocale locale_;
  CalendarFont fonts_;
  QImage composed_;  // the sheet over the background, premultiplied
  slideshow::AlphaRuns composedRuns_;
  bool sundayFirst_ = false;
  bool drawn_ = false;
  int renders_ = 0;
};

}  // namespace overlays
