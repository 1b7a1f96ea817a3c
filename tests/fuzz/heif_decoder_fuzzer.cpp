// Feeds arbitrary bytes to the HEIC/HEIF (and any ISO media file) reader: the header peek, a
// full-size decode, one reduced to a small place, and one under a tight
// budget, as a slide, F2's export and a refused picture would ask.
#include "heif_decoder.h"
#include "stderr_capture.h"

#include <QByteArray>
#include <QSize>

#include <cstddef>
#include <cstdint>

using namespace slideshow;

// The fuzzer's own reports go to standard error: nothing may capture it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::StderrCapture::setEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  const PictureBudget small{4'000'000, qint64(64) * 1024 * 1024};
  if (!HeifDecoder::peekSize(bytes)) return 0;
  (void)HeifDecoder::decode(bytes, QSize(), small, nullptr);
  (void)HeifDecoder::decode(bytes, QSize(7, 5), small, nullptr);
  QString reason;
  (void)HeifDecoder::decode(bytes, QSize(), PictureBudget{64, 4096}, &reason);
  return 0;
}
