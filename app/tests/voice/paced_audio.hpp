#pragma once
// A device layer whose microphone and speakers run in real time on threads
// of their own, 48 kHz mono float, one buffer every `frames` samples: the
// microphone's buffers come from a source, the speakers' filled buffers go
// to a sink, each with the time its buffer was due.

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "dori/launcher/voice/audio.hpp"

namespace dori_launcher::voice::testing {

class PacedAudio final : public AudioBackend {
 public:
  using Time = std::chrono::steady_clock::time_point;
  using Source = std::function<void(std::span<float> buffer, Time due)>;
  using Sink = std::function<void(std::span<const float> buffer, Time due)>;

  // Without a source there is no microphone, without a sink no speakers.
  PacedAudio(Source source, Sink sink, std::size_t frames = 480)
      : source_(std::move(source)), sink_(std::move(sink)), frames_(frames) {}

  std::optional<std::vector<AudioDevice>> devices(Direction) override { return std::vector<AudioDevice>{}; }
  std::optional<AudioDevice> default_device(Direction direction) override {
    const bool present = direction == Direction::Input ? static_cast<bool>(source_) : static_cast<bool>(sink_);
    if (!present) return std::nullopt;
    return AudioDevice{direction == Direction::Input ? "paced microphone" : "paced speakers", StreamConfig{}};
  }
  std::unique_ptr<AudioStream> open(Direction direction, const AudioDevice&, const StreamConfig& config,
                                    StreamData data) override {
    if (config != StreamConfig{}) return nullptr;
    return std::make_unique<Stream>(direction, std::move(data), direction == Direction::Input ? source_ : Source{},
                                    direction == Direction::Output ? sink_ : Sink{}, frames_);
  }

 private:
  class Stream final : public AudioStream {
   public:
    Stream(Direction direction, StreamData data, Source source, Sink sink, std::size_t frames) {
      thread_ = std::thread([this, direction, data = std::move(data), source = std::move(source),
                             sink = std::move(sink), frames] {
        pthread_setname_np(pthread_self(), direction == Direction::Input ? "paced-mic" : "paced-speakers");
        std::vector<float> buffer(frames);
        const auto period = std::chrono::nanoseconds(static_cast<long long>(frames) * 1'000'000'000LL / 48000);
        Time due = std::chrono::steady_clock::now();
        while (running_) {
          due += period;
          std::this_thread::sleep_until(due);
          auto* bytes = reinterpret_cast<std::uint8_t*>(buffer.data());
          if (source) {
            source(buffer, due);
            data(bytes, buffer.size() * sizeof(float));
          } else {
            data(bytes, buffer.size() * sizeof(float));
            if (sink) sink(buffer, due);
          }
        }
      });
    }
    ~Stream() override {
      running_ = false;
      thread_.join();
    }
    bool lost() override { return false; }

   private:
    std::atomic<bool> running_{true};
    std::thread thread_;
  };

  Source source_;
  Sink sink_;
  std::size_t frames_;
};

}  // namespace dori_launcher::voice::testing
