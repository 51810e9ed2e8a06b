/*
 * Opens FFmpeg's shared libraries with dlopen, fills a table of function pointers from them by
 * name, and hands out that one table or null. One missing library or function fails the whole
 * load. The failed result is kept as well, so later calls don't try again.
 */
#include "av_library.hpp"

#include <dlfcn.h>

#include <cstddef>
#include <iterator>
#include <optional>

namespace dori_core::media::av {
namespace {

// The major version becomes part of the name: 59 for avcodec gives "libavcodec.so.59".
#define DORI_AV_SONAME(lib, major) "lib" #lib ".so." AV_STRINGIFY(major)

// In the order they depend on each other.
constexpr const char* kSonames[] = {
    DORI_AV_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR),         DORI_AV_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR),
    DORI_AV_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR),       DORI_AV_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR),
    DORI_AV_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR),
};

std::optional<Library> load() {
  void* handles[std::size(kSonames)] = {};
  for (std::size_t i = 0; i < std::size(kSonames); ++i) {
    // Held for the process: clips are read until it ends.
    handles[i] = dlopen(kSonames[i], RTLD_NOW | RTLD_LOCAL);
    if (!handles[i]) return std::nullopt;
  }
  const auto find = [&handles](const char* name) -> void* {
    for (void* handle : handles) {
      if (void* found = dlsym(handle, name)) return found;
    }
    return nullptr;
  };
  Library lib;
// Each pointer is assigned as soon as it is found, and the first name no library has ends the
// load.
#define DORI_AV_FIND(name)                                              \
  lib.name = reinterpret_cast<decltype(&::name)>(find(#name));         \
  if (!lib.name) return std::nullopt;
  DORI_AV_FUNCTIONS(DORI_AV_FIND)
#undef DORI_AV_FIND
  return lib;
}

}  // namespace

const Library* library() {
  static const std::optional<Library> lib = load();
  return lib ? &*lib : nullptr;
}

}  // namespace dori_core::media::av
