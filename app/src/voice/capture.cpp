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

// Fills the level window at the start, so the first automatic thresholds come from a floor of -60
// dB or lower: -60 gives -50 to open and -54 to close.
constexpr float kStartLevel = -60.0F;
// Each loud frame resets the count, so the gate shuts on the fifteenth quiet 20 ms frame in a row
// and short pauses between words do not cut speech.
constexpr std::uint32_t kHangFrames = 15;
// The fade at the gate's opening: 240 samples are 5 ms at 48 kHz.
constexpr std::size_t kFadeSamples = 240;
// The frames a shut gate takes at a time: 200 ms.
constexpr std::size_t kShutFrames = 10;
// A buffer wakes the shut gate's thread this far below the opening level:
// room for the high-pass, which the buffer's level has not passed.
constexpr float kWakeMarginDb = 6.0F;

// The Audio EQ Cookbook's 90 Hz Butterworth high-pass at 48 kHz (Q = 1/sqrt 2).
constexpr float kB0 = 0.991704166F;
constexpr float kB1 = -1.983408332F;
constexpr float kB2 = 0.991704166F;
constexpr float kA1 = -1.983339548F;
constexpr float kA2 = 0.983477175F;

// Scales each format to -1..1: an int16 of -32768 becomes -1 and 16384 becomes 0.5. Unsigned
// samples are centred on 32768, which becomes 0. Any other type fails to compile.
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

// Whether the send thread's frames wait, under the capture lock.
bool frames_wait(const VoiceShared& shared) {
  const std::size_t frames = shared.capture.size() / kFrameSamples;
  // Either the full batch is there, or one whole frame is and a loud buffer is still queued. With
  // a batch of 10, 3 frames wait unless some loud samples remain.
  return frames > 0 && (frames >= shared.capture_wake.frames || shared.capture_wake.loud_samples > 0);
}

// Whether a buffer may hold a frame loud enough to open the gate. A frame
// overlaps at most ceil(960 / n) + 1 buffers of n samples, so one of them
// holds at least that share of the frame's sum of squares.
bool loud_buffer(std::span<const float> samples, const CaptureWake& wake) {
  if (samples.empty()) return false;
  double sum = 0;
  double squares = 0;
  for (const float x : samples) {
    sum += x;
    squares += static_cast<double>(x) * x;
  }
  const auto n = static_cast<double>(samples.size());
  // Subtracting sum * sum / n removes the buffer's mean. With the high-pass on, a constant offset
  // never reaches the gate, so it must not wake the thread either.
  const double spread = wake.without_offset ? squares - sum * sum / n : squares;
  // For buffers of 480 samples this is 2 + 1 = 3, so a buffer with a third of the frame's needed
  // energy is enough to wake the thread.
  const double overlapped = std::ceil(static_cast<double>(kFrameSamples) / n) + 1;
  return spread * overlapped >= static_cast<double>(kFrameSamples) * wake.loud_mean_square;
}

struct Thresholds {
  float open_at;
  float close_at;
};

// The closing level is 4 dB below the opening one in both modes, so a level hovering at the
// threshold does not flutter the gate. Automatic example: a floor of -50 opens at -40 and closes
// at -44, while a floor of -80 is clamped to -62 and -66.
Thresholds thresholds(const GateConfig& config, float floor) {
  if (!config.auto_sensitivity) return {config.threshold, config.threshold - 4.0F};
  return {std::clamp(floor + 10.0F, -62.0F, -22.0F), std::clamp(floor + 6.0F, -66.0F, -26.0F)};
}

}  // namespace

// The lower bounds keep the callback's loops moving: zero channels would never advance the mixing
// loop, and a zero step would never leave the resampling loop. A 44100 Hz device gives a step of
// about 0.919 input samples per output sample.
CaptureState::CaptureState(std::shared_ptr<VoiceShared> shared_state, std::uint64_t thread_generation,
                           std::uint32_t rate, unsigned channel_count)
    : shared(std::move(shared_state)),
      generation(thread_generation),
      channels(std::max(channel_count, 1U)),
      step(std::max(static_cast<double>(rate) / kVoiceRate, 0.001)) {}

template <class Sample>
void capture_callback(CaptureState& state, std::span<const Sample> samples) {
  VoiceShared& shared = *state.shared;
  // A stream that outlives its generation adds nothing to the queue the new one fills.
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
    // Linear interpolation between the previous input sample and this one. A step of 0.5 yields
    // two outputs per input, at phases 0 and 0.5; a step of 2 yields one for every second input.
    // Phase and previous sample carry over between callbacks, so buffers join without a jump.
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
    CaptureWake& wake = shared.capture_wake;
    // Past its bound the queue keeps only its newest samples.
    wake.loud_samples = std::min(wake.loud_samples, shared.capture.size());
    // When the thread waits for a single frame, any whole frame wakes it already and the loudness
    // check is skipped.
    if (wake.frames > 1 && loud_buffer(state.resampled, wake)) {
      // Counts from the front of the queue to the end of the newest loud buffer, so the thread
      // stays awake until that buffer has been taken.
      wake.loud_samples = shared.capture.size();
    }
    frame_waits = frames_wait(shared);
  }
  // Notified after the lock is released, so the woken thread does not run straight into it.
  if (frame_waits) shared.capture_ready.notify_one();
}

// The template's body is only in this file, so each sample type used by the stream callbacks needs
// a line here as well as a branch in to_float.
template void capture_callback<float>(CaptureState&, std::span<const float>);
template void capture_callback<std::int16_t>(CaptureState&, std::span<const std::int16_t>);
template void capture_callback<std::int32_t>(CaptureState&, std::span<const std::int32_t>);
template void capture_callback<std::uint16_t>(CaptureState&, std::span<const std::uint16_t>);

float HighPass::process(float x) {
  const float y = kB0 * x + s1;
  // s1 must be updated from the old s2, before s2 changes. Both carry over to the next sample, so
  // samples have to come in order, each once.
  s1 = s2 + kB1 * x - kA1 * y;
  s2 = kB2 * x - kA2 * y;
  return y;
}

LevelWindow::LevelWindow() { levels_.fill(kStartLevel); }

float LevelWindow::push(float level_db) {
  levels_[oldest_] = level_db;
  oldest_ = (oldest_ + 1) % levels_.size();
  return floor();
}

float LevelWindow::floor() const {
  float floor = std::numeric_limits<float>::infinity();
  for (const float level : levels_) {
    // NaN levels are ignored. If all are NaN the floor is infinite, which thresholds clamps to -22
    // and -26.
    if (!std::isnan(level)) floor = std::min(floor, level);
  }
  return floor;
}

float frame_level(std::span<const float> frame) {
  float sum = 0;
  for (const float x : frame) sum += x * x;
  // The lower bound makes pure silence -90 dB instead of the logarithm of zero. The frame must not
  // be empty.
  const float mean = std::max(sum / static_cast<float>(frame.size()), 1e-9F);
  return 10.0F * std::log10(mean);
}

// Works on the frame in place. The level is measured after filter and volume, so the thresholds
// apply to what would be sent. Muted frames pass through here too, which keeps the filter and the
// noise floor current.
void SendState::prepare(std::span<float, kFrameSamples> frame, const GateConfig& config) {
  for (float& x : frame) {
    float y = config.high_pass ? filter.process(x) : x;
    y *= config.input_volume;
    x = std::clamp(y, -1.0F, 1.0F);
  }
  const float level = frame_level(frame);
  const float floor = window.push(level);

  const auto [open_at, close_at] = thresholds(config, floor);
  const bool silenced = config.muted || config.deafened;
  const bool above = level > (open ? close_at : open_at);
  if (above && !silenced) {
    hang = kHangFrames;
  } else if (hang > 0) {
    --hang;
  }
  // Muting shuts the gate at once, whatever is left of the hang.
  open = hang != 0 && !silenced;

  if (open && !was_open) {
    // The ramp runs from 0 through one half at sample 120, so speech starts without a click.
    for (std::size_t i = 0; i < kFadeSamples; ++i) {
      frame[i] *= static_cast<float>(i) / static_cast<float>(kFadeSamples);
    }
  }
}

std::optional<float> SendState::opening_level(const GateConfig& config) const {
  if (config.muted || config.deafened) return std::nullopt;
  return thresholds(config, window.floor()).open_at;
}

CaptureWake capture_wake(const SendState& state, const GateConfig& config) {
  if (state.open) return {};
  CaptureWake wake;
  wake.frames = kShutFrames;
  wake.without_offset = config.high_pass;
  const std::optional<float> level = state.opening_level(config);
  // Volume scales amplitude, but the wake level is a mean square of raw samples, hence the square.
  // Opening at -40 dB gives 10^-4.6, about 0.000025; at volume 0.5 it is divided by 0.25, about
  // 0.0001. Muted or at zero volume the level is infinite, and only a full batch or the timeout
  // wakes the thread.
  const float gain = config.input_volume * config.input_volume;
  wake.loud_mean_square = level && gain > 0 ? std::pow(10.0F, (*level - kWakeMarginDb) / 10.0F) / gain
                                            : std::numeric_limits<float>::infinity();
  return wake;
}

bool take_frame(VoiceShared& shared, std::span<float, kFrameSamples> frame) {
  const std::lock_guard lock(shared.capture_mutex);
  if (!shared.capture.pop(frame)) return false;
  std::size_t& loud = shared.capture_wake.loud_samples;
  // The frame came off the front, so the loud mark moves with it: 1500 becomes 540, then 0.
  loud = loud > kFrameSamples ? loud - kFrameSamples : 0;
  return true;
}

// Needs x within -1..1, which the clamp in SendState::prepare ensures; beyond that the cast would
// overflow.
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
  // Opus adds its in-band recovery data only when told to expect some loss.
  opus_encoder_ctl(encoder, OPUS_SET_PACKET_LOSS_PERC(8));
  return Encoder(encoder);
}

Encoder::~Encoder() {
  if (encoder_ != nullptr) opus_encoder_destroy(encoder_);
}

// The source is left with a null pointer, so its destructor does not free the encoder a second
// time.
Encoder::Encoder(Encoder&& other) noexcept
    : encoder_(std::exchange(other.encoder_, nullptr)), pcm_(other.pcm_), out_(other.out_) {}

std::optional<std::span<const std::uint8_t>> Encoder::encode(std::span<const float, kFrameSamples> frame) {
  for (std::size_t i = 0; i < kFrameSamples; ++i) pcm_[i] = to_pcm16(frame[i]);
  const opus_int32 size = opus_encode(encoder_, pcm_.data(), static_cast<int>(kFrameSamples), out_.data(),
                                      static_cast<opus_int32>(out_.size()));
  if (size < 0) return std::nullopt;
  // The bytes lie in the encoder's own buffer and hold only until the next encode.
  return std::span<const std::uint8_t>(out_.data(), static_cast<std::size_t>(size));
}

void send_frame(SendState& state, Encoder& encoder, std::span<const float, kFrameSamples> frame,
                dori_net::voice::connection::VoiceConnection* connection) {
  // Returning before was_open is updated means that an opening that finds no connection still
  // counts as one, fade included, when a connection appears.
  if (connection == nullptr) return;
  if (state.sends()) {
    if (auto opus = encoder.encode(frame)) {
      dori_net::voice::crypto::send_audio(*connection, state.frame_counter, state.end_flag(), *opus);
      // Counts only frames handed to send_audio, so quiet frames and failed encodes leave no gap
      // in the numbers.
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
    CaptureWake wake = capture_wake(state, gate_config(*shared));
    {
      // Asleep until the capture callback has the frames the gate waits
      // for; past the wait the frames that wait are taken.
      std::unique_lock lock(shared->capture_mutex);
      // The callback may have marked loud samples while the last batch was being sent. Replacing
      // the wake without this count would forget them.
      wake.loud_samples = shared->capture_wake.loud_samples;
      shared->capture_wake = wake;
      shared->capture_ready.wait_for(lock, shared->frame_wait, [&] { return over() || frames_wait(*shared); });
    }
    std::shared_ptr<dori_net::voice::connection::VoiceConnection> connection;
    {
      const std::lock_guard lock(shared->connection_mutex);
      // The copied pointer keeps the connection alive while the batch is sent without the lock. A
      // replaced connection is picked up with the next batch.
      connection = shared->connection;
    }
    while (!over() && take_frame(*shared, frame)) {
      // The settings are read again for each frame, so a mute takes effect in the middle of a
      // batch.
      state.prepare(frame, gate_config(*shared));
      send_frame(state, *encoder, frame, connection.get());
    }
  }
}

}  // namespace dori_launcher::voice
