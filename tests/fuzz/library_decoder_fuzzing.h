#pragma once
// What the HEIC/HEIF, AVIF and JPEG XL fuzzers ask of their reader: the
// header peek, a full-size decode, one reduced to a small place, and one under
// a tight budget, as a slide, F2's export and a refused picture would ask.
#include "picture_budget.h"
#include "stderr_capture.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <cstddef>
#include <cstdint>

template <typename Decoder>
int fuzzLibraryDecoder(const uint8_t* data, size_t size) {
  using slideshow::PictureBudget;
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
  const PictureBudget small{4'000'000, qint64(64) * 1024 * 1024};
  if (!Decoder::peekSize(bytes)) return 0;
  (void)Decoder::decode(bytes, QSize(), small, nullptr);
  (void)Decoder::decode(bytes, QSize(7, 5), small, nullptr);
  QString reason;
  (void)Decoder::decode(bytes, QSize(), PictureBudget{64, 4096}, &reason);
  return 0;
}

// The fuzzer's own reports go to standard error: nothing may capture it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::StderrCapture::setEnabled(false);
  return 0;
}
