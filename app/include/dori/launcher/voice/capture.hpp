#pragma once
// The microphone's road to the relay: the capture callback that brings the
// device's samples to 48 kHz mono in the capture queue, and the send thread
// that filters, gates and encodes 20 ms frames into audio packets.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "dori/launcher/voice/voice.hpp"

struct OpusEncoder;

namespace dori_net::voice::connection {
struct VoiceConnection;
}

namespace dori_launcher::voice {

struct VoiceShared;

inline constexpr std::size_t kFrameSamples = 960;  // 20 ms at 48 kHz
inline constexpr std::size_t kCaptureBound = 48000;   // more than this...
inline constexpr std::size_t kCaptureKept = 24000;    // ...keeps the newest this many

struct CaptureState {
  CaptureState(std::shared_ptr<VoiceShared> shared_state, std::uint64_t thread_generation, std::uint32_t rate,
               unsigned channel_count);

  std::vector<float> mono;
  std::vector<float> resampled;
  std::shared_ptr<VoiceShared> shared;
  std::uint64_t generation;
  unsigned channels;  // at least 1
  double step;        // device rate / 48 000, at least 0.001
  double phase = 0;
  float previous = 0;
};

// One device buffer of interleaved samples (float, int16_t, int32_t or
// uint16_t): down-mixed, resampled to 48 kHz and appended to the capture
// queue. Does nothing once its generation is over.
template <class Sample>
void capture_callback(CaptureState& state, std::span<const Sample> samples);

// The 90 Hz Butterworth high-pass at 48 kHz, transposed direct form II.
struct HighPass {
  float s1 = 0;
  float s2 = 0;
  float process(float x);
};

// The levels of the last 100 frames (2 s), in a ring.
class LevelWindow {
 public:
  LevelWindow();
  // Replaces the oldest level; gives the noise floor, the smallest level.
  float push(float level_db);
  float floor() const;

 private:
  std::array<float, 100> levels_;
  std::size_t oldest_ = 0;
};

// Mean square of a frame in dB, at least -90.
float frame_level(std::span<const float> frame);

// The send thread's state between frames.
struct SendState {
  HighPass filter;
  LevelWindow window;
  std::uint32_t hang = 0;
  bool open = false;      // the gate of the frame just prepared
  bool was_open = false;  // the gate when a frame last went to a connection
  std::uint32_t frame_counter = 0;

  // Filters, amplifies and clamps the frame in place, measures it, moves the
  // gate and fades a talk spurt in.
  void prepare(std::span<float, kFrameSamples> frame, const GateConfig& config);
  // With a connection: whether the prepared frame is sent, and its end flag.
  bool sends() const { return was_open || open; }
  std::uint8_t end_flag() const { return open ? 0 : 1; }
  // The level the next frame needs to open the shut gate; none while muted
  // or deafened.
  std::optional<float> opening_level(const GateConfig& config) const;
};

// While the gate is shut the send thread sleeps through the silence: woken
// by a batch of frames, or by a frame once a buffer that may open the gate
// came (a frame a buffer missed waits at most for the batch; none is lost).
// While it is open, by every frame.
CaptureWake capture_wake(const SendState& state, const GateConfig& config);

// Takes the oldest whole frame of the capture queue; false when none waits.
bool take_frame(VoiceShared& shared, std::span<float, kFrameSamples> frame);

// A sample in [-1, 1] as 16-bit PCM: x * 32767 toward zero.
std::int16_t to_pcm16(float x);

// An Opus encoder for voice: 48 kHz mono VoIP, 32 kbit/s, in-band FEC for
// 8 % loss.
class Encoder {
 public:
  static std::optional<Encoder> create();
  ~Encoder();
  Encoder(Encoder&& other) noexcept;
  Encoder& operator=(Encoder&&) = delete;
  // The frame as 16-bit PCM, encoded into at most 1000 bytes; nothing when
  // the encoder fails.
  std::optional<std::span<const std::uint8_t>> encode(std::span<const float, kFrameSamples> frame);

 private:
  explicit Encoder(OpusEncoder* encoder) : encoder_(encoder) {}
  OpusEncoder* encoder_;
  std::array<std::int16_t, kFrameSamples> pcm_{};
  std::array<std::uint8_t, 1000> out_{};
};

// One prepared frame on its way: encoded and sent when the gate says so,
// `frame_counter` and `was_open` moved on. Without a connection nothing
// changes.
void send_frame(SendState& state, Encoder& encoder, std::span<const float, kFrameSamples> frame,
                dori_net::voice::connection::VoiceConnection* connection);

// The body of "dori-voice-send".
void send_thread(const std::shared_ptr<VoiceShared>& shared, std::uint64_t generation);

}  // namespace dori_launcher::voice
