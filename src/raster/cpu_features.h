#pragma once

// Which vector instructions the processor running us has. The kernels take
// their fast paths only where these say so; elsewhere their reference paths.

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SAVERKIT_X86 1
#endif

namespace raster {

inline bool hasAvx2() {
#ifdef SAVERKIT_X86
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

inline bool hasAvx512bw() {
#ifdef SAVERKIT_X86
  static const bool has =
      hasAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  return has;
#else
  return false;
#endif
}

}  // namespace raster
