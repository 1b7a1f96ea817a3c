#pragma once

#include <QImage>
#include <QSize>

namespace configbox {

inline constexpr QSize kPreviewSampleSize{119, 95};

// The effect preview's sample pair ImgPT1 and ImgPT2, drawn by the program:
// an evening sea and a summer meadow, so every effect shows clearly which
// picture replaces which. RGB32, 119 x 95.
QImage previewSample1();
QImage previewSample2();

// The program's picture for the About box where the system gives the
// program file no icon: a small monitor showing a landscape. 32 x 32.
QImage programIconPicture();

}  // namespace configbox
