#pragma once
// The voice card's microphone test: the chosen microphone opened on a
// thread of its own while the bar follows its loudness; nothing is encoded
// or sent. UI thread unless said otherwise.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dori/launcher/voice/audio.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::voice_settings {

// The cells the UI, the test thread and the audio callback share, each
// written and read whole without a lock.
struct MicCells {
  std::atomic<float> level{0};             // 0..1, written by the audio callback
  std::atomic<bool> no_microphone{false};  // written by the test thread
  std::atomic<bool> stop{false};           // written by the UI
};

// A running test.
struct MicTest {
  std::shared_ptr<MicCells> cells;
  std::size_t ticker = 0;  // the frame timer that shows the level
};

// The row's controls and its test, empty while none runs.
struct MicRow {
  dori_ui::node::NodeId bar;
  dori_ui::node::NodeId button;
  std::optional<MicTest> test;
};

// The bar and the button ("Test microphone") of the row; the button toggles
// the test, and a test stops once the button is in no window.
std::shared_ptr<MicRow> mic_row(dori_ui::ui::Ui& ui);

// The button's action: stops a running test, else starts one with the
// effective microphone and input volume of the voice files.
void toggle_test(dori_ui::ui::Ui& ui, const std::shared_ptr<MicRow>& row);
// Ends a running test and shows the bar at 0 and "Test microphone".
void stop_test(dori_ui::ui::Ui& ui, MicRow& row);

// The body of "dori-voice-test": opens the wanted microphone (by the saved
// device rule) or the default one in its reported configuration, feeds the
// level until the stop cell is set, then closes it. No device, a format
// other than F32, S32, S16 and U16, or a failed open sets the no-microphone
// cell. Blocks.
void mic_test_thread(const std::shared_ptr<voice::AudioBackend>& audio, const std::optional<std::string>& wanted,
                     float gain, const std::shared_ptr<MicCells>& cells);

// The level of one buffer of interleaved samples in `format`, times `gain`:
// 0 at -60 dB of power and below, 1 at 0 dB. It rises into `level` at once
// and falls by 0.85 old + 0.15 new per buffer. A buffer shorter than one
// sample changes nothing. Allocates nothing: the audio callback's.
void test_level(voice::SampleFormat format, const std::uint8_t* data, std::size_t bytes, float gain,
                std::atomic<float>& level);

}  // namespace dori_launcher::screens::voice_settings
