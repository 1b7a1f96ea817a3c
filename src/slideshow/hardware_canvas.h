#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace slideshow {

// A screen's hardware 2D device: named textures with alpha, render targets,
// textured quads and presentation. Callers reach it only through this
// interface, so a GPU implementation can be added without touching them; the
// implementation in use says Usable = false everywhere and every screen takes
// the software path.
class HardwareCanvas {
 public:
  using Corners = std::array<QPointF, 4>;  // top-left, top-right, bottom-right, bottom-left
  using CornerColours = std::array<QRgb, 4>;

  virtual ~HardwareCanvas() = default;

  // Binds the device to a native window of the given size; false (or an
  // exception) leaves the screen on the software path.
  virtual bool initialize(quintptr nativeWindow, QSize size, int adapter) = 0;
  virtual void finalize() = 0;

  // Index of a new render target of `size`, or < 0 on failure.
  virtual int addRenderTarget(QSize size) = 0;
  virtual void addOrReplaceTexture(const QString& name, const QImage& image) = 0;
  virtual int indexOfTexture(const QString& name) const = 0;  // −1 when absent
  virtual void removeTexture(int index) = 0;

  // Runs `draw` inside a scene on the window's back buffer and presents it;
  // false when the device is not ready (nothing drawn).
  virtual bool render(const std::function<void()>& draw) = 0;
  // Runs `draw` with its drawing landing in render target `target`.
  virtual bool renderToTarget(int target, const std::function<void()>& draw) = 0;
  virtual void beginScene() = 0;
  virtual void present() = 0;

  // Draws the `source` part of a texture or render target (in its pixels,
  // from its top left; fractional for the sliding pieces) onto the quad
  // `corners`, stretched when the sizes differ.
  virtual void drawTexturedQuad(int texture, const QRectF& source, const Corners& corners,
                                const CornerColours& colours, bool blend) = 0;
  virtual void drawRenderTarget(int target, const QRectF& source, const Corners& corners) = 0;
  // Masked drawing of the transitions: drawing between the two calls only
  // marks the mask; later quads show through the marked area.
  virtual void beginMask() = 0;
  virtual void endMask() = 0;
};

// The canvas of a machine without hardware drawing: it never initialises.
class NullHardwareCanvas : public HardwareCanvas {
 public:
  bool initialize(quintptr, QSize, int) override { return false; }
  void finalize() override {}
  int addRenderTarget(QSize) override { return -1; }
  void addOrReplaceTexture(const QString&, const QImage&) override {}
  int indexOfTexture(const QString&) const override { return -1; }
  void removeTexture(int) override {}
  bool render(const std::function<void()>&) override { return false; }
  bool renderToTarget(int, const std::function<void()>&) override { return false; }
  void beginScene() override {}
  void present() override {}
  void drawTexturedQuad(int, const QRectF&, const Corners&, const CornerColours&, bool) override {}
  void drawRenderTarget(int, const QRectF&, const Corners&) override {}
  void beginMask() override {}
  void endMask() override {}
};

// The smallest power of two not below `size` (1024 → 1024, 1025 → 2048).
int renderTargetExtent(int size);

// A screen's hardware record: the device and its three render targets.
// Target1 holds the screen's last frame; Target2 and Target3 are the
// transitions' working targets.
struct TDXRecord {
  std::unique_ptr<HardwareCanvas> canvas;
  bool Usable = false;
  bool Initialized = false;
  int ScreenIndex = 0;
  int Width = 0;
  int Height = 0;
  int Target1 = -1;
  int Target2 = -1;
  int Target3 = -1;
};

// Sets up the record for a window: initialise the device, then add three
// render targets of power-of-two size. Any failure leaves Usable false; the
// record counts as initialised either way.
void setUpHardwareRecord(TDXRecord& record, std::unique_ptr<HardwareCanvas> canvas, quintptr nativeWindow,
                         QSize size, int screenIndex);
// Finalises a usable device and drops the canvas.
void tearDownHardwareRecord(TDXRecord& record);

}  // namespace slideshow
