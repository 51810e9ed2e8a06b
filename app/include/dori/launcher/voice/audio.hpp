#pragma once
// Voice chat's audio devices: the device layer the audio thread opens
// streams through (SDL in the launcher), the choice of the saved or default
// devices, the microphone and speaker streams, and their error lines.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dori_launcher::voice {

struct VoiceShared;

enum class SampleFormat { F32, S16, S32, U16, Other };
enum class Direction { Input, Output };

struct StreamConfig {
  std::uint32_t rate = 48000;
  std::uint16_t channels = 1;
  SampleFormat format = SampleFormat::F32;
  bool operator==(const StreamConfig&) const = default;
};
// What a stream is opened with when the device reports no configuration.
inline constexpr StreamConfig kUnreportedConfig{};

struct AudioDevice {
  std::optional<std::string> name;  // none: the system's default, opened without a name
  std::optional<StreamConfig> config;  // the device's default configuration, when reported
};

// An open, started stream; dropping it stops it and releases the device.
class AudioStream {
 public:
  virtual ~AudioStream() = default;
  // The device went away and the stream stopped.
  virtual bool lost() = 0;
};

// One buffer of interleaved samples in the stream's format: filled by the
// device for a microphone, to be filled for speakers.
using StreamData = std::function<void(std::uint8_t* data, std::size_t bytes)>;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // The devices of one direction in the system's order; nothing when the
  // list cannot be read.
  virtual std::optional<std::vector<AudioDevice>> devices(Direction direction) = 0;
  // The system's default device; nothing when there is none to open.
  virtual std::optional<AudioDevice> default_device(Direction direction) = 0;
  // A started stream with exactly `config`, or nothing.
  virtual std::unique_ptr<AudioStream> open(Direction direction, const AudioDevice& device, const StreamConfig& config,
                                            StreamData data) = 0;
  // Frees what the device layer kept for the calling thread, before it ends.
  virtual void release_thread() {}
};

// SDL's audio devices, with the driver SDL_AUDIODRIVER names.
std::shared_ptr<AudioBackend> sdl_audio();

enum class StreamKind { Microphone, Speakers, MicrophoneTest };
inline constexpr std::string_view kDeviceGone =
    "The requested device is no longer available. For example, it has been unplugged.";
// One line on standard error: "[voice] microphone: {}", "[voice] speakers: {}"
// or "[voice] microphone test: {}".
void stream_error(StreamKind kind, std::string_view error);
// The stream's line with kDeviceGone, printed once (`reported` remembers
// it) when its device went away; nothing for no stream.
void report_loss(AudioStream* stream, bool& reported, StreamKind kind);

// The first listed device whose name is the wanted one (same_device);
// nothing when no name is wanted, the list is missing or nothing matches.
std::optional<AudioDevice> find_device(const std::optional<std::vector<AudioDevice>>& devices,
                                       const std::optional<std::string>& wanted);
// The wanted device of the direction (find_device), else the default one.
std::optional<AudioDevice> chosen_device(AudioBackend& backend, Direction direction,
                                         const std::optional<std::string>& wanted);

// A started microphone stream feeding the capture queue, or nothing for a
// device whose sample format has no callback.
std::unique_ptr<AudioStream> open_input(const std::shared_ptr<VoiceShared>& shared, const AudioDevice& device,
                                        std::uint64_t generation);
// A started speaker stream mixing the members heard, or nothing.
std::unique_ptr<AudioStream> open_output(const std::shared_ptr<VoiceShared>& shared, const AudioDevice& device,
                                         std::uint64_t generation);

// The body of "dori-voice-audio": opens the saved (or default) microphone
// and speakers once the previous generation's streams are closed (waiting
// at most 500 ms), records whether there is a microphone, and keeps both
// until the generation changes or voice stops, reporting a device that went
// away.
void audio_thread(const std::shared_ptr<VoiceShared>& shared, std::uint64_t generation);

}  // namespace dori_launcher::voice
