#pragma once

#include <QtGlobal>

namespace trans {

// The per-pixel loops of the fades, on 0xAARRGGBB pixels. Every channel is
// round((over × a + under × (255 − a)) / 255), exact; the results are
// opaque. Each has a vectorised form for processors with AVX2, chosen when
// the program runs.

// `over` drawn with the master alpha `alpha` (0..255) over `under`.
void blendRow(const quint32* over, const quint32* under, quint32* out, int count, int alpha);
// `over` with the master alpha `alpha` over black.
void fadeRow(const quint32* over, quint32* out, int count, int alpha);
// Whole frames of `height` rows of `width` pixels, every row `stride` bytes
// from the last in all three: blendRow and fadeRow over each row.
void blendFrame(const uchar* over, const uchar* under, uchar* out, qsizetype stride, int width, int height,
                int alpha);
void fadeFrame(const uchar* over, uchar* out, qsizetype stride, int width, int height, int alpha);
// `over` by its own (straight) alpha over `under`.
void blendRowByAlpha(const quint32* over, const quint32* under, quint32* out, int count);

// The plain loops the fast forms are held to, one pixel and one channel at a
// time with the rounded division written out; tests compare the two.
namespace reference {
void blendRow(const quint32* over, const quint32* under, quint32* out, int count, int alpha);
void fadeRow(const quint32* over, quint32* out, int count, int alpha);
void blendRowByAlpha(const quint32* over, const quint32* under, quint32* out, int count);
}  // namespace reference

}  // namespace trans
