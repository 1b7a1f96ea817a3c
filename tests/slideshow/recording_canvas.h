/*
 * Stands in for a drawing device so that a test can look at the texture list, the draw calls and
 * the number of uploads afterwards.
 */
#pragma once

#include "hardware_canvas.h"

#include <QImage>
#include <QString>

#include <vector>

// A hardware canvas that keeps its textures in a list and records the quads
// drawn, for tests of the texture bookkeeping.
class RecordingCanvas : public slideshow::NullHardwareCanvas {
 public:
  struct Texture {
    QString name;
    QImage image;
  };
  struct Quad {
    // The list position at the time of the draw; a later removeTexture may make it point at
    // another texture.
    int texture;
    QRectF source;
    Corners corners;
  };

  void addOrReplaceTexture(const QString& name, const QImage& image) override {
    const int index = indexOfTexture(name);
    if (index >= 0) {
      // Replacing in place keeps the index, and each name stays unique in the list.
      textures[size_t(index)].image = image;
    } else {
      textures.push_back({name, image});
    }
    ++uploads;
  }
  int indexOfTexture(const QString& name) const override {
    for (size_t i = 0; i < textures.size(); ++i) {
      if (textures[i].name == name) return int(i);
    }
    return -1;
  }
  // Later textures move down by one, so indices must be looked up again. The index must be a valid
  // one, not the -1 of a failed lookup.
  void removeTexture(int index) override { textures.erase(textures.begin() + index); }
  void drawTexturedQuad(int texture, const QRectF& source, const Corners& corners, const CornerColours&,
                        bool) override {
    quads.push_back({texture, source, corners});
  }

  std::vector<Texture> textures;
  std::vector<Quad> quads;
  int uploads = 0;
};
