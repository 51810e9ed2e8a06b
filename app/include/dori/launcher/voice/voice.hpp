#pragma once
// Voice chat's one shared state, its set-once slot, and the session
// control: the "dori-voice" loop that joins and leaves the party's voice
// session by itself, the one-line voice status and the small operations the
// pages and the voice threads call.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dori/launcher/voice/config.hpp"
#include "dori/net/voice/connection.hpp"

namespace dori_net::social {
class Social;
}

namespace dori_launcher::voice {

class AudioBackend;

// The rate voice runs at inside: every device is resampled to and from it.
inline constexpr double kVoiceRate = 48000.0;

// 48 kHz mono samples from the microphone to the send thread, oldest first,
// in storage kept between frames: no allocation per buffer or frame once
// it holds its usual amount.
class SampleQueue {
 public:
  // Room for a second of samples and a device buffer beside it, reserved
  // at the first push.
  static constexpr std::size_t kRoom = 64 * 1024;

  // Appends the samples; past `bound` samples only the newest `kept` stay.
  void push(std::span<const float> samples, std::size_t bound, std::size_t kept);
  // Takes the oldest out.size() samples; false, taking none, when fewer wait.
  bool pop(std::span<float> out);
  void clear();
  std::size_t size() const { return samples_.size() - head_; }
  std::vector<float>::const_iterator begin() const { return samples_.begin() + static_cast<std::ptrdiff_t>(head_); }
  std::vector<float>::const_iterator end() const { return samples_.end(); }
  std::size_t capacity() const { return samples_.capacity(); }

 private:
  std::vector<float> samples_;
  std::size_t head_ = 0;  // samples taken from the front
};

// When the capture callback wakes the send thread, kept under the capture
// lock. While the gate is open every whole frame wakes it; while it is shut
// the thread sleeps through the silence: `frames` whole frames wake it, or a
// whole frame once a buffer loud enough to open the gate came.
struct CaptureWake {
  std::size_t frames = 1;
  // A buffer whose samples' mean square passes this is loud: 0 makes every
  // buffer loud.
  float loud_mean_square = 0;
  // Whether the samples' mean is left out first, as the gate's high-pass
  // takes a microphone's steady offset out.
  bool without_offset = true;
  // The queued samples up to the end of the newest loud buffer, 0 when none
  // waits.
  std::size_t loud_samples = 0;
};

struct VoiceShared {
  std::filesystem::path settings_path;  // config/launcher-voice.json
  std::shared_ptr<dori_net::social::Social> social;
  std::mutex config_mutex;
  VoiceConfig config;  // under config_mutex
  std::mutex connection_mutex;
  std::shared_ptr<dori_net::voice::connection::VoiceConnection> connection;  // under connection_mutex
  std::mutex capture_mutex;
  SampleQueue capture;  // 48 kHz mono microphone samples, under capture_mutex
  CaptureWake capture_wake;  // under capture_mutex
  // Wakes the send thread when its frames wait and when the session ends.
  std::condition_variable capture_ready;
  // How long the send thread waits for its frames before it takes those
  // that wait and looks at the session again.
  std::chrono::milliseconds frame_wait{200};
  dori_net::voice::connection::MemberTable members;
  std::atomic<std::uint64_t> generation{0};
  std::mutex status_mutex;
  std::string status = "Not in voice";  // under status_mutex
  std::atomic<bool> no_microphone{false};
  std::atomic<bool> stop{false};

  // The microphones and speakers the audio threads open.
  std::shared_ptr<AudioBackend> audio;
  // Held by the audio thread whose streams are open, so that the next one
  // opens the devices only once they are free.
  std::timed_mutex devices;
  // How long a receive on the session's socket waits before the receive
  // thread looks at `alive` again.
  std::chrono::milliseconds receive_timeout{1000};

  // The voice threads that run now: the control loop, and each session's
  // audio and send threads. The exit waits for their end.
  std::mutex threads_mutex;
  std::condition_variable threads_ended;
  bool loop_running = false;        // under threads_mutex
  std::size_t session_threads = 0;  // under threads_mutex
};

// The process's voice state: put in once, empty until then. Any thread.
std::shared_ptr<VoiceShared> current();
// Puts the state in when the slot is empty; false, changing nothing, when
// it held one already.
bool install(std::shared_ptr<VoiceShared> state);

// The voice flags byte: bit 0 muted, bit 1 deafened, bit 2 no microphone.
std::uint8_t status(VoiceShared& shared);
VoiceConfig config_snapshot(VoiceShared& shared);
// The settings the send thread's gate reads, copied without allocating.
struct GateConfig {
  bool muted = false;
  bool deafened = false;
  float input_volume = 1.0F;
  bool auto_sensitivity = true;
  float threshold = -45.0F;  // decibels
  bool high_pass = true;
};
GateConfig gate_config(VoiceShared& shared);
void set_status(VoiceShared& shared, std::string text);
void set_status_text(VoiceShared& shared, std::string_view text);
// Sets the line only while `alive` holds, deciding under the status lock: the
// receive thread clears `alive` before it shows why the relay ended the
// session, so that reason is never overwritten by the loop's own line.
bool set_status_while(VoiceShared& shared, std::string text, const std::atomic<bool>& alive);
// A copy of the voice status line.
std::string status_text(VoiceShared& shared);

// The body of "dori-voice": the control loop until `stop` is set.
void session_thread(const std::shared_ptr<VoiceShared>& shared);
void run(const std::shared_ptr<VoiceShared>& shared);
// Starts "dori-voice"; false when the thread could not start.
bool start_loop(const std::shared_ptr<VoiceShared>& shared);
// Ends voice on the way out: sets `stop`, waits for the control loop to
// return (a join under way lands first), leaves the session (the service
// hears of it) and waits for the session's threads. False when a voice
// thread still ran at `deadline`.
bool end(const std::shared_ptr<VoiceShared>& shared, std::chrono::steady_clock::time_point deadline);
// Ends the current session, if any: its audio and send threads stop, the
// member table and the capture queue are emptied, the relay gets a leave
// packet while the session is alive, and the receive thread is waited for;
// with `tell_service` the service hears of it. The status line stays.
void leave(const std::shared_ptr<VoiceShared>& shared, bool tell_service);
// A new generation: starts "dori-voice-audio" and "dori-voice-send" with it.
void start_threads(const std::shared_ptr<VoiceShared>& shared);

}  // namespace dori_launcher::voice
