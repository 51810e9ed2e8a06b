// Microphone samples to 48 kHz mono, and 20 ms frames filtered, gated,
// encoded and sent while the user speaks.

#include "dori/launcher/voice/capture.hpp"

#include <opus.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "dori/launcher/voice/voice.hpp"
#include "dori/net/voice/connection.hpp"
#include "dori/net/voice/crypto.hpp"

namespace dori_launcher::voice {
namespace {

constexpr float kStartLevel = -60.0F;
constexpr std::uint32_t kHangFrames = 15;
constexpr std::size_t kFadeSamples = 240;
// How long the send thread waits for a frame before it looks at the
// session again (the end of a session wakes it at once).
constexpr auto kFrameWait = std::chrono::milliseconds(200);

// The Audio EQ Cookbook's 90 Hz Butterworth high-pass at 48 kHz (Q = 1/sqrt 2).
constexpr float kB0 = 0.991704166F;
constexpr float kB1 = -1.983408332F;
constexpr float kB2 = 0.991704166F;
constexpr float kA1 = -1.983339548F;
constexpr float kA2 = 0.983477175F;

template <class Sample>
float to_float(Sample x) {
  if constexpr (std::is_same_v<Sample, float>) {
    return x;
  } else if constexpr (std::is_same_v<Sample, std::int16_t>) {
    return static_cast<float>(x) * 0x1p-15F;
  } else if constexpr (std::is_same_v<Sample, std::int32_t>) {
    return static_cast<float>(x) * 0x1p-31F;
  } else {
    static_assert(std::is_same_v<Sample, std::uint16_t>);
    return static_cast<float>(static_cast<int>(x) - 32768) * 0x1p-15F;
  }
}

bool current_generation(const VoiceShared& shared, std::uint64_t generation) {
  return shared.generation.load() == generation && !shared.stop.load();
}

}  // namespace

CaptureState::CaptureState(std::shared_ptr<VoiceShared> shared_state, std::uint64_t thread_generation,
                           std::uint32_t rate, unsigned channel_count)
    : shared(std::move(shared_state)),
      generation(thread_generation),
      channels(std::max(channel_count, 1U)),
      step(std::max(static_cast<double>(rate) / kVoiceRate, 0.001)) {}

template <class Sample>
void capture_callback(CaptureState& state, std::span<const Sample> samples) {
  VoiceShared& shared = *state.shared;
  if (!current_generation(shared, state.generation)) return;

  state.mono.clear();
  for (std::size_t i = 0; i < samples.size(); i += state.channels) {
    const std::size_t end = std::min(samples.size(), i + state.channels);
    float sum = 0;
    for (std::size_t c = i; c < end; ++c) sum += to_float(samples[c]);
    state.mono.push_back(sum / static_cast<float>(state.channels));
  }

  state.resampled.clear();
  for (const float x : state.mono) {
    while (state.phase < 1.0) {
      state.resampled.push_back(state.previous + (x - state.previous) * static_cast<float>(state.phase));
      state.phase += state.step;
    }
    state.phase -= 1.0;
    state.previous = x;
  }

  bool frame_waits = false;
  {
    const std::lock_guard lock(shared.capture_mutex);
    shared.capture.push(state.resampled, kCaptureBound, kCaptureKept);
    frame_waits = shared.capture.size() >= kFrameSamples;
  }
  if (frame_waits) shared.capture_ready.notify_one();
}

template void capture_callback<float>(CaptureState&, std::span<const float>);
template void capture_callback<std::int16_t>(CaptureState&, std::span<const std::int16_t>);
template void capture_callback<std::int32_t>(CaptureState&, std::span<const std::int32_t>);
template void capture_callback<std::uint16_t>(CaptureState&, std::span<const std::uint16_t>);

float HighPass::process(float x) {
  const float y = kB0 * x + s1;
  s1 = s2 + kB1 * x - kA1 * y;
  s2 = kB2 * x - kA2 * y;
  return y;
}

LevelWindow::LevelWindow() { levels_.fill(kStartLevel); }

float LevelWindow::push(float level_db) {
  levels_[oldest_] = level_db;
  oldest_ = (oldest_ + 1) % levels_.size();
  float floor = std::numeric_limits<float>::infinity();
  for (const float level : levels_) {
    if (!std::isnan(level)) floor = std::min(floor, level);
  }
  return floor;
}

float frame_level(std::span<const float> frame) {
  float sum = 0;
  for (const float x : frame) sum += x * x;
  const float mean = std::max(sum / static_cast<float>(frame.size()), 1e-9F);
  return 10.0F * std::log10(mean);
}

void SendState::prepare(std::span<float, kFrameSamples> frame, const GateConfig& config) {
  for (float& x : frame) {
    float y = config.high_pass ? filter.process(x) : x;
    y *= config.input_volume;
    x = std::clamp(y, -1.0F, 1.0F);
  }
  const float level = frame_level(frame);
  const float floor = window.push(level);

  float open_at = config.threshold;
  float close_at = config.threshold - 4.0F;
  if (config.auto_sensitivity) {
    open_at = std::clamp(floor + 10.0F, -62.0F, -22.0F);
    close_at = std::clamp(floor + 6.0F, -66.0F, -26.0F);
  }
  const bool silenced = config.muted || config.deafened;
  const bool above = level > (open ? close_at : open_at);
  if (above && !silenced) {
    hang = kHangFrames;
  } else if (hang > 0) {
    --hang;
  }
  open = hang != 0 && !silenced;

  if (open && !was_open) {
    for (std::size_t i = 0; i < kFadeSamples; ++i) {
      frame[i] *= static_cast<float>(i) / static_cast<float>(kFadeSamples);
    }
  }
}

std::int16_t to_pcm16(float x) { return static_cast<std::int16_t>(x * 32767.0F); }

std::optional<Encoder> Encoder::create() {
  int error = OPUS_OK;
  OpusEncoder* encoder = opus_encoder_create(48000, 1, OPUS_APPLICATION_VOIP, &error);
  if (error != OPUS_OK || encoder == nullptr) {
    if (encoder != nullptr) opus_encoder_destroy(encoder);
    return std::nullopt;
  }
  opus_encoder_ctl(encoder, OPUS_SET_BITRATE(32000));
  opus_encoder_ctl(encoder, OPUS_SET_INBAND_FEC(1));
  opus_encoder_ctl(encoder, OPUS_SET_PACKET_LOSS_PERC(8));
  return Encoder(encoder);
}

Encoder::~Encoder() {
  if (encoder_ != nullptr) opus_encoder_destroy(encoder_);
}

Encoder::Encoder(Encoder&& other) noexcept
    : encoder_(std::exchange(other.encoder_, nullptr)), pcm_(other.pcm_), out_(other.out_) {}

std::optional<std::span<const std::uint8_t>> Encoder::encode(std::span<const float, kFrameSamples> frame) {
  for (std::size_t i = 0; i < kFrameSamples; ++i) pcm_[i] = to_pcm16(frame[i]);
  const opus_int32 size = opus_encode(encoder_, pcm_.data(), static_cast<int>(kFrameSamples), out_.data(),
                                      static_cast<opus_int32>(out_.size()));
  if (size < 0) return std::nullopt;
  return std::span<const std::uint8_t>(out_.data(), static_cast<std::size_t>(size));
}

void send_frame(SendState& state, Encoder& encoder, std::span<const float, kFrameSamples> frame,
                dori_net::voice::connection::VoiceConnection* connection) {
  if (connection == nullptr) return;
  if (state.sends()) {
    if (auto opus = encoder.encode(frame)) {
      dori_net::voice::crypto::send_audio(*connection, state.frame_counter, state.end_flag(), *opus);
      ++state.frame_counter;
    }
  }
  state.was_open = state.open;
}

void send_thread(const std::shared_ptr<VoiceShared>& shared, std::uint64_t generation) {
  std::optional<Encoder> encoder = Encoder::create();
  if (!encoder) return;
  SendState state;
  std::array<float, kFrameSamples> frame{};
  const auto over = [&] { return shared->stop.load() || shared->generation.load() != generation; };
  while (!over()) {
    {
      // Asleep until the capture callback has a whole frame.
      std::unique_lock lock(shared->capture_mutex);
      if (!shared->capture_ready.wait_for(lock, kFrameWait, [&] { return over() || shared->capture.pop(frame); })) {
        continue;
      }
    }
    if (over()) break;
    state.prepare(frame, gate_config(*shared));
    std::shared_ptr<dori_net::voice::connection::VoiceConnection> connection;
    {
      const std::lock_guard lock(shared->connection_mutex);
      connection = shared->connection;
    }
    send_frame(state, *encoder, frame, connection.get());
  }
}

}  // namespace dori_launcher::voice
