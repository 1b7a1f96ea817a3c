#pragma once

#include "play_result.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

namespace media {

// The media player of video items (MPlay). It plays one file at a time and
// reports, on the user-interface thread, the video's natural size once it is
// known, each new picture at the output size, and how the file ended.
class VideoPlayer {
 public:
  struct Events {
    std::function<void(QSize)> sized;
    std::function<void(const QImage&)> frame;
    std::function<void(sound::PlayResult)> ended;
  };

  virtual ~VideoPlayer() = default;
  virtual void setEvents(Events events) = 0;
  // Opens `file` and plays it; a file that cannot be opened ends as failed.
  virtual void play(const QString& file, bool mute) = 0;
  // The size pictures are rendered at (the panel's), empty for none.
  virtual void setOutputSize(QSize size) = 0;
  // Whether the picture keeps the video's shape inside the output size
  // (black bars where it does not fill it) or is stretched over all of it.
  virtual void setKeepAspect(bool keep) = 0;
  // Stops and closes the file; no end is reported for it.
  virtual void close() = 0;
};

}  // namespace media
