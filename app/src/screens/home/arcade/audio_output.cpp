/*
 * Connects the arcade's sound to the default audio sink. The starter hands each output record to a
 * new output thread along with open_sink, which wraps the opened sink in a device.
 */
#include "dori/launcher/screens/home/arcade/audio_output.hpp"

#include <memory>
#include <utility>

#include "dori/ui/audio/sink.hpp"
#include "dori/world/audio_out/output.hpp"

namespace dori_launcher::screens::home::arcade {

namespace {

namespace audio_out = dori_world::audio_out;

// The sink, opened and closed on the output thread, which SDL did not start.
class SinkDevice : public audio_out::Device {
 public:
  explicit SinkDevice(std::unique_ptr<dori_ui::audio::Sink> sink) : sink_(std::move(sink)) {}
  ~SinkDevice() override {
    // The sink must close before the thread's audio state is released; left to the member's own
    // destruction, it would close afterwards.
    sink_.reset();
    dori_ui::audio::Sink::release_thread_state();
  }
  SinkDevice(const SinkDevice&) = delete;
  SinkDevice& operator=(const SinkDevice&) = delete;

 private:
  std::unique_ptr<dori_ui::audio::Sink> sink_;
};

std::unique_ptr<audio_out::Device> open_sink(audio_out::Pull pull) {
  auto sink = dori_ui::audio::Sink::open_default({dori_world::audio::kRate, 1, 512}, std::move(pull));
  if (!sink) {
    // No device exists to do this in its destructor, so a failed opening releases the state here.
    dori_ui::audio::Sink::release_thread_state();
    return nullptr;
  }
  return std::make_unique<SinkDevice>(std::move(sink.value()));
}

}  // namespace

dori_world::audio::Starter audio_output_starter() {
  return [](dori_world::audio::OutputRecord record) { dori_world::audio::spawn_output_thread(std::move(record), &open_sink); };
}

}  // namespace dori_launcher::screens::home::arcade
