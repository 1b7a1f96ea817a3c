#pragma once

#include <QByteArray>

namespace media {

// A Flash player control on PanelDisplay. No Flash player exists on the
// platforms this runs on: NullFlashPlayer stands in, a movie that is never
// playing, so a watched Flash item ends at the next tick of its watch.
class FlashPlayer {
 public:
  virtual ~FlashPlayer() = default;
  // The sound switch of all players.
  virtual void setSound(bool on) = 0;
  // Loads the movie from memory; false when it cannot be loaded.
  virtual bool load(const QByteArray& movie) = 0;
  virtual void play() = 0;
  virtual void stop() = 0;
  virtual bool isPlaying() const = 0;
  // Movie "none": the movie is unloaded.
  virtual void unload() = 0;
};

class NullFlashPlayer : public FlashPlayer {
 public:
  void setSound(bool) override {}
  bool load(const QByteArray&) override { return false; }
  void play() override {}
  void stop() override {}
  bool isPlaying() const override { return false; }
  void unload() override {}
};

}  // namespace media
