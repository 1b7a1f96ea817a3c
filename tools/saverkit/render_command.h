#pragma once

#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "slide_timing.h"

// `saverkit render SAVER --item N --size WxH --seed S [--at MS]
// [--now YYYY-MM-DDTHH:MM:SS] [--locale NAME] -o frame.png`:
// the frame the runtime composes for one item on one screen, without a
// display; with --at, the frame on screen MS ms after the slide started (the
// slow motion's position, the GIF's frame), on a manual clock. The package's
// own defaults are the settings (the user's settings are not read) and every
// random choice comes from a generator seeded with S, so a render is the
// same on every run. The animated overlays (clock, calendar) are drawn over
// the frame for --now in --locale.
struct RenderRequest {
  QString saver;
  int item = 0;
  QSize size;
  uint32_t seed = 0;
  std::optional<int64_t> atMs;
  // The local date-time and the locale the clock and the calendar show
  // (without them, the current time and the system's locale).
  std::optional<QDateTime> now;
  QString locale;
  QString output;
};

inline constexpr int kMaxRenderSide = 16384;
// A moment within the longest slide the timer can count.
inline constexpr int64_t kMaxRenderAtMs = int64_t(slideshow::kMaxSlideSeconds) * 1000;

extern const char kRenderUsage[];

// nullopt when the command line is malformed (a missing option, a size that
// is not WxH within 1…kMaxRenderSide, a seed outside 0…2^32 − 1, a moment
// outside 0…kMaxRenderAtMs, a --now that is not a valid local date-time,
// a --locale that names no locale, an output whose suffix names no frame
// format); `error` then says what is wrong in one line.
std::optional<RenderRequest> parseRenderArguments(QStringList arguments, QString* error = nullptr);

// The format a frame is written in, from the output's suffix (any case):
// "PNG" for .png, "JPEG" for .jpg and .jpeg, "BMP" for .bmp; empty for
// anything else.
QByteArray frameFormatFor(const QString& outputPath);

// `frame` written to `path` in frameFormatFor(path); false with a one-line
// reason.
bool writeFrame(const QImage& frame, const QString& path, QString* error);

// The composed frame, or nullopt with a one-line reason: a damaged package,
// an item out of range, an item that cannot be read or decoded.
std::optional<QImage> renderFrame(const RenderRequest& request, QString* error);

// renderFrame written to request.output in the format of its suffix.
bool runRender(const RenderRequest& request, QString* error);
