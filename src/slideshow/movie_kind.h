#pragma once

#include <QByteArray>

namespace slideshow {

// Items that are not pictures: their own players show them in a panel over
// the screen's background. The extension decides, compared without case.
enum class MovieKind { None, Video, Flash };

// ".SWF" and ".FLA" are Flash movies; ".ASF", ".WMV", ".AVI", ".MPEG", ".MPG"
// and the containers viewers expect today (".MP4", ".M4V", ".MKV", ".WEBM",
// ".MOV") are videos; everything else is a picture.
MovieKind movieKindOf(const QByteArray& ext);

}  // namespace slideshow
