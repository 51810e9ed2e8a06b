#pragma once
// A range of a clip's frames written as a new clip next to it, with its
// thumbnail and a copy of the source's side file; the source never changes.

#include <cstdint>
#include <filesystem>

#include "dori/core/media/mjpeg_avi.hpp"
#include "dori/result.hpp"

namespace dori_core::media::mjpeg_avi {

// Writes frames `first` to `last` (both kept; clamped to the clip) of the
// opened `clip` of the file `source` as "{base}-trim.avi", or the first of
// "{base}-trim2.avi", "{base}-trim3.avi", ... that is free, beside it, plus
// "{new base}.jpg" (the first kept frame) and "{new base}.json" (a copy of
// "{base}.json" when there is one). An existing file is never replaced.
// Gives the new clip's path. Blocking; for workers only.
dori::Result<fs::path> write_trimmed(const fs::path& source, const Clip& clip, std::int64_t first, std::int64_t last);

}  // namespace dori_core::media::mjpeg_avi
