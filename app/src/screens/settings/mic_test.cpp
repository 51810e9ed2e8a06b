/*
 * Runs the microphone test of a settings row: a button starts and stops it, and a bar shows how
 * loud the input is. toggle_test starts a detached thread that opens the input device, and the
 * stream's callback turns each buffer into a level from 0 to 1. The thread and the UI talk through
 * a shared MicCells, which holds the level, the stop request and the missing-microphone flag. A
 * frame timer copies the level to the bar. stop_test raises the stop flag and leaves closing the
 * stream to the thread, so the UI doesn't wait for the device.
 */
#include "dori/launcher/screens/settings/mic_test.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/settings/voice_card.hpp"
#include "dori/launcher/voice/config.hpp"
#include "dori/launcher/voice/voice.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/thread.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::voice_settings {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

namespace {

constexpr const char* kTestMicrophone = "Test microphone";
// The thread looks at the stop flag once per poll, so the microphone can stay open for about 50 ms
// after a stop.
constexpr auto kStopPoll = std::chrono::milliseconds(50);

bool usable(voice::SampleFormat format) { return format != voice::SampleFormat::Other; }

// Called by the row's frame timer. The row is held weakly, so a tick that comes after the row is
// gone or its test has ended does nothing.
void show_level(Ui& ui, const std::weak_ptr<MicRow>& weak) {
  const std::shared_ptr<MicRow> row = weak.lock();
  if (!row || !row->test) return;
  if (row->test->cells->no_microphone.load()) {
    // stop_test puts the usual caption back on the button, so the notice has to be written after
    // it.
    stop_test(ui, *row);
    ui.set_text(row->button, "No microphone found");
    return;
  }
  ui.set_progress(row->bar, row->test->cells->level.load());
}

// The mean square of the gained samples, each read as a float in -1..1;
// none for a buffer shorter than one sample.
template <typename Sample, typename Convert>
std::optional<double> mean_square(const std::uint8_t* data, std::size_t bytes, float gain, Convert convert) {
  // The division drops an incomplete sample at the end: 5 bytes of 16-bit input count as 2
  // samples.
  const std::size_t count = bytes / sizeof(Sample);
  if (count == 0) return std::nullopt;
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    Sample sample;
    // Copied out instead of cast, since a byte buffer promises no alignment for Sample.
    std::memcpy(&sample, data + i * sizeof(Sample), sizeof(Sample));
    const double v = static_cast<double>(gain) * convert(sample);
    sum += v * v;
  }
  return sum / static_cast<double>(count);
}


}  // namespace

void test_level(voice::SampleFormat format, const std::uint8_t* data, std::size_t bytes, float gain,
                std::atomic<float>& level) {
  std::optional<double> power;
  switch (format) {
    case voice::SampleFormat::F32:
      power = mean_square<float>(data, bytes, gain, [](float s) { return static_cast<double>(s); });
      break;
    case voice::SampleFormat::S32:
      power = mean_square<std::int32_t>(data, bytes, gain, [](std::int32_t s) { return std::ldexp(s, -31); });
      break;
    case voice::SampleFormat::S16:
      power = mean_square<std::int16_t>(data, bytes, gain, [](std::int16_t s) { return std::ldexp(s, -15); });
      break;
    case voice::SampleFormat::U16:
      // Unsigned samples are centred on 32768: 0 becomes -1, 32768 becomes 0 and 65535 lands just
      // under 1.
      power = mean_square<std::uint16_t>(data, bytes, gain,
                                         [](std::uint16_t s) { return std::ldexp(static_cast<int>(s) - 32768, -15); });
      break;
    case voice::SampleFormat::Other:
      break;
  }
  if (!power) return;
  // Maps -60..0 dB to 0..1: a mean square of 0.01 is -20 dB and gives 40/60, about 0.67. The floor
  // of 1e-9 keeps log10 away from zero, so silence comes to -90 dB and is clamped to 0.
  const float now =
      static_cast<float>(std::clamp((10 * std::log10(std::max(*power, 1e-9)) + 60) / 60, 0.0, 1.0));
  const float stored = level.load(std::memory_order_relaxed);
  // A rise shows at once and a fall fades: from 1.0, silent buffers give 0.85, then about 0.72.
  // Load and store are separate steps, so a level needs a single writer.
  level.store(stored < now ? now : 0.85F * stored + 0.15F * now, std::memory_order_relaxed);
}

void mic_test_thread(const std::shared_ptr<voice::AudioBackend>& audio, const std::optional<std::string>& wanted,
                     float gain, const std::shared_ptr<MicCells>& cells) {
  const std::optional<voice::AudioDevice> device = audio ? voice::chosen_device(*audio, voice::Direction::Input, wanted) : std::nullopt;
  const voice::StreamConfig config = device ? device->config.value_or(voice::kUnreportedConfig) : voice::kUnreportedConfig;
  std::unique_ptr<voice::AudioStream> stream;
  // A format that test_level can't convert is treated like a missing device: no stream is opened
  // and the row reports no microphone.
  if (device && usable(config.format)) {
    stream = audio->open(voice::Direction::Input, *device, config,
                         [format = config.format, gain, cells](std::uint8_t* data, std::size_t bytes) {
                           test_level(format, data, bytes, gain, cells->level);
                         });
  }
  if (!stream) {
    cells->no_microphone.store(true);
  } else {
    // A device that goes away is told once; the test goes on until stopped.
    bool lost = false;
    while (!cells->stop.load()) {
      std::this_thread::sleep_for(kStopPoll);
      voice::report_loss(stream.get(), lost, voice::StreamKind::MicrophoneTest);
    }
    // The stream is closed before the backend is told that this thread is done with it.
    stream.reset();
  }
  if (audio) audio->release_thread();
}

void stop_test(Ui& ui, MicRow& row) {
  // Taking the test out of the row means that a second call merely resets the bar and the caption.
  if (std::optional<MicTest> test = std::exchange(row.test, std::nullopt)) {
    ui.free_frame_timer(test->ticker);
    test->cells->stop.store(true);
  }
  ui.set_progress(row.bar, 0);
  ui.set_text(row.button, kTestMicrophone);
}

void toggle_test(Ui& ui, const std::shared_ptr<MicRow>& row) {
  if (row->test) {
    stop_test(ui, *row);
    return;
  }
  // Each run gets fresh cells, because the thread of the previous test may still be in its last
  // poll and must not see its stop flag cleared or write into the new level.
  auto cells = std::make_shared<MicCells>();
  const std::shared_ptr<voice::VoiceShared> shared = voice::current();
  std::shared_ptr<voice::AudioBackend> audio = shared && shared->audio ? shared->audio : voice::sdl_audio();
  // The voice files are read on the test's own thread. One that cannot
  // start leaves the bar at 0 until the test is stopped.
  (void)dori::thread::spawn_detached(
      "dori-voice-test", [audio = std::move(audio), config = app::app()->env().data_dir / "config", cells] {
        const dori_core::Json values = effective_config(config);
        const auto at = [&values](const char* key) { return values.contains(key) ? values[key] : dori_core::Json(); };
        const dori_core::Json volume = at("inputVolume");
        mic_test_thread(audio, saved_device(at("inputDevice")), volume.is_number() ? volume.get<float>() : 1.0F, cells);
      });
  dori_ui::anim::FrameTimer ticker;
  ticker.name = "dori_launcher::screens::voice_settings::mic_test";
  ticker.handler = std::make_shared<const std::function<void(Ui&, std::uint64_t)>>(
      [weak = std::weak_ptr<MicRow>(row)](Ui& u, std::uint64_t) { show_level(u, weak); });
  row->test = MicTest{cells, ui.add_frame_timer(std::move(ticker))};
  ui.start_timer(row->test->ticker);
  ui.set_text(row->button, "Stop test");
}

std::shared_ptr<MicRow> mic_row(Ui& ui) {
  auto row = std::make_shared<MicRow>();
  row->bar = ui.progress_bar(0);
  ui.set_pref_width(row->bar, 150);
  row->button = ui.button(kTestMicrophone);
  ui.add_class(row->button, "ghost-button");
  widgets::on_action(ui, row->button, [row](Ui& u) { toggle_test(u, row); });
  // Leaving the window, as when the page is replaced, stops the test, so the microphone isn't held
  // open for a bar nobody sees.
  ui.on(row->button, dori_ui::event::kSceneChanged, [weak = std::weak_ptr<MicRow>(row)](Ui& u, NodeId button) {
    const std::shared_ptr<MicRow> live = weak.lock();
    if (live && live->test && !u.window_of(button)) stop_test(u, *live);
  });
  return row;
}

}  // namespace dori_launcher::screens::voice_settings
