#pragma once

#include "picture_budget.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <optional>

namespace feeds {

// Whether a finished download is a picture the show can show, decided on the
// update worker so that the show never decodes a file only to find it
// useless. A few signature bytes prove nothing: the picture's size must come
// from its header and lie within the picture budget, and a reduced decode
// must succeed (a JPEG at 1/8, the other formats as their decoders go).
// Flash and video files are not pictures and are not proved here.
class DownloadProof {
 public:
  // The largest download looked at: the transfer's own cap for one file.
  static constexpr int64_t kMaxBytes = int64_t(64) << 20;
  // The cover size of the proving decode: small, so a JPEG decodes at 1/8.
  static constexpr QSize kCoverSize{64, 64};

  // Why the file at `path`, stored under `fileName`, is not kept ("not a
  // picture: cannot be decoded", "not a picture: 65535 x 65535 is over the
  // picture budget", ...); nullopt when it is a picture the show can show.
  static std::optional<QString> refusal(const QString& path, const QString& fileName,
                                        const slideshow::PictureBudget& budget = {});
};

}  // namespace feeds
