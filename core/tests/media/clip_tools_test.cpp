/*
 * Tests how FFmpeg is found, run, timed out and asked about clips, mostly with small shell scripts
 * in its place, so that exit codes, output and delays are exact. Each test writes its scripts into
 * its own temporary folder and passes their paths to the functions under test. Scripts that need
 * to report back leave files there, such as their arguments or process id, which the test then
 * reads. The last test uses the machine's own FFmpeg and is skipped without one.
 */
#include "dori/core/media/clip_tools.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace dori_core::media::clip_tools {
namespace {

using dori::testsupport::recorded_args;
using dori::testsupport::TempDir;
using dori::testsupport::write_script;

TEST(ClipToolsParse, DescriptionsOfFFmpeg) {
  const auto info = parse_info(
      "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'race.mp4':\n"
      "  Duration: 00:01:05.50, start: 0.000000, bitrate: 8000 kb/s\n"
      "  Stream #0:0: Video: h264, yuv420p, 1920x1080, 60 fps, 60 tbr\n");
  ASSERT_TRUE(info);
  EXPECT_DOUBLE_EQ(info->duration, 65.5);
  EXPECT_DOUBLE_EQ(info->fps, 60);
  EXPECT_EQ(info->width, 1920);
  EXPECT_EQ(info->height, 1080);
  EXPECT_FALSE(info->has_audio);

  // With no Duration line the length is 0, and with no fps entry the rate has to come from tbr,
  // the only 30 in this text.
  const auto sound = parse_info(
      "  Stream #0:0(und): Video: mpeg4 (mp4v), yuv420p, 64x36 [SAR 1:1 DAR 16:9], 30 tbr\n"
      "  Stream #0:1(und): Audio: aac (LC), 48000 Hz, stereo\n");
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->duration, 0);
  EXPECT_EQ(sound->fps, 30);
  EXPECT_TRUE(sound->has_audio);

  struct Failure {
    const char* output;
    const char* text;
  };
  // Output that says nothing at all is reported like unreadable data, not as a missing file.
  for (const Failure& f : {Failure{"gone.mp4: No such file or directory\n", "The clip file is missing"},
                           Failure{"notes.txt: Invalid data found when processing input\n", "Not a video FFmpeg can read"},
                           Failure{"", "Not a video FFmpeg can read"}}) {
    EXPECT_EQ(parse_info(f.output).error().message, f.text) << f.output;
  }
}

TEST(ClipToolsRun, OutcomesAndFailureTexts) {
  TempDir dir;
  struct Case {
    const char* body;
    const char* failure;  // none: success
  };
  // The failure text is the last line of output from either stream, with a trailing carriage
  // return removed. A silent failure shows the exit code instead, and death by a signal counts as
  // -1.
  for (const Case& c : {Case{"echo a; echo b >&2; exit 1", "FFmpeg failed: b"},
                        Case{"printf 'a\\r\\nb\\r\\n'; exit 3", "FFmpeg failed: b"},
                        Case{"exit 1", "FFmpeg failed: exit 1"},
                        Case{"kill -9 $$", "FFmpeg failed: exit -1"},
                        Case{"echo fine", nullptr}}) {
    SCOPED_TRACE(c.body);
    const auto program = write_script(dir.path(), "tool", c.body);
    const dori::Status ran = run_ffmpeg(program.string(), {}, 10);
    if (c.failure) {
      ASSERT_FALSE(ran);
      EXPECT_EQ(ran.error().message, c.failure);
    } else {
      EXPECT_TRUE(ran);
    }
  }
  // Both streams in one, in the order written; standard input is empty.
  const auto mixed = write_script(dir.path(), "mixed", "echo one; echo two >&2; echo three; cat");
  // The closing cat ends only because its input is at end of file; with an open input it would
  // wait until the limit and finished would be false.
  const auto outcome = run_limited({mixed.string(), {}}, 10);
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->finished);
  EXPECT_EQ(outcome->output, "one\ntwo\nthree\n");
  // A program that can't be started is an error, not an outcome with an exit code.
  EXPECT_FALSE(run_limited({(dir.path() / "absent").string(), {}}, 10));
}

TEST(ClipToolsRun, OverrunIsKilledJustAfterTheLimit) {
  TempDir dir;
  // With exec the sleep takes the shell's place, so there is a single process to kill. A child of
  // the shell could outlive it and keep the output open.
  const auto sleeper = write_script(dir.path(), "sleeper", "echo started; exec sleep 30");
  const auto before = std::chrono::steady_clock::now();
  const dori::Status ran = run_ffmpeg(sleeper.string(), {}, 1);
  const auto took = std::chrono::steady_clock::now() - before;
  ASSERT_FALSE(ran);
  EXPECT_EQ(ran.error().message, "FFmpeg took too long");
  // The lower bound shows the script got its full second, the upper one that nobody waited for the
  // 30-second sleep.
  EXPECT_GE(took, std::chrono::seconds(1));
  EXPECT_LT(took, std::chrono::seconds(5));
}

TEST(ClipToolsFind, VersionCheckAndExecuteBit) {
  TempDir dir;
  // Prints its version but fails: no FFmpeg.
  const auto failing = write_script(dir.path(), "failing", "echo 'ffmpeg version 5.1'; exit 1");
  EXPECT_FALSE(ffmpeg_works(failing.string()));
  const auto working = write_script(dir.path(), "working", "echo 'ffmpeg version 5.1'");
  EXPECT_TRUE(ffmpeg_works(working.string()));

  const auto folder = dir.path() / "tools" / "ffmpeg";
  std::filesystem::create_directories(folder);
  const auto own = write_script(folder, "ffmpeg", "echo 'ffmpeg version 5.1'");
  EXPECT_EQ(find_ffmpeg(folder), own.string());
  // Without an execute bit it is passed over for the machine's own.
  ASSERT_EQ(::chmod(own.c_str(), 0644), 0);
  // The result depends on the machine: another FFmpeg or none. An empty result also differs from
  // own, so the comparison holds in both cases, and a path that is found still has to pass the
  // version check.
  const std::optional<std::string> found = find_ffmpeg(folder);
  EXPECT_NE(found, own.string());
  if (found) {
    EXPECT_TRUE(ffmpeg_works(*found));
  }
}

TEST(ClipToolsFind, AHangingVersionCheckIsKilledAfterTenSeconds) {
  TempDir dir;
  const auto pid_file = dir.path() / "pid";
  // The version line comes first, so only the hang can make the check fail. exec keeps the process
  // id, so the number written by the shell is also that of the sleep.
  const auto hanging =
      write_script(dir.path(), "ffmpeg", "echo $$ > '" + pid_file.string() + "'; echo 'ffmpeg version 5.1'; exec sleep 600");
  const auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(ffmpeg_works(hanging.string()));
  const auto took = std::chrono::steady_clock::now() - before;
  EXPECT_GE(took, std::chrono::seconds(10));
  EXPECT_LT(took, std::chrono::seconds(15));
  // Killed and reaped: no such process any more.
  const pid_t pid = std::stoi(dori::testsupport::read_file(pid_file));
  // Signal 0 only asks whether the process exists. A killed but unreaped child would still count
  // as existing, so ESRCH proves both steps.
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

TEST(ClipToolsTrim, ArgumentsAndTheEncoderAskedOnce) {
  TempDir dir;
  const auto args_file = dir.path() / "args";
  const auto asked = dir.path() / "asked";
  // Asked for its encoders, the script adds one line to the asked file and leaves before touching
  // the arguments file. Any other call overwrites that file with its arguments, one per line.
  const auto fake = write_script(dir.path(), "ffmpeg",
                                 "if [ \"$2\" = -encoders ]; then echo x >> '" + asked.string() +
                                     "'; echo ' V..... libx264  H.264'; exit 0; fi\n"
                                     "for a in \"$@\"; do echo \"$a\"; done > '" + args_file.string() + "'\n");
  // Start and end are equal here, yet the length passed is 0.100: an empty selection is raised to
  // a tenth of a second.
  ASSERT_TRUE(export_trim(fake.string(), "in.mp4", "out.mp4", 30, 30));
  EXPECT_EQ(recorded_args(args_file),
            (std::vector<std::string>{"-hide_banner", "-loglevel", "error", "-y", "-ss", "30.000", "-i", "in.mp4", "-t",
                                      "0.100", "-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt",
                                      "yuv420p", "-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart", "out.mp4"}));
  ASSERT_TRUE(export_trim(fake.string(), "in.mp4", "out.mp4", 5, 17.4));
  // Element 9 is the value after -t, the length and not the end: 17.4 - 5 = 12.400.
  EXPECT_EQ(recorded_args(args_file)[9], "12.400");
  EXPECT_TRUE(has_encoder(fake.string(), "libx264"));
  EXPECT_FALSE(has_encoder(fake.string(), "libsvtav1"));
  EXPECT_EQ(recorded_args(asked).size(), 1u) << "the encoder list is asked once per FFmpeg";
  // The first ten arguments, up to the length, are skipped; the rest shows that without the
  // encoder the streams are copied, not encoded again.
  const auto copy = trim_args("in.mp4", "out.mp4", 1, 2, false);
  EXPECT_EQ(std::vector<std::string>(copy.begin() + 10, copy.end()),
            (std::vector<std::string>{"-c", "copy", "-avoid_negative_ts", "make_zero", "-movflags", "+faststart",
                                      "out.mp4"}));
}

TEST(ClipToolsProbe, TheRealProgramDescribesAClip) {
  // A folder that doesn't exist leaves only the machine's own FFmpeg to be found.
  const std::optional<std::string> ffmpeg = find_ffmpeg("/nonexistent");
  if (!ffmpeg) GTEST_SKIP() << "no ffmpeg on this machine";
  TempDir dir;
  EXPECT_EQ(probe(*ffmpeg, (dir.path() / "gone.mp4").string()).error().message, "The clip file is missing");
  dori::testsupport::write_file(dir.path() / "notes.mp4", "words");
  EXPECT_EQ(probe(*ffmpeg, (dir.path() / "notes.mp4").string()).error().message, "Not a video FFmpeg can read");
}

}  // namespace
}  // namespace dori_core::media::clip_tools
