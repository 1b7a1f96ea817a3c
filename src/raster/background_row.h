#pragma once

#include <QImage>
#include <QSize>

namespace slideshow {

// A background whose rows are all alike (one colour, or bands that run top to
// bottom) is held as one row of the screen's width: every row of the screen
// is that row. It saves a full frame for the whole show; whatever draws the
// background reads the row for each of its rows.

// Whether `background` is such a row for a screen of `size`.
bool isBackgroundRow(const QImage& background, QSize size);

// The background at the full `size`: a row spread over every row, anything
// else as it is (shared, not copied).
QImage fullBackground(const QImage& background, QSize size);

// The target's pixels become the background's, a row spread over every row;
// false (nothing drawn) when the background has neither the target's size
// nor is a row of its width.
bool copyBackground(const QImage& background, QImage& target);

}  // namespace slideshow
