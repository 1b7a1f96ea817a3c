/*
 * Brings a screen's drawing device up and down while keeping its record consistent. Setup clears
 * the usable flag and target indices before trying the device, so a failure leaves the record
 * unusable; teardown finalises a usable device before releasing it.
 */
#include "hardware_canvas.h"

#include <exception>

namespace slideshow {

int renderTargetExtent(int size) {
  // Sizes of 1 or less give 1, and 800 gives 1024. Stopping at 2^30 keeps the signed shift from
  // overflowing.
  int extent = 1;
  while (extent < size && extent < (1 << 30)) extent <<= 1;
  return extent;
}

void setUpHardwareRecord(TDXRecord& record, std::unique_ptr<HardwareCanvas> canvas, quintptr nativeWindow,
                         QSize size, int screenIndex) {
  record.canvas = std::move(canvas);
  record.Width = size.width();
  record.Height = size.height();
  record.ScreenIndex = screenIndex;
  record.Usable = false;
  record.Target1 = record.Target2 = record.Target3 = -1;
  bool initialised = false;
  try {
    // A null canvas short-circuits to false, just like a refused initialisation.
    initialised = record.canvas && record.canvas->initialize(nativeWindow, size, screenIndex);
  } catch (const std::exception&) {
    initialised = false;  // an error during initialisation counts as failure
  }
  if (initialised) {
    const QSize targetSize(renderTargetExtent(size.width()), renderTargetExtent(size.height()));
    record.Target1 = record.canvas->addRenderTarget(targetSize);
    record.Target2 = record.canvas->addRenderTarget(targetSize);
    record.Target3 = record.canvas->addRenderTarget(targetSize);
    // A negative index means failure, so one missing target makes the record unusable.
    record.Usable = record.Target1 >= 0 && record.Target2 >= 0 && record.Target3 >= 0;
  }
  record.Initialized = true;
}

void tearDownHardwareRecord(TDXRecord& record) {
  if (record.Usable && record.canvas) record.canvas->finalize();
  record.canvas.reset();
  record.Usable = false;
  record.Initialized = false;
}

}  // namespace slideshow
