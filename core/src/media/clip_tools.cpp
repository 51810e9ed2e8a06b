/*
 * Runs FFmpeg as a child process with a time limit and turns its exit status and printed text into
 * answers: whether a program works, which encoders it has, a trimmed clip, or a clip's size,
 * length and rate. The children are started by run_limited, which gathers their stdout and stderr
 * together on a second thread; its callers then judge the wait status or search the text. Only
 * has_encoder keeps state between calls, under a lock.
 */
#include "dori/core/media/clip_tools.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <charconv>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "dori/clock.hpp"
#include "dori/core/files/text.hpp"
#include "dori/regex.hpp"
#include "dori/unique_fd.hpp"
#include "dori/utf8.hpp"

extern char** environ;

namespace dori_core::media::clip_tools {

namespace {

constexpr auto kPoll = std::chrono::milliseconds(20);

// The first MiB of a run's output and its last few KiB.
struct Collected {
  std::string head;
  std::string tail;
  bool cut = false;

  // Fills the head first and sends the rest to the tail. The tail is cut only once it passes twice
  // its limit, so the erase doesn't run at each read: with a limit of 4096, 8193 bytes would
  // shrink to the last 4096.
  void add(const char* data, std::size_t n) {
    const std::size_t room = kOutputHeadBytes - std::min(head.size(), kOutputHeadBytes);
    const std::size_t first = std::min(room, n);
    head.append(data, first);
    if (first == n) return;
    cut = true;
    tail.append(data + first, n - first);
    if (tail.size() > 2 * kOutputTailBytes) tail.erase(0, tail.size() - kOutputTailBytes);
  }
  std::string text() const {
    if (!cut) return dori::utf8::lossy(head);
    // The tail can hold up to twice its limit here, so only its end is given.
    const std::size_t keep = std::min(tail.size(), kOutputTailBytes);
    return dori::utf8::lossy(head) + "\n" + dori::utf8::lossy(std::string_view(tail).substr(tail.size() - keep));
  }
};

// Ties the actions to a scope, so that an early return still destroys them; a copy would destroy
// them twice.
struct FileActions {
  posix_spawn_file_actions_t actions;
  FileActions() { posix_spawn_file_actions_init(&actions); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
};

dori::Error system_error(int code) { return dori::Error::io(std::error_code(code, std::generic_category())); }

bool executable(const std::filesystem::path& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0111) != 0;
}

// The whole text has to be a number: "12.5" gives 12.5, while "1.2.3" and an empty text give 0.
double read_decimal(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0.0;
}

// The last line of the text (a final line break ends it, one "\r" before
// it goes); none for a text without any line.
std::optional<std::string> last_line(const std::string& text) {
  std::string_view rest = text;
  if (rest.ends_with('\n')) rest.remove_suffix(1);
  // A lone line break still counts as one empty line; only an empty text has none.
  if (rest.empty() && text.empty()) return std::nullopt;
  const std::size_t cut = rest.rfind('\n');
  std::string_view line = cut == std::string_view::npos ? rest : rest.substr(cut + 1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return std::string(line);
}

}  // namespace

// A child past the limit is killed and reaped, and what it printed is still returned, without
// finished being set. An error means that the run couldn't be set up, started or waited for; a
// failing exit status is left for the caller to check.
dori::Result<RunOutcome> run_limited(const Command& command, unsigned limit_seconds) {
  int fds[2];
  // Close-on-exec keeps both pipe ends out of the child; the copies made below as 1 and 2 don't
  // inherit the flag and stay open there.
  if (::pipe2(fds, O_CLOEXEC) != 0) return system_error(errno);
  dori::UniqueFd read_end(fds[0]);
  dori::UniqueFd write_end(fds[1]);
  FileActions files;
  // Input ends at once, so a program that asks a question can't sit waiting for an answer.
  posix_spawn_file_actions_addopen(&files.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&files.actions, write_end.get(), 1);
  posix_spawn_file_actions_adddup2(&files.actions, write_end.get(), 2);
  std::vector<std::string> words{command.program};
  words.insert(words.end(), command.args.begin(), command.args.end());
  // These pointers lead into words, which must not change until the spawn is done.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const bool search = command.program.find('/') == std::string::npos;
  const int spawned = search ? ::posix_spawnp(&pid, words[0].c_str(), &files.actions, nullptr, argv.data(), environ)
                             : ::posix_spawn(&pid, words[0].c_str(), &files.actions, nullptr, argv.data(), environ);
  // The parent's copy has to be closed, or the reader would never see the end of the output and
  // the join below would hang.
  write_end.reset();
  // The spawn calls return the error number instead of setting errno.
  if (spawned != 0) return system_error(spawned);

  // Shared with the thread, because a failed waitpid detaches it and returns while it may still be
  // reading.
  auto collected = std::make_shared<Collected>();
  auto reader_fd = std::make_shared<dori::UniqueFd>(std::move(read_end));
  std::thread reader([collected, reader_fd] {
    char buffer[8192];
    try {
      for (;;) {
        const ssize_t got = ::read(reader_fd->get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        collected->add(buffer, static_cast<std::size_t>(got));
      }
    } catch (...) {
      // Out of memory: what was read so far is the output.
    }
  });

  RunOutcome outcome;
  const auto deadline = dori::clock::steady_now() + std::chrono::seconds(limit_seconds);
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      outcome.finished = true;
      outcome.status = status;
      break;
    }
    if (done < 0 && errno != EINTR) {
      const int error = errno;
      reader.detach();
      return system_error(error);
    }
    if (dori::clock::steady_now() >= deadline) {
      ::kill(pid, SIGKILL);
      // The killed child stays a zombie until it is waited for, and a signal can interrupt that
      // wait.
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(kPoll);
  }
  // After the join nothing writes to collected any more, so it is read without a lock.
  reader.join();
  outcome.output = collected->text();
  return outcome;
}

bool ffmpeg_works(const std::string& program) {
  const auto ran = run_limited({program, {"-hide_banner", "-version"}}, 10);
  return ran && ran->finished && WIFEXITED(ran->status) && WEXITSTATUS(ran->status) == 0;
}

// Tries the folder's own copy, then PATH, then two fixed places. Each candidate is run, since an
// execute bit doesn't show that a program works on this machine.
std::optional<std::string> find_ffmpeg(const std::filesystem::path& folder) {
  const std::filesystem::path own = folder / "ffmpeg";
  if (executable(own) && ffmpeg_works(own.string())) return own.string();
  if (ffmpeg_works("ffmpeg")) return std::string("ffmpeg");
  for (const char* place : {"/usr/bin/ffmpeg", "/usr/local/bin/ffmpeg"}) {
    if (executable(place) && ffmpeg_works(place)) return std::string(place);
  }
  return std::nullopt;
}

bool has_encoder(const std::string& ffmpeg, std::string_view encoder) {
  static std::mutex lock;
  static std::map<std::string, std::string> listed;
  // Held while the listing runs, so callers arriving together start it once per program.
  const std::lock_guard held(lock);
  auto found = listed.find(ffmpeg);
  if (found == listed.end()) {
    const auto ran = run_limited({ffmpeg, {"-hide_banner", "-encoders"}}, 10);
    found = listed.emplace(ffmpeg, ran ? ran->output : std::string()).first;
  }
  // The spaces make it a whole word: "libx264" doesn't match "libx264rgb".
  return found->second.find(" " + std::string(encoder) + " ") != std::string::npos;
}

dori::Status run_ffmpeg(const std::string& ffmpeg, const std::vector<std::string>& args, unsigned limit_seconds) {
  const auto ran = run_limited({ffmpeg, args}, limit_seconds);
  if (!ran) return ran.error();
  if (!ran->finished) return dori::Error("FFmpeg took too long");
  if (WIFEXITED(ran->status) && WEXITSTATUS(ran->status) == 0) return dori::ok();
  if (const std::optional<std::string> line = last_line(ran->output)) return dori::Error("FFmpeg failed: " + *line);
  // A child ended by a signal has no exit code and is reported as -1.
  const int code = WIFEXITED(ran->status) ? WEXITSTATUS(ran->status) : -1;
  return dori::Error("FFmpeg failed: exit " + std::to_string(code));
}

// With -ss before -i, FFmpeg seeks in the input instead of decoding up to the start. The -t value
// is a length: 12.5 to 20 asks for 7.5 seconds, and an end at or before the start still asks for
// 0.1.
std::vector<std::string> trim_args(const std::string& input, const std::string& output, double start, double end,
                                   bool x264) {
  std::vector<std::string> args{"-hide_banner", "-loglevel", "error", "-y",
                                "-ss", files::format_decimal(start, 3), "-i", input,
                                "-t", files::format_decimal(std::max(end - start, 0.1), 3)};
  if (x264) {
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", "-c:a",
                             "aac", "-b:a", "192k"});
  } else {
    args.insert(args.end(), {"-c", "copy", "-avoid_negative_ts", "make_zero"});
  }
  args.insert(args.end(), {"-movflags", "+faststart"});
  // A descriptor's link names no ending to tell the format by.
  if (!output.ends_with(".mp4")) args.insert(args.end(), {"-f", "mp4"});
  args.push_back(output);
  return args;
}

dori::Status export_trim(const std::string& ffmpeg, const std::string& input, const std::string& output, double start,
                         double end) {
  return run_ffmpeg(ffmpeg, trim_args(input, output, start, end, has_encoder(ffmpeg, "libx264")), 1800);
}

dori::Result<Info> probe(const std::string& ffmpeg, const std::string& clip) {
  // Given no output file, FFmpeg prints the streams and then exits with an error, so only the text
  // is used and not the status.
  const auto ran = run_limited({ffmpeg, {"-hide_banner", "-i", clip}}, 20);
  if (!ran) return ran.error();
  return parse_info(ran->output);
}

// The process number is spelled out because "self" would mean the FFmpeg child once it opens the
// path.
std::string descriptor_path(int fd) { return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd); }

// Only a missing video size is an error; a length or rate that isn't found leaves its field as
// Info sets it.
dori::Result<Info> parse_info(std::string_view output) {
  // Two digits are needed before the "x", so a codec tag such as 0x31637661 isn't read as a size.
  const dori::regex::Pattern size("Stream #[^\n]*Video:[^\n]*?([0-9]{2,5})x([0-9]{2,5})");
  const dori::regex::Pattern length("Duration: ([0-9]+):([0-9]+):([0-9]+(?:\\.[0-9]+)?)");
  const dori::regex::Pattern rate("Stream #[^\n]*Video:[^\n]*?([0-9.]+) (?:fps|tbr)");
  const dori::regex::Pattern sound("Stream #[^\n]*Audio:");
  const std::optional<dori::regex::Match> sized = size.find(output);
  if (!sized) {
    if (output.find("No such file") != std::string_view::npos) return dori::Error("The clip file is missing");
    return dori::Error("Not a video FFmpeg can read");
  }
  Info info;
  if (const auto d = length.find(output)) {
    // "00:01:30.50" gives 0 * 3600 + 1 * 60 + 30.5 = 90.5 seconds.
    info.duration = read_decimal(d->group(1)) * 3600 + read_decimal(d->group(2)) * 60 + read_decimal(d->group(3));
  }
  if (const auto r = rate.find(output)) info.fps = read_decimal(r->group(1));
  const auto side = [](std::string_view digits) {
    int value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
  };
  info.width = side(sized->group(1));
  info.height = side(sized->group(2));
  info.has_audio = sound.find(output).has_value();
  return info;
}

}  // namespace dori_core::media::clip_tools
