# SPDX-License-Identifier: MIT
# Compiler flags shared by every target of the project.
include(CheckCXXSourceRuns)
include(CheckCXXCompilerFlag)

add_library(umbrascan_flags INTERFACE)
target_compile_options(umbrascan_flags INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
# GCC 12 reports std::string concatenation at -O3 as overlapping memcpy
# (a false positive, GCC bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(umbrascan_flags INTERFACE -Wno-restrict)
endif()
if(UMBRASCAN_WERROR)
  target_compile_options(umbrascan_flags INTERFACE -Werror)
endif()

# dlib's detectors are templates compiled into our own code, so the SIMD level
# chosen here decides their speed. -march=native is only taken when a program
# built with it runs on this CPU; a binary that uses AVX on a CPU without it
# would stop with "Illegal instruction".
set(UMBRASCAN_SIMD_FLAGS "")
if(UMBRASCAN_NATIVE_ARCH)
  check_cxx_compiler_flag(-march=native UMBRASCAN_HAS_MARCH_NATIVE)
  if(UMBRASCAN_HAS_MARCH_NATIVE)
    set(CMAKE_REQUIRED_FLAGS -march=native)
    check_cxx_source_runs([=[
      int main() {
        __builtin_cpu_init();
      #if defined(__AVX2__)
        if (!__builtin_cpu_supports("avx2")) return 1;
      #endif
      #if defined(__AVX__)
        if (!__builtin_cpu_supports("avx")) return 1;
      #endif
        return 0;
      }]=] UMBRASCAN_MARCH_NATIVE_RUNS)
    unset(CMAKE_REQUIRED_FLAGS)
    if(UMBRASCAN_MARCH_NATIVE_RUNS)
      set(UMBRASCAN_SIMD_FLAGS -march=native)
    endif()
  endif()
endif()
if(UMBRASCAN_SIMD_FLAGS)
  message(STATUS "umbrascan: SIMD flags ${UMBRASCAN_SIMD_FLAGS}")
else()
  message(STATUS "umbrascan: portable build (no SIMD flags)")
endif()
target_compile_options(umbrascan_flags INTERFACE ${UMBRASCAN_SIMD_FLAGS}
  $<$<CONFIG:Release>:-O3>)

if(UMBRASCAN_SANITIZE)
  target_compile_options(umbrascan_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(umbrascan_flags INTERFACE -fsanitize=address,undefined)
endif()

# Hardening, as Debian's own packages are built: position-independent
# executables, a stack protector, fortified string and memory calls, and the
# relocations read-only before main() runs.
if(UMBRASCAN_HARDENING AND NOT UMBRASCAN_SANITIZE)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  target_compile_options(umbrascan_flags INTERFACE -fstack-protector-strong
    $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  target_link_options(umbrascan_flags INTERFACE -Wl,-z,relro -Wl,-z,now)
endif()
