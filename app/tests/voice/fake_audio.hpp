#pragma once
// A device layer the test sets up: device lists, defaults, and streams the
// test drives by hand (it calls their data callbacks) or marks as lost.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dori/launcher/voice/audio.hpp"

namespace dori_launcher::voice::testing {

class FakeAudio final : public AudioBackend {
 public:
  struct Stream {
    Direction direction = Direction::Input;
    AudioDevice device;
    StreamConfig config;
    StreamData data;
    std::atomic<bool> lost{false};
    std::atomic<bool> open{true};
    std::atomic<bool> loss_seen{false};  // its owner asked while it was lost
    std::atomic<int> asked{0};  // times its owner asked whether it was lost
  };

  std::optional<std::vector<AudioDevice>> devices(Direction direction) override {
    const std::lock_guard lock(mutex_);
    return direction == Direction::Input ? inputs : outputs;
  }
  std::optional<AudioDevice> default_device(Direction direction) override {
    const std::lock_guard lock(mutex_);
    return direction == Direction::Input ? default_input : default_output;
  }
  std::unique_ptr<AudioStream> open(Direction direction, const AudioDevice& device, const StreamConfig& config,
                                    StreamData data) override {
    auto stream = std::make_shared<Stream>();
    stream->direction = direction;
    stream->device = device;
    stream->config = config;
    stream->data = std::move(data);
    const std::lock_guard lock(mutex_);
    events_.push_back("open " + name_of(*stream));
    streams_.push_back(stream);
    return std::make_unique<Handle>(stream, this);
  }

  // The streams opened so far, in order.
  std::vector<std::shared_ptr<Stream>> streams() const {
    const std::lock_guard lock(mutex_);
    return streams_;
  }
  std::shared_ptr<Stream> open_stream(Direction direction) const {
    const std::lock_guard lock(mutex_);
    for (auto it = streams_.rbegin(); it != streams_.rend(); ++it) {
      if ((*it)->direction == direction && (*it)->open) return *it;
    }
    return nullptr;
  }
  // "open {direction} {device}" and "close ..." in order.
  std::vector<std::string> events() const {
    const std::lock_guard lock(mutex_);
    return events_;
  }

  // Set before the audio thread starts.
  std::optional<std::vector<AudioDevice>> inputs;
  std::optional<std::vector<AudioDevice>> outputs;
  std::optional<AudioDevice> default_input;
  std::optional<AudioDevice> default_output;

 private:
  class Handle final : public AudioStream {
   public:
    Handle(std::shared_ptr<Stream> stream, FakeAudio* owner) : stream_(std::move(stream)), owner_(owner) {}
    ~Handle() override {
      stream_->open = false;
      const std::lock_guard lock(owner_->mutex_);
      // The callback holds the voice state, which holds this device layer.
      stream_->data = nullptr;
      owner_->events_.push_back("close " + name_of(*stream_));
    }
    bool lost() override {
      ++stream_->asked;
      const bool gone = stream_->lost;
      if (gone) stream_->loss_seen = true;
      return gone;
    }

   private:
    std::shared_ptr<Stream> stream_;
    FakeAudio* owner_;
  };

  static std::string name_of(const Stream& stream) {
    return std::string(stream.direction == Direction::Input ? "in " : "out ") + stream.device.name.value_or("default");
  }

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Stream>> streams_;
  std::vector<std::string> events_;
};

inline AudioDevice device(std::string name, std::optional<StreamConfig> config = StreamConfig{}) {
  return AudioDevice{std::move(name), config};
}

}  // namespace dori_launcher::voice::testing
