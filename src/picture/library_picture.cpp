/*
 * Builds a decoded picture from rows that a callback writes, through the area reduction or into a
 * whole image, and separately converts a finished picture from its ICC profile to sRGB.
 */
#include "library_picture.h"

#include "area_reduction.h"

#include <QColorSpace>

#include <cstdint>
#include <vector>

namespace slideshow {

QImage LibraryPicture::fromRows(QSize size, bool alpha, QSize cover, const RowSource& source) {
  if (!alpha && !cover.isEmpty() && AreaReduction::reduces(size, cover)) {
    AreaReduction reduction(size, cover);
    // A null reduction is no failure here: control falls through to the whole image below, which
    // ignores the cover.
    if (!reduction.isNull()) {
      std::vector<uint32_t> row(size_t(size.width()));
      for (int y = 0; y < size.height(); ++y) {
        source(y, row.data());
        for (uint32_t& pixel : row) pixel |= 0xFF000000u;
        reduction.addRow(row.data());
      }
      return reduction.take();
    }
  }
  QImage picture(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (picture.isNull()) return picture;
  for (int y = 0; y < size.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(picture.scanLine(y));
    source(y, row);
    // The source need not fill the top byte; RGB32 expects 0xFF there.
    if (!alpha)
      for (int x = 0; x < size.width(); ++x) row[x] |= 0xFF000000u;
  }
  return picture;
}

QImage LibraryPicture::toSrgb(QImage picture, const QByteArray& icc) {
  if (icc.isEmpty() || picture.isNull()) return picture;
  const QColorSpace space = QColorSpace::fromIccProfile(icc);
  if (!space.isValid() || space == QColorSpace(QColorSpace::SRgb)) return picture;
  picture.setColorSpace(space);
  picture.convertToColorSpace(QColorSpace::SRgb);
  // Drops only the tag; the pixels keep their converted values.
  picture.setColorSpace(QColorSpace());
  return picture;
}

}  // namespace slideshow
