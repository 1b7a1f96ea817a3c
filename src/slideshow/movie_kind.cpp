/*
 * Sorts a file extension into Flash, video or neither by looking it up in two fixed sets.
 */
#include "movie_kind.h"

#include <QSet>

namespace slideshow {

MovieKind movieKindOf(const QByteArray& ext) {
  // Entries need the leading dot and capitals, since lookups use the upper-cased extension.
  static const QSet<QByteArray> kFlash = {".SWF", ".FLA"};
  static const QSet<QByteArray> kVideo = {".ASF", ".WMV", ".AVI", ".MPEG", ".MPG",
                                          ".MP4", ".M4V", ".MKV", ".WEBM", ".MOV"};
  const QByteArray upper = ext.toUpper();
  if (kFlash.contains(upper)) return MovieKind::Flash;
  if (kVideo.contains(upper)) return MovieKind::Video;
  return MovieKind::None;
}

}  // namespace slideshow
