// Feeds arbitrary bytes to the HEIC/HEIF (and any ISO media file) reader.
#include "heif_decoder.h"
#include "library_decoder_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzLibraryDecoder<slideshow::HeifDecoder>(data, size);
}
