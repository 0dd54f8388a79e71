#pragma once
// How the translation unit that includes this was compiled: optimised or not,
// and the widest SIMD it may use. Each side of the benchmark includes it, so
// each reports its own flags.
#include <string>

namespace {

inline std::string CompiledWith() {
    std::string info;
#if defined(__OPTIMIZE__)
    info += "optimised";
#else
    info += "not optimised";
#endif
#if defined(__AVX512F__)
    info += ", AVX-512";
#elif defined(__AVX2__)
    info += ", AVX2";
#elif defined(__AVX__)
    info += ", AVX";
#elif defined(__SSE4_1__)
    info += ", SSE4.1";
#elif defined(__SSE2__)
    info += ", SSE2 only";
#endif
    return info;
}

}  // namespace
