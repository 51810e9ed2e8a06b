// The voice threads' microphone and speakers: which devices, their streams,
// and the lines a failing stream prints.

#include "dori/launcher/voice/audio.hpp"

#include <cstdio>
#include <mutex>

#include "dori/clock.hpp"
#include "dori/launcher/voice/capture.hpp"
#include "dori/launcher/voice/speaker.hpp"
#include "dori/launcher/voice/voice.hpp"

namespace dori_launcher::voice {
namespace {

// Bounds how long a running audio thread takes to notice that it has been replaced or stopped, and
// how late a lost device is reported.
constexpr auto kPoll = std::chrono::milliseconds(100);
constexpr auto kDeviceWaitSlice = std::chrono::milliseconds(100);
// Five slices of 100 ms bound the wait for the devices lock to about half a second.
constexpr int kDeviceWaitSlices = 5;

// A thread belongs to one generation. Raising the shared number retires it without a signal of its
// own, while stop ends every generation.
bool still_current(const VoiceShared& shared, std::uint64_t generation) {
  return shared.generation.load() == generation && !shared.stop.load();
}

// The stream callback of the device's sample format; nothing for a format
// without one.
template <class State, class Callback>
StreamData for_format(std::shared_ptr<State> state, SampleFormat format, Callback callback) {
  // The pointer argument only carries the sample type; it is null and never read. The returned
  // callback holds its own shared_ptr, so the state lives as long as the stream keeps the
  // callback. Dividing the byte count drops a trailing partial sample: 10 bytes of F32 give 2
  // samples.
  const auto typed = [&state, callback]<class Sample>(Sample*) -> StreamData {
    return [state, callback](std::uint8_t* data, std::size_t bytes) {
      callback(*state, std::span<Sample>(reinterpret_cast<Sample*>(data), bytes / sizeof(Sample)));
    };
  };
  switch (format) {
    case SampleFormat::F32: return typed(static_cast<float*>(nullptr));
    case SampleFormat::S16: return typed(static_cast<std::int16_t*>(nullptr));
    case SampleFormat::S32: return typed(static_cast<std::int32_t*>(nullptr));
    case SampleFormat::U16: return typed(static_cast<std::uint16_t*>(nullptr));
    case SampleFormat::Other: break;
  }
  // An empty callback marks an unsupported format; open_stream tests for it before opening the
  // device.
  return {};
}

StreamData capture_data(std::shared_ptr<CaptureState> state, SampleFormat format) {
  return for_format(std::move(state), format, [](CaptureState& s, auto samples) {
    using Sample = typename decltype(samples)::element_type;
    // The samples become const here because capture only reads the buffer; speaker_data passes its
    // span on writable.
    capture_callback<Sample>(s, std::span<const Sample>(samples));
  });
}

StreamData speaker_data(std::shared_ptr<SpeakerState> state, SampleFormat format) {
  return for_format(std::move(state), format, [](SpeakerState& s, auto samples) {
    using Sample = typename decltype(samples)::element_type;
    speaker_callback<Sample>(s, samples);
  });
}

// A started stream at the device's configuration, with a callback state of
// its own.
template <class State>
std::unique_ptr<AudioStream> open_stream(const std::shared_ptr<VoiceShared>& shared, const AudioDevice& device,
                                         std::uint64_t generation, Direction direction,
                                         StreamData (*data_for)(std::shared_ptr<State>, SampleFormat)) {
  if (!shared->audio) return nullptr;
  // A device that reports no configuration is opened with the fallback one, and the callback state
  // is built from the same rate and channel count as the stream.
  const StreamConfig config = device.config.value_or(kUnreportedConfig);
  StreamData data = data_for(std::make_shared<State>(shared, generation, config.rate, config.channels), config.format);
  if (!data) return nullptr;
  return shared->audio->open(direction, device, config, std::move(data));
}

}  // namespace

// The whole line is built first and written in one call under a mutex shared by all callers, so
// lines from different threads do not mix.
void stream_error(StreamKind kind, std::string_view error) {
  static std::mutex printing;
  const char* label = kind == StreamKind::Microphone ? "microphone" : kind == StreamKind::Speakers ? "speakers"
                                                                                                 : "microphone test";
  const std::string line = std::string("[voice] ") + label + ": " + std::string(error) + "\n";
  const std::lock_guard lock(printing);
  std::fputs(line.c_str(), stderr);
}

std::optional<AudioDevice> find_device(const std::optional<std::vector<AudioDevice>>& devices,
                                       const std::optional<std::string>& wanted) {
  // No wish and no device list both count as not found. Devices without a name are passed over,
  // and the first match wins.
  if (!wanted || !devices) return std::nullopt;
  for (const AudioDevice& device : *devices) {
    if (device.name && same_device(*wanted, *device.name)) return device;
  }
  return std::nullopt;
}

std::optional<AudioDevice> chosen_device(AudioBackend& backend, Direction direction,
                                         const std::optional<std::string>& wanted) {
  // A wanted device that is no longer there falls back to the default. The devices are listed only
  // when one is wanted.
  if (wanted) {
    if (auto device = find_device(backend.devices(direction), wanted)) return device;
  }
  return backend.default_device(direction);
}

void report_loss(AudioStream* stream, bool& reported, StreamKind kind) {
  // The flag belongs to one stream and is never cleared here. Without it the loop in audio_thread
  // would print the same loss about ten times a second.
  if (stream == nullptr || reported || !stream->lost()) return;
  reported = true;
  stream_error(kind, kDeviceGone);
}

// Naming the state type makes the compiler check that it fits capture_data; open_output does the
// same for the speakers.
std::unique_ptr<AudioStream> open_input(const std::shared_ptr<VoiceShared>& shared, const AudioDevice& device,
                                        std::uint64_t generation) {
  return open_stream<CaptureState>(shared, device, generation, Direction::Input, capture_data);
}

std::unique_ptr<AudioStream> open_output(const std::shared_ptr<VoiceShared>& shared, const AudioDevice& device,
                                         std::uint64_t generation) {
  return open_stream<SpeakerState>(shared, device, generation, Direction::Output, speaker_data);
}

void audio_thread(const std::shared_ptr<VoiceShared>& shared, std::uint64_t generation) {
  // A snapshot for the thread's whole life: a newly chosen device takes effect only with a new
  // generation.
  const VoiceConfig config = config_snapshot(*shared);
  // The previous generation's streams close within one poll; two streams
  // never hold one microphone.
  std::unique_lock devices(shared->devices, std::defer_lock);
  for (int slice = 0; slice < kDeviceWaitSlices && !devices.try_lock_for(kDeviceWaitSlice); ++slice) {
    if (!still_current(*shared, generation)) return;
  }
  // The lock may have come only after this generation was replaced, so it is checked again before
  // any device is touched.
  if (!still_current(*shared, generation)) return;

  std::optional<AudioDevice> microphone;
  std::optional<AudioDevice> speakers;
  if (shared->audio) {
    microphone = chosen_device(*shared->audio, Direction::Input, config.input_device);
    speakers = chosen_device(*shared->audio, Direction::Output, config.output_device);
  }
  std::unique_ptr<AudioStream> input = microphone ? open_input(shared, *microphone, generation) : nullptr;
  // True both when no microphone was found and when it failed to open. The two directions are
  // independent, so the speakers still run without a microphone.
  shared->no_microphone.store(input == nullptr);
  std::unique_ptr<AudioStream> output = speakers ? open_output(shared, *speakers, generation) : nullptr;
  if (!output) std::fputs("[voice] no output device\n", stderr);

  bool input_lost = false;
  bool output_lost = false;
  while (still_current(*shared, generation)) {
    dori::clock::sleep(kPoll);
    report_loss(input.get(), input_lost, StreamKind::Microphone);
    report_loss(output.get(), output_lost, StreamKind::Speakers);
  }
  // Both streams must be closed before the backend releases this thread. The devices lock,
  // declared before them, is let go only when the function returns, after the streams are closed.
  output.reset();
  input.reset();
  if (shared->audio) shared->audio->release_thread();
}

}  // namespace dori_launcher::voice
