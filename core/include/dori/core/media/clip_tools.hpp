#pragma once
// What the launcher knows of a video clip once it is probed, and the
// FFmpeg program that cuts and compresses clips: finding a working one,
// running it under a time limit with its output collected, asking it for
// its encoders, cutting a time range, and reading a clip's description.
// Every run blocks: for worker threads. Programs run from an argument
// vector, never through a shell.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/env.hpp"
#include "dori/result.hpp"

namespace dori_core::media::clip_tools {

struct Info {
  double duration = 0;  // seconds; 0 when the clip names no length
  double fps = 0;       // 0 when no rate was found
  int width = 0;
  int height = 0;
  bool has_audio = false;
};

// A program and its arguments; its standard input is the null device. A
// program without a "/" is looked up on the search path.
struct Command {
  std::string program;
  std::vector<std::string> args;
};

// A time-limited run: whether it ended by itself in time, its wait status
// then, and what it wrote to both output streams as written (invalid UTF-8
// replaced; past the first MiB only the last few KiB are kept).
struct RunOutcome {
  bool finished = false;
  int status = 0;
  std::string output;
};

// What a job that needs FFmpeg says when the machine has none.
inline constexpr std::string_view kNotInstalled = "FFmpeg isn't installed - install the ffmpeg package";

inline constexpr std::size_t kOutputHeadBytes = 1u << 20;
inline constexpr std::size_t kOutputTailBytes = 8u << 10;

// Runs the command; past `limit_seconds` it is killed and reaped. Fails
// when the pipe, the process or the wait could not be made.
dori::Result<RunOutcome> run_limited(const Command& command, unsigned limit_seconds);
// Whether the program runs as FFmpeg: "-hide_banner -version" ends with
// status 0 within 10 s.
bool ffmpeg_works(const std::string& program);
// The first working FFmpeg of: `ffmpeg` in the folder (with an execute
// bit), the search path, /usr/bin/ffmpeg, /usr/local/bin/ffmpeg.
std::optional<std::string> find_ffmpeg(const std::filesystem::path& folder);
// Whether that FFmpeg lists the encoder; each FFmpeg is asked once per run
// of the launcher.
bool has_encoder(const std::string& ffmpeg, std::string_view encoder);
// Runs FFmpeg; a failure is "FFmpeg took too long", "FFmpeg failed: {last
// line}" or "FFmpeg failed: exit {code}".
dori::Status run_ffmpeg(const std::string& ffmpeg, const std::vector<std::string>& args, unsigned limit_seconds);
// The arguments that cut `start` to `end` of `input` into the MP4 `output`:
// re-encoded with libx264 when `x264`, else copied. An output not ending in
// ".mp4" (a descriptor's link) gets "-f mp4" before it.
std::vector<std::string> trim_args(const std::string& input, const std::string& output, double start, double end,
                                   bool x264);
dori::Status export_trim(const std::string& ffmpeg, const std::string& input, const std::string& output, double start,
                         double end);
// The clip described by FFmpeg ("-hide_banner -i clip").
dori::Result<Info> probe(const std::string& ffmpeg, const std::string& clip);
// Reads the size, length, rate and sound of FFmpeg's description.
dori::Result<Info> parse_info(std::string_view output);

// Fetches FFmpeg into `folder` as "ffmpeg" from `address` (a ZIP archive,
// or a ".tar.xz" one for an address ending so): the archive must match the
// SHA-256 before anything is unpacked, and only the "ffmpeg" member (ZIP:
// named so or ending in "/ffmpeg"; tar: in a folder named "bin") is taken
// out. One fetch runs at a time in the process. Gives the path `find`
// answers then, or "The downloaded FFmpeg doesn't run on this PC"; other
// failures read "Couldn't download FFmpeg: {}" (logged with their causes).
using FindFFmpeg = std::optional<std::string> (*)(const std::filesystem::path&);
dori::Result<std::string> fetch_ffmpeg(const dori_core::Env& env, const std::filesystem::path& folder,
                                       const std::string& address, const std::string& sha256,
                                       FindFFmpeg find = &find_ffmpeg);
// The fetched executable is at most this large.
inline constexpr std::uint64_t kMaxFFmpegBytes = 512ull << 20;

// The path under which another process reaches the open descriptor:
// /proc/{this process}/fd/{fd}.
std::string descriptor_path(int fd);

}  // namespace dori_core::media::clip_tools
