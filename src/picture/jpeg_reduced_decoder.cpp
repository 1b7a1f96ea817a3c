#include "jpeg_reduced_decoder.h"

#include "area_reduction.h"
#include "exif_orientation.h"

#include <cstdio>  // jpeglib.h needs FILE declared first
#include <csetjmp>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace slideshow {
namespace {

// Progressive streams with more scans than this are refused, as the whole
// decode refuses them: a known way to make a small file take minutes.
constexpr int kMaxScans = 500;

struct ErrorTrap {
  jpeg_error_mgr manager{};
  std::jmp_buf jump{};
  bool warned = false;
};

[[noreturn]] void leaveOnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}

// Level -1 is a warning (corrupt data the decoder worked around); higher
// levels are trace messages.
void noteMessage(j_common_ptr info, int level) {
  if (level < 0) reinterpret_cast<ErrorTrap*>(info->err)->warned = true;
}

void quiet(j_common_ptr) {}

void limitScans(j_common_ptr info) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > kMaxScans) leaveOnError(info);
}

struct Decompress {
  jpeg_decompress_struct info{};
  ErrorTrap trap;
  jpeg_progress_mgr progress{};
  Decompress() {
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = leaveOnError;
    trap.manager.emit_message = noteMessage;
    trap.manager.output_message = quiet;
    progress.progress_monitor = limitScans;
  }
  ~Decompress() { jpeg_destroy_decompress(&info); }
};

// Rows go from the decoder to the reduction a band at a time; the band is
// what the decoder would write at once anyway.
constexpr int kBandRows = 16;

// Everything that a longjmp may skip lives in the caller: this function
// holds no object with a destructor.
bool reduceRows(Decompress& d, const QByteArray& bytes, int eighths, QSize scaled, AreaReduction& reduction,
                std::vector<uint32_t>& band) {
  if (setjmp(d.trap.jump) != 0) return false;
  jpeg_create_decompress(&d.info);
  d.info.progress = &d.progress;
  jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) return false;
  // The whole decode's settings: its scale, BGRX (Format_RGB32 byte for
  // byte), the accurate DCT and smooth chroma upsampling.
  d.info.scale_num = unsigned(eighths);
  d.info.scale_denom = 8;
  d.info.out_color_space = JCS_EXT_BGRX;
  d.info.dct_method = JDCT_ISLOW;
  d.info.do_fancy_upsampling = TRUE;
  jpeg_calc_output_dimensions(&d.info);
  if (int(d.info.output_width) != scaled.width() || int(d.info.output_height) != scaled.height()) return false;
  jpeg_start_decompress(&d.info);
  const size_t width = d.info.output_width;
  band.resize(width * kBandRows);
  JSAMPROW rows[kBandRows];
  for (int k = 0; k < kBandRows; ++k) rows[k] = reinterpret_cast<JSAMPROW>(band.data() + width * size_t(k));
  while (d.info.output_scanline < d.info.output_height) {
    const JDIMENSION read = jpeg_read_scanlines(&d.info, rows, kBandRows);
    if (read == 0 || d.trap.warned) return false;
    for (JDIMENSION k = 0; k < read; ++k) reduction.addRow(band.data() + width * k);
  }
  jpeg_finish_decompress(&d.info);
  return !d.trap.warned;
}

}  // namespace

std::optional<QImage> decodeJpegReduced(const QByteArray& bytes, const JpegHeader& header, QSize target,
                                        QImage into) {
  if (header.cmyk || header.orientation != kOrientationUpright || bytes.isEmpty()) return std::nullopt;
  const int eighths = jpegScaleEighths(header.upright(), target);
  const QSize scaled = jpegScaledSize(header.stored, eighths);
  // A null reduction: the decode is no larger than the target, or Qt keeps the size.
  AreaReduction reduction(scaled, target, std::move(into));
  if (reduction.isNull()) return std::nullopt;
  Decompress decompress;
  std::vector<uint32_t> band;
  if (!reduceRows(decompress, bytes, eighths, scaled, reduction, band)) return std::nullopt;
  QImage reduced = reduction.take();
  if (reduced.isNull()) return std::nullopt;
  return reduced;
}

}  // namespace slideshow
