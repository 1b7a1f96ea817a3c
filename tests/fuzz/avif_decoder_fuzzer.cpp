// Feeds arbitrary bytes to the AVIF reader.
#include "avif_decoder.h"
#include "library_decoder_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzLibraryDecoder<slideshow::AvifDecoder>(data, size);
}
