/*
 * Draws a month calendar as one premultiplied picture that is prepared once and then blended into
 * frame after frame. The constructor reads the settings and renders the first sheet; Draw renders
 * again once the time has reached NextRender, the midnight after the rendered day. Each rendering
 * paints texts and today's pictures twice, over black and over white, merges the two into Sheet
 * and lays that over Background. Notify only marks the layout stale, and the provider's ClockPos
 * and CalendPos values keep a randomly placed calendar off the clock's position.
 */
#include "overlay_animation_calendar.h"

#include "merge_black_white.h"
#include "windows1252.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace overlays {

namespace {

constexpr int kColumnPitch = 87;
constexpr int kRowPitch = 77;
constexpr int kTitleOffset = 330;

// Every conversion to an integer goes to the nearest one, halves to even.
int roundEven(double value) {
  // Casting a non-finite or oversized double to int is undefined, so both are dealt with before
  // the cast.
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::clamp(std::nearbyint(value), -1.0e6, 1.0e6));
}

// One text centred at (x, y) on both renderings.
void drawText(QImage& black, QImage& white, const QString& text, QPoint centre, const std::optional<QFont>& font,
              uint32_t colour) {
  if (!font || text.isEmpty()) return;
  const QFontMetrics metrics(*font);
  const int w = metrics.horizontalAdvance(text);
  const int h = metrics.height();
  // The painter takes the left end of the baseline, not a top corner. With h = 20, an ascent of 16
  // and a centre at y = 100, the top is at 90 and the baseline at 106.
  const QPoint at(centre.x() - w / 2, centre.y() - h / 2 + metrics.ascent());
  for (QImage* image : {&black, &white}) {
    QPainter painter(image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(*font);
    painter.setPen(QColor::fromRgb(0xFF000000u | colour));
    painter.drawText(at, text);
  }
}

void drawStretched(QImage& black, QImage& white, const QImage& picture, const QRect& rect) {
  if (picture.isNull() || rect.isEmpty()) return;
  for (QImage* image : {&black, &white}) {
    QPainter painter(image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, picture);
  }
}

}  // namespace

QString calendarTitle(const QDate& today, const QLocale& locale) {
  // The month on its own, as a heading names it: "январь 2027", not the
  // "января" of a date.
  return locale.standaloneMonthName(today.month(), QLocale::LongFormat) + QLatin1Char(' ') +
         locale.toString(today, QStringLiteral("yyyy"));
}

// Steps back from the 1st to the start of its row, or a full week if it already starts one. 1
// January 2027 is a Friday: with Monday first, weekday is 5 and the grid starts on 28 December. At
// most 7 leading days and 31 of the month make 38, so 42 cells hold any month.
std::vector<CalendarCell> monthGrid(const QDate& today, bool sundayFirst) {
  const QDate first(today.year(), today.month(), 1);
  const int weekday = sundayFirst ? first.dayOfWeek() % 7 + 1 : first.dayOfWeek();
  QDate date = first.addDays(weekday == 1 ? -7 : -(weekday - 1));
  const int sundayColumn = sundayFirst ? 0 : 6;
  enum class State { Before, In, After } state = State::Before;
  std::vector<CalendarCell> cells;
  cells.reserve(42);
  for (int i = 0; i < 42; ++i, date = date.addDays(1)) {
    if (state == State::Before && date.month() == today.month()) state = State::In;
    else if (state == State::In && date.month() != today.month()) state = State::After;
    CalendarCell cell;
    cell.date = date;
    if (state == State::In) {
      cell.kind = i % 7 == sundayColumn ? CalendarCell::Kind::SundayDate : CalendarCell::Kind::Date;
      // Comparing the day number is enough, because in state In the month is today's.
      cell.today = date.day() == today.day();
    }
    cells.push_back(cell);
  }
  return cells;
}

// A missing or undecodable background returns early with initialized_ still false, which turns
// Draw into a no-op and msUntilChange into −1. Scale has to be set before the text sizes and
// margins are read, as scaled() multiplies by it.
TOverlayAnimationCalendar::TOverlayAnimationCalendar(TOverlayDataProvider* provider, LocalNow now,
                                                     platform::Random& random, const QLocale& locale)
    : TOverlayAnimation(provider), now_(std::move(now)), random_(random), locale_(locale) {
  if (!HasData("o:cld:bg")) return;
  sundayFirst_ = locale_.firstDayOfWeek() == Qt::Sunday;
  LoadArtwork(Background, "o:cld:bg");
  if (Background.isEmpty()) return;
  LoadArtwork(TodayTop, "o:cld:todaytop");
  LoadArtwork(TodayBack, "o:cld:todaybg");
  Sheet.SetBounds(QRect(QPoint(0, 0), Background.Bitmap.size()));
  // Nothing sensible is smaller than nothing: a negative aspect draws as 0.
  Scale = std::max(0.0, ReadInteger("o:cld:aspect") / 100000000.0);
  QByteArray font;
  if (ReadString("o:cld:font", font)) FontName = package::fromWindows1252(font).remove(QChar(0));
  fonts_ = CalendarFont(FontName);
  const auto readClass = [this](const char* colour, const char* size) {
    const uint32_t c = ReadColor(colour);
    return TextClass{c, scaled(ReadInteger(size))};
  };
  Title = readClass("o:cld:monthc", "o:cld:months");
  DayName = readClass("o:cld:daynamec", "o:cld:daynames");
  Day7Name = readClass("o:cld:day7namec", "o:cld:day7names");
  // The marker has bits above the 24 of a 0x00RRGGBB colour, so no stored colour can be mistaken
  // for it.
  TodayColor = HasData("o:cld:todaynamec") ? ReadColor("o:cld:todaynamec") : kNoColour;
  OutDate = readClass("o:cld:outdatec", "o:cld:outdates");
  Date = readClass("o:cld:datec", "o:cld:dates");
  Date7 = readClass("o:cld:date7c", "o:cld:date7s");
  Position = ReadInteger("o:cld:position");
  if (Position == 7) {
    RandomPosition = true;
    Relayout = true;
  } else if (Provider) {
    Provider->SetValue(QStringLiteral("CalendPos"), QString::number(Position));
  }
  Spacing = ReadInteger("o:cld:spacing");
  Margins = {scaled(ReadInteger("o:cld:marginleft")), scaled(ReadInteger("o:cld:margintop")),
             scaled(ReadInteger("o:cld:marginright")), scaled(ReadInteger("o:cld:marginbottom"))};
  initialized_ = true;
  // Uses the member now_, since the parameter has been moved from. This call also gives NextRender
  // the value that Draw compares with.
  render((now_ ? now_() : QDateTime::currentDateTime()).date());
}

int TOverlayAnimationCalendar::scaled(int value) const { return roundEven(value * Scale); }
// A half goes to the even neighbour: at Scale 0.5 the column pitch 43.5 becomes 44, the row pitch
// 38.5 becomes 38.
int TOverlayAnimationCalendar::columnPitch() const { return roundEven(kColumnPitch * Scale); }
int TOverlayAnimationCalendar::rowPitch() const { return roundEven(kRowPitch * Scale); }

void TOverlayAnimationCalendar::render(const QDate& today) {
  const int W = Background.Width();
  const int H = Background.Height();
  ++renders_;
  // Set before the early returns, so a rendering that stops there is not tried again on every
  // frame.
  NextRender = QDateTime(today.addDays(1), QTime(0, 0));
  if (W == 0 || H == 0) return;
  const int cs = columnPitch();
  const int rs = rowPitch();
  const int ty = roundEven(kTitleOffset * Scale);
  QImage black(W, H, QImage::Format_ARGB32_Premultiplied);
  QImage white(W, H, QImage::Format_ARGB32_Premultiplied);
  if (black.isNull() || white.isNull()) return;
  black.fill(0xFF000000u);
  white.fill(0xFFFFFFFFu);
  // No text is larger than the sheet.
  drawText(black, white, calendarTitle(today, locale_), QPoint(W / 2, H / 2 - ty), fonts_.font(Title.size, false, H),
           Title.colour);
  // Columns count from the middle one, c = 0. The names stand in row −3, just above the grid's
  // rows −2 to 3.
  for (int c = -3; c <= 3; ++c) {
    // Qt numbers Monday 1 … Sunday 7.
    const int day = sundayFirst_ ? (c + 3 == 0 ? 7 : c + 3) : c + 4;
    const bool sunday = day == 7;
    const TextClass& cls = sunday ? Day7Name : DayName;
    drawText(black, white, locale_.dayName(day, QLocale::ShortFormat).left(2), QPoint(W / 2 + c * cs, H / 2 - 3 * rs),
             fonts_.font(cls.size, false, H), cls.colour);
  }
  const std::vector<CalendarCell> cells = monthGrid(today, sundayFirst_);
  // Edges are rounded only at the end, and QRect's second corner is inclusive, hence the − 1. A
  // picture 80 wide at Scale 0.5, c = 1 and W = 400 has left 223.5 and right 263.5, giving pixels
  // 224 to 263.
  const auto todayRect = [&](const QImage& picture, int r, int c) {
    const double left = (-picture.width() / 2.0 + c * kColumnPitch) * Scale + W / 2.0;
    const double top = (-picture.height() / 2.0 + r * kRowPitch) * Scale + H / 2.0;
    const double right = picture.width() * Scale + left;
    const double bottom = picture.height() * Scale + top;
    return QRect(QPoint(roundEven(left), roundEven(top)), QPoint(roundEven(right) - 1, roundEven(bottom) - 1));
  };
  int todayRow = 0, todayColumn = 0;
  bool todayFound = false;
  for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
    const CalendarCell& cell = cells[static_cast<size_t>(i)];
    const int r = i / 7 - 2;
    const int c = i % 7 - 3;
    const TextClass& cls = cell.kind == CalendarCell::Kind::Outside ? OutDate
                           : cell.kind == CalendarCell::Kind::SundayDate ? Date7
                                                                         : Date;
    uint32_t colour = cls.colour;
    if (cell.today) {
      if (TodayColor != kNoColour) colour = TodayColor;
      todayRow = r;
      todayColumn = c;
      todayFound = true;
      // Drawn before the number so that it lies beneath it; TodayTop waits until the loop is over
      // and so covers the neighbouring numbers too.
      if (!TodayBack.isEmpty()) drawStretched(black, white, TodayBack.Bitmap, todayRect(TodayBack.Bitmap, r, c));
    }
    // Day numbers are sized by their cell height, through the system font
    // size that stands for it.
    drawText(black, white, QString::number(cell.date.day()), QPoint(W / 2 + c * cs, H / 2 + r * rs),
             fonts_.font(CalendarFont::cellFontSize(cls.size), cell.today, H), colour);
  }
  if (todayFound && !TodayTop.isEmpty()) {
    drawStretched(black, white, TodayTop.Bitmap, todayRect(TodayTop.Bitmap, todayRow, todayColumn));
  }
  QImage merged(W, H, QImage::Format_ARGB32);
  slideshow::MergeBlackWhite(merged, black, white);
  Sheet.assign(merged, Sheet.X, Sheet.Y);
  // Blending is associative: the sheet over the background, made once a day,
  // lets every frame blend one picture instead of two.
  composed_ = Background.Bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  {
    // The inner block ends the painter before the alpha runs are taken from the finished picture.
    QPainter painter(&composed_);
    painter.drawImage(0, 0, Sheet.Bitmap);
  }
  composedRuns_ = slideshow::AlphaRuns(composed_);
}

void TOverlayAnimationCalendar::Draw(QImage& target, bool live, int screenKind, int elapsedMs) {
  TOverlayAnimation::Draw(target, live, screenKind, elapsedMs);
  if (!initialized_) return;
  const QDateTime now = now_ ? now_() : QDateTime::currentDateTime();
  if (now >= NextRender) render(now.date());
  if (RandomPosition && Relayout) {
    // Without a provider −1 matches no code, so the first draw is accepted. When both overlays are
    // random, the one laid out second avoids the other's new position.
    const int clock = Provider ? Provider->intValue(QStringLiteral("ClockPos")) : -1;
    do {
      Position = random_.below(7);
    } while (Position == clock);
    if (Provider) Provider->SetValue(QStringLiteral("CalendPos"), QString::number(Position));
  }
  // A new slide's frame comes without the calendar: the next tick draws it.
  Relayout = false;
  // Worked out on every draw, not only after a notice, so the place follows the size of the
  // target.
  const QPoint at =
      placeByCode(Position, target.size(), Background.Bitmap.size(), Spacing, QPoint(Background.X, Background.Y), Margins);
  Background.X = Sheet.X = at.x();
  Background.Y = Sheet.Y = at.y();
  // Must precede the test below: until drawn_ is set, drawnRect() is empty and intersects nothing.
  drawn_ = true;
  if (composed_.isNull() || target.isNull() || !drawnRect().intersects(target.rect())) return;
  composedRuns_.blend(composed_, target, at);
}

void TOverlayAnimationCalendar::Notify(bool flag) {
  TOverlayAnimation::Notify(flag);
  if (!flag) Relayout = true;
}

QRect TOverlayAnimationCalendar::drawnRect() const { return drawn_ ? Background.GetBounds() : QRect(); }

int64_t TOverlayAnimationCalendar::msUntilChange(const QDateTime& now) const {
  if (!initialized_) return -1;
  if (!drawn_ || Relayout) return 0;
  // Once midnight has passed without a draw the difference is negative; 0 asks for a draw now,
  // while −1 would mean no change is due.
  return std::max<int64_t>(0, now.msecsTo(NextRender));
}

}  // namespace overlays
