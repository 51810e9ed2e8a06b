#pragma once
// Video clips made by the tests themselves with FFmpeg's libraries: MPEG-4
// pictures whose grey level tells the frame's index, and an AAC tone.

#include <cstdint>
#include <filesystem>

namespace dori_core::media::testing {

struct ClipSpec {
  int width = 64;
  int height = 36;
  int fps = 30;
  int frames = 60;
  // Seconds of a 440 Hz stereo tone; 0 for a clip without sound, below 0
  // for as long as the pictures.
  double sound_seconds = -1;
  int gop = 12;
};

// Writes the clip as an MP4 file; false on any failure.
bool write_clip(const std::filesystem::path& path, const ClipSpec& spec);

// The frame index a BGRA pixel of such a clip tells (the grey level steps
// by 4 and repeats every 50 frames).
int frame_index(const std::uint8_t* bgra);
inline constexpr int kIndexCycle = 50;

}  // namespace dori_core::media::testing
