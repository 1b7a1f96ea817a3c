// Feeds arbitrary bytes to the JPEG XL reader.
#include "jpeg_xl_decoder.h"
#include "library_decoder_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzLibraryDecoder<slideshow::JpegXlDecoder>(data, size);
}
