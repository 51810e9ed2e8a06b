// The output thread: it plays the mixer into the device the host opens,
// closes it when the stop has run out, and ends quietly without a device.

#include "dori/world/audio_out/output.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dori/testsupport/wait.hpp"
#include "dori/thread.hpp"

namespace {

namespace audio = dori_world::audio;
namespace audio_out = dori_world::audio_out;
using dori::testsupport::eventually;

// What a device saw: the samples it pulled, whether it was closed, and the
// name of the thread that opened it.
struct Played {
  std::mutex lock;
  std::vector<std::int16_t> samples;
  std::string opened_on;
  std::atomic<bool> closed = false;
};

// A device pulling 256 samples at a time on a thread of its own.
class PullingDevice : public audio_out::Device {
 public:
  PullingDevice(audio_out::Pull pull, Played& played)
      : played_(played), thread_([this, pull = std::move(pull)] {
          std::vector<std::int16_t> chunk(256);
          while (!stop_) {
            pull(chunk);
            const std::lock_guard hold(played_.lock);
            played_.samples.insert(played_.samples.end(), chunk.begin(), chunk.end());
          }
        }) {}
  ~PullingDevice() override {
    stop_ = true;
    thread_.join();
    played_.closed = true;
  }

 private:
  Played& played_;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

audio_out::OpenDevice pulling(Played& played) {
  return [&played](audio_out::Pull pull) -> std::unique_ptr<audio_out::Device> {
    played.opened_on = dori::thread::current_name();
    return std::make_unique<PullingDevice>(std::move(pull), played);
  };
}

TEST(AudioOutput, PlaysOnItsThreadAndEndsAfterTheStop) {
  audio::Audio engine(false);
  Played played;
  engine.set_output_starter([open = pulling(played)](audio::OutputRecord r) { audio::spawn_output_thread(std::move(r), open); });
  engine.start_output();
  audio::play_sound(engine, "roar", 1, 1);
  ASSERT_TRUE(eventually([&] {
    const std::lock_guard hold(played.lock);
    return std::any_of(played.samples.begin(), played.samples.end(), [](std::int16_t s) { return s != 0; });
  }));
  EXPECT_EQ(played.opened_on, "dori-arcade-audio");
  engine.stop_all();
  ASSERT_TRUE(eventually([&] { return played.closed.load(); }));
  // The thread has let go of the engine.
  EXPECT_TRUE(eventually([&] { return engine.mixer.use_count() == 1; }));
}

TEST(AudioOutput, WithoutADeviceTheThreadEndsAndTheEngineStaysActive) {
  audio::Audio engine(false);
  std::atomic<int> opened = 0;
  const audio_out::OpenDevice none = [&](audio_out::Pull) -> std::unique_ptr<audio_out::Device> {
    ++opened;
    return nullptr;
  };
  engine.set_output_starter([none](audio::OutputRecord r) { audio::spawn_output_thread(std::move(r), none); });
  engine.start_output();
  ASSERT_TRUE(eventually([&] { return opened == 1 && engine.mixer.use_count() == 1; }));
  for (int i = 0; i < 14; ++i) audio::play_sound(engine, "hit", 1, 1);
  const std::lock_guard hold(engine.mixer->lock);
  EXPECT_TRUE(engine.mixer->mixer.active);
  EXPECT_EQ(engine.mixer->mixer.voices.size(), audio::kMaxVoices);
}

}  // namespace
