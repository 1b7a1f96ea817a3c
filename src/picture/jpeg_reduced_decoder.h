#pragma once

#include "jpeg_decoder.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

namespace slideshow {

// The picture decoded at the DCT scale that covers `target` and reduced to
// `target` as its rows come out of the decoder (AreaReduction): the same
// pixels as decodeJpeg followed by Qt's smooth scaling to `target`, with only
// a band of rows held instead of the whole decode. nullopt where it does not
// apply or does not go cleanly: a CMYK or turned picture, a decode that is
// not a reduction to `target`, a decoder warning or error. The caller then
// decodes whole, which reports a damaged stream the usual way. With `into`
// (see AreaReduction) the rows go there, and it comes back.
std::optional<QImage> decodeJpegReduced(const QByteArray& bytes, const JpegHeader& header, QSize target,
                                        QImage into = QImage());

}  // namespace slideshow
