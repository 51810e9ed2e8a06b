#pragma once
// Video clips read in process with FFmpeg's libraries: the probe, and the
// two readers a playback session runs from a start time, pictures as BGRA
// at a chosen size and rate, sound as 16-bit stereo at 48,000 Hz.
//
// A local clip is opened by the launcher as a regular file (neither it nor
// its folder a link) and the library reads that descriptor only; it opens
// no path of its own. Addresses ("http://", "https://") go through the
// library's web protocols only. Only MP4/MOV, Matroska/WebM and AVI files
// are read. Every call blocks: for worker threads.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "dori/core/media/clip_tools.hpp"
#include "dori/result.hpp"

namespace dori_core::media::av {

inline constexpr int kSoundRate = 48000;
inline constexpr int kSoundChannels = 2;
// Pictures wider or higher than this are refused before any is decoded.
inline constexpr int kMaxPictureSide = 8192;
// What the library may read of a file to learn its streams.
inline constexpr std::int64_t kProbeBytes = 8 << 20;

// The failure texts of the probe.
inline constexpr std::string_view kMissing = "The clip file is missing";
inline constexpr std::string_view kNotVideo = "Not a video FFmpeg can read";

// Whether the clip is a web address rather than a file.
bool is_address(std::string_view clip);

// The clip's length, rate (average, else the stream's base rate), picture
// size and whether it has a sound stream.
dori::Result<clip_tools::Info> probe(const std::string& clip);

class Input;

// The clip's pictures from `start` (seconds from the file's start): one
// every 1/fps, scaled bilinearly to width x height, the picture due at
// each of those times repeated or left out as the source's timestamps say.
// `stop`, when given, ends a blocked read.
class Pictures {
 public:
  static dori::Result<std::unique_ptr<Pictures>> open(const std::string& clip, double start, int width, int height,
                                                      double fps, const std::atomic<bool>* stop);
  ~Pictures();
  Pictures(const Pictures&) = delete;
  Pictures& operator=(const Pictures&) = delete;

  // Writes the next picture (width x height x 4 bytes, B, G, R, A, rows
  // without padding) into `out`; false at the end of the clip, on a
  // failure or when `out` is too small.
  bool next(std::span<std::uint8_t> out);

  struct State;

 private:
  explicit Pictures(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The clip's sound from `start`: interleaved signed 16-bit stereo samples
// at 48,000 Hz, native byte order.
class Sound {
 public:
  static dori::Result<std::unique_ptr<Sound>> open(const std::string& clip, double start,
                                                   const std::atomic<bool>* stop);
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // Fills `out` with the next bytes (whole samples); fewer at the end, 0
  // once it is over or on a failure.
  std::size_t read(std::span<std::uint8_t> out);

  struct State;

 private:
  explicit Sound(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace dori_core::media::av
