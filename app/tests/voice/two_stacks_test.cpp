// Two launchers' voice stacks in one process talk through the loopback
// relay with real Opus, on SDL's disk driver: A's microphone reads a file
// holding a tone, B's speakers write a file, in real time.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/service_world.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/voice_relay.hpp"
#include "voice/voice_stack.hpp"

namespace dori_launcher::voice {
namespace {

using namespace std::chrono_literals;
using dori::testsupport::eventually;
using dori::testsupport::ScopedEnv;
using testing::VoiceStack;

constexpr double kTone = 440.0;
constexpr float kAmplitude = 0.35F;

std::vector<float> read_floats(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<float> out(bytes.size() / sizeof(float));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
  return out;
}

std::size_t bytes_in(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<std::size_t>(size);
}

double rms(std::span<const float> samples) {
  double sum = 0;
  for (const float x : samples) sum += static_cast<double>(x) * x;
  return std::sqrt(sum / static_cast<double>(samples.size()));
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

// The pitch of a tone by the median distance of its upward zero crossings,
// so that a gap where playback ran dry (a loaded machine) counts for one
// distance only.
double frequency(std::span<const float> samples) {
  std::vector<double> periods;
  std::size_t last = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      if (last != 0) periods.push_back(static_cast<double>(i - last));
      last = i;
    }
  }
  const double period = median(periods);
  return period > 0 ? 48000.0 / period : 0;
}

// The level of the 20 ms windows that are played throughout.
double played_level(std::span<const float> samples) {
  std::vector<double> levels;
  for (std::size_t at = 0; at + 960 <= samples.size(); at += 960) {
    bool whole = true;
    for (std::size_t q = 0; q < 960; q += 240) whole = whole && rms(samples.subspan(at + q, 240)) > 0.01;
    if (whole) levels.push_back(rms(samples.subspan(at, 960)));
  }
  EXPECT_GE(levels.size(), 10u) << "most of the tone ran dry";
  return median(levels);
}

TEST(TwoStacks, AToneSpokenIntoAReachesBsSpeakersAtItsPitchAndLevel) {
  dori::testsupport::ServiceWorld world;
  dori::testsupport::VoiceRelay relay(world.server());
  dori::testsupport::TempDir files;
  const auto a_in = files / "a-microphone.raw";
  const auto b_in = files / "b-microphone.raw";
  const auto a_out = files / "a-speakers.raw";
  const auto b_out = files / "b-speakers.raw";
  {
    // 48 kHz mono float, as SDL opens a device that reports no format:
    // 0.2 s of silence, then 2.5 s of the tone.
    std::vector<float> tone(static_cast<std::size_t>(48000 * 2.7), 0.0F);
    for (std::size_t i = 9600; i < tone.size(); ++i) {
      tone[i] = kAmplitude * static_cast<float>(std::sin(2 * std::numbers::pi * kTone * static_cast<double>(i) / 48000));
    }
    std::ofstream(a_in, std::ios::binary)
        .write(reinterpret_cast<const char*>(tone.data()), static_cast<std::streamsize>(tone.size() * sizeof(float)));
    std::ofstream(b_in, std::ios::binary);  // B says nothing
  }

  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv delay("SDL_DISKAUDIODELAY", std::nullopt);
  // The disk driver takes its files when a stream opens: B's first.
  std::optional<ScopedEnv> out_file(std::in_place, "SDL_DISKAUDIOFILE", b_out.string());
  std::optional<ScopedEnv> in_file(std::in_place, "SDL_DISKAUDIOFILEIN", b_in.string());
  VoiceStack b(world.data_dir(), "token-b", sdl_audio());
  b.start();
  ASSERT_TRUE(eventually([&] { return bytes_in(b_out) > 0; }, 20s)) << b.status();
  EXPECT_FALSE(b.voice->no_microphone);

  in_file.reset();
  out_file.reset();
  out_file.emplace("SDL_DISKAUDIOFILE", a_out.string());
  in_file.emplace("SDL_DISKAUDIOFILEIN", a_in.string());
  VoiceStack a(world.data_dir(), "token-a", sdl_audio());
  a.start();
  ASSERT_TRUE(eventually([&] { return bytes_in(a_out) > 0; }, 20s)) << a.status();

  // Until B has played a second and a half of A's voice.
  const auto loud = [&b_out] {
    const std::vector<float> played = read_floats(b_out);
    return std::count_if(played.begin(), played.end(), [](float x) { return std::fabs(x) > 0.05F; });
  };
  ASSERT_TRUE(eventually([&] { return loud() > 48000 * 3 / 4; }, 30s)) << a.status() << " / " << b.status();
  EXPECT_TRUE(a.status().starts_with("In voice · 1 other · ")) << a.status();
  a.stop();
  b.stop();

  const std::vector<float> played = read_floats(b_out);
  const auto start = std::find_if(played.begin(), played.end(), [](float x) { return std::fabs(x) > 0.05F; });
  ASSERT_NE(start, played.end());
  const auto from = static_cast<std::size_t>(start - played.begin()) + 9600;  // past the fade-in and the start
  ASSERT_LT(from + 24000, played.size());
  const std::span<const float> steady(played.data() + from, 24000);
  EXPECT_NEAR(frequency(steady), kTone, 5.0);
  const double level_db = 20 * std::log10(played_level(steady) / (kAmplitude / std::sqrt(2.0)));
  EXPECT_NEAR(level_db, 0.0, 3.0);

  // What A sent was opened by the relay as audio of A's session.
  EXPECT_GT(relay.count(dori_net::voice::crypto::kAudio), 35u);
}

}  // namespace
}  // namespace dori_launcher::voice
