// The Settings page's voice card, headless in the main window's shell: its
// rows, what each control stores in both voice files and hands to the live
// voice settings, and its look.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/core/log_file.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/voice/change.hpp"
#include "dori/launcher/screens/settings/mic_test.hpp"
#include "dori/launcher/screens/settings/voice_card.hpp"
#include "dori/launcher/screens/social/party/voice_card.hpp"
#include "dori/launcher/voice/voice.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/refuse_allowances.hpp"
#include "dori/system/log.hpp"
#include "dori/testsupport/console_capture.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/voice_relay.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/shell_fixture.hpp"
#include "voice/fake_audio.hpp"
#include "voice/relay_link.hpp"

namespace dori_launcher::testing {
namespace {

namespace fs = std::filesystem;
using dori_core::Json;
using dori_ui::node::NodeId;
namespace vs = screens::voice_settings;

// The process's voice state pointed at this test's data folder and device
// layer, put back as it was at the end.
struct VoiceWorld {
  // Declared first because the constructor builds `page` from it and both voice file paths lie in
  // its data folder. Members are destroyed in reverse order, so the shell outlives the rest of the
  // world.
  BuiltShell shell;
  dori::testsupport::TempDir logs;
  std::shared_ptr<voice::VoiceShared> state = voice::current();
  std::shared_ptr<voice::testing::FakeAudio> audio = std::make_shared<voice::testing::FakeAudio>();
  std::shared_ptr<voice::AudioBackend> saved_audio;
  NodeId page;

  // The voice state belongs to the process, not to the test, so its settings path, its record and
  // its audio layer are replaced here before a card is built. The record starts at its default
  // values, whatever an earlier test left in it.
  VoiceWorld() : page(shell.ui().vbox({}, 18)) {
    dori_system::log::set_log_path(logs.path() / "launcher.log");
    state->settings_path = launcher_file();
    state->config = {};
    // The exchange installs the fake and keeps the previous backend in one step, for the
    // destructor to put back.
    saved_audio = std::exchange(state->audio, audio);
    audio->inputs = std::vector<voice::AudioDevice>{{"Desk Mic", std::nullopt}, {"Headset Mic", std::nullopt}};
    audio->outputs = std::vector<voice::AudioDevice>{{"Speakers", std::nullopt}};
  }
  ~VoiceWorld() {
    // Has to come first: changes still queued are written while this test's data folder exists.
    // Later they would reach the next test or a folder that is gone.
    voice::file_writes().flush();
    state->audio = saved_audio;
    state->settings_path.clear();
    state->config = {};
    // The log is pointed away from the temporary folder before `logs` is destroyed, since the
    // members go after this body has run.
    dori_system::log::set_log_path({});
  }

  dori_ui::ui::Ui& ui() { return shell.ui(); }
  fs::path voice_file() { return shell.data_dir() / "config/voice.json"; }
  fs::path launcher_file() { return shell.data_dir() / "config/launcher-voice.json"; }
  // The file once the changes made are written.
  Json read(const fs::path& file) {
    // Saves are queued and written on another thread, so a read without this flush could find the
    // old text or no file.
    voice::file_writes().flush();
    return Json::parse(dori::testsupport::read_file(file));
  }
  void write(const fs::path& file, const std::string& text) { dori::testsupport::write_file(file, text); }

  // The card built from the files, its device lists in.
  NodeId card() {
    // The files are read at this call, so a test writes them before it asks for the card. Settling
    // then lets the device lists arrive, without which the combo boxes could not be checked or
    // selected by index.
    const NodeId built = vs::voice_card(ui(), page, vs::effective_config(shell.data_dir() / "config"));
    EXPECT_TRUE(shell.world.settle());
    return built;
  }
  // The control of the row titled `title`: its `at`th one.
  NodeId control(NodeId card, const std::string& title, std::size_t at = 0) {
    for (const NodeId row : ui().lookup_all(card, ".settings-row")) {
      // A row's first child holds its texts, the title before the hint, and its last child holds
      // the controls. For "Input volume" `at` 0 is the slider and 1 its value label; for
      // "Microphone test" 0 is the bar and 1 the button.
      const NodeId text = ui().children(row).front();
      if (ui().text(ui().children(text).front()) != title) continue;
      return ui().children(ui().children(row).back()).at(at);
    }
    // This marks the test as failed but does not end it, so the caller goes on with an empty node
    // id.
    ADD_FAILURE() << "no row " << title;
    return {};
  }
  std::vector<std::string> items(NodeId combo) {
    std::vector<std::string> out;
    for (const auto& item : ui().node(combo)->kind.get<dori_ui::node::ComboBoxData>()->items) out.push_back(*item);
    return out;
  }
  voice::VoiceConfig live() { return voice::config_snapshot(*state); }
};

TEST(VoiceSettings, TheRowsInOrderWithTheirHints) {
  VoiceWorld w;
  const NodeId card = w.card();
  EXPECT_EQ(w.ui().text(w.ui().children(card).front()), "Voice chat");
  EXPECT_TRUE(w.ui().has_class(card, "settings-card"));
  std::vector<std::pair<std::string, std::string>> rows;
  for (const NodeId row : w.ui().lookup_all(card, ".settings-row")) {
    const std::vector<NodeId> text = w.ui().children(w.ui().children(row).front());
    // A row without a hint is recorded with an empty one, so it shows up as a difference in the
    // comparison below instead of an access past the end.
    rows.emplace_back(w.ui().text(text.front()), text.size() > 1 ? w.ui().text(text[1]) : "");
  }
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Voice chat", "Join a party and you're in voice - in the launcher and in the game"},
      {"Input device", "Your microphone"},
      {"Output device", "Speakers or headphones"},
      {"Input volume", "How loud your microphone is (100% = unchanged)"},
      {"Output volume", "How loud everybody else is"},
      {"Talk mode",
       "Push to talk uses the key you set in the game's voice menu (V); in the launcher you always use voice activity"},
      {"Automatic sensitivity", "The gate follows the noise in your room"},
      {"Voice threshold", "Used when automatic sensitivity is off: louder than this opens the microphone"},
      {"Noise suppression", "Takes fans, hiss and hum out of your microphone (in the game)"},
      {"Echo cancellation", "Keeps your friends' voices from coming back through your microphone (in the game)"},
      {"Rumble filter", "A 90 Hz high-pass on your microphone: desk thumps, mains hum"},
      {"Loudness limiter", "Loud volume settings bend softly instead of crackling"},
      {"Microphone test", "Speak and watch the bar - nothing is sent to anyone"},
  };
  EXPECT_EQ(rows, expected);
  // No voice file was written here, so these are the defaults: unchanged volume, a gate at -45 dB
  // and voice activity.
  EXPECT_EQ(w.ui().text(w.control(card, "Input volume", 1)), "100%");
  EXPECT_EQ(w.ui().text(w.control(card, "Voice threshold", 1)), "-45 dB");
  EXPECT_EQ(*w.ui().combo_value(w.control(card, "Talk mode")), "Voice activity");
}

// Both formatters round to whole numbers with halves going away from zero, so 0.5 gives 1 dB and
// -45.5 gives -46 dB. The percentage is scaled before it is rounded: 0.555 becomes 55.5 and then
// 56%. NaN reads as 0, and values beyond a 32-bit integer, infinity included, stop at its limits.
TEST(VoiceSettings, Formatters) {
  const struct {
    double value;
    const char* db;
    const char* percent;
  } cases[] = {
      {1.0, "1 dB", "100%"},
      {0.555, "1 dB", "56%"},
      {-45.5, "-46 dB", "-4550%"},
      {0.5, "1 dB", "50%"},
      {-0.5, "-1 dB", "-50%"},
      {std::nan(""), "0 dB", "0%"},
      {1e12, "2147483647 dB", "2147483647%"},
      {-std::numeric_limits<double>::infinity(), "-2147483648 dB", "-2147483648%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vs::format_db(c.value), c.db) << c.value;
    EXPECT_EQ(vs::format_percent(c.value), c.percent) << c.value;
  }
}

// The card shows launcher-voice.json with voice.json laid over it; a
// control's change goes to voice.json by key, to the live record, and to
// launcher-voice.json from the live record, keys it does not know kept.
TEST(VoiceSettings, AChangeIsStoredInBothFilesAndLive) {
  VoiceWorld w;
  // The two files overlap in `inputDevice` alone, where voice.json must win: "USB Mic" is offered
  // and "Old Mic" is not. `limiter` is missing from voice.json, so the false from this file has to
  // show through.
  w.write(w.launcher_file(), R"({"inputDevice": "Old Mic", "limiter": false, "extra": [1, 2]})");
  w.write(w.voice_file(), R"({"inputDevice": "USB Mic", "threshold": "loud", "kept": 7})");
  const NodeId card = w.card();
  const NodeId microphone = w.control(card, "Input device");
  EXPECT_EQ(w.items(microphone), (std::vector<std::string>{"System default", "Desk Mic", "Headset Mic", "USB Mic"}))
      << "the saved microphone that is not plugged in stays offered";
  EXPECT_EQ(*w.ui().combo_value(microphone), "USB Mic");
  EXPECT_EQ(w.items(w.control(card, "Output device")), (std::vector<std::string>{"System default", "Speakers"}));
  EXPECT_FALSE(widgets::is_selected(w.ui(), w.control(card, "Loudness limiter"))) << "launcher-voice.json's value";
  EXPECT_EQ(w.ui().text(w.control(card, "Voice threshold", 1)), "-45 dB") << "a string threshold";

  // The live record was not filled from the files and has no device yet. Giving it one first makes
  // the check for an empty device below prove that the selection cleared it.
  w.state->config.input_device = "Desk Mic";
  w.ui().select(microphone, 0);
  // The system default has three forms: an empty string in voice.json, null in launcher-voice.json
  // and an empty optional in the live record. voice.json gets just the changed key, so the
  // unreadable threshold and the unknown key stay as they were.
  EXPECT_EQ(w.read(w.voice_file()), Json::parse(R"({"inputDevice": "", "threshold": "loud", "kept": 7})"));
  const Json launcher = w.read(w.launcher_file());
  EXPECT_TRUE(launcher["inputDevice"].is_null());
  EXPECT_EQ(launcher["extra"], Json::parse("[1, 2]")) << "a key the record does not have";
  // Eleven keys come from the live record and the twelfth is `extra`. The whole record is written
  // here, not just the key that changed.
  EXPECT_EQ(launcher.size(), 12u);
  EXPECT_FALSE(w.live().input_device) << "the system's microphone";

  // Index 2 counts the system default as 0, so it is the second plugged-in microphone, "Headset
  // Mic".
  w.ui().select(microphone, 2);
  EXPECT_EQ(w.read(w.voice_file())["inputDevice"], "Headset Mic");
  EXPECT_EQ(w.live().input_device, "Headset Mic");

  // The filter is on by default, so one activation turns it off.
  w.ui().activate(w.control(card, "Rumble filter"));
  EXPECT_EQ(w.read(w.voice_file())["highPass"], false);
  EXPECT_FALSE(w.live().high_pass);
  EXPECT_EQ(w.read(w.launcher_file())["highPass"], false);

  w.ui().select(w.control(card, "Talk mode"), 1);
  EXPECT_EQ(w.read(w.voice_file())["pushToTalk"], true);
  EXPECT_EQ(w.read(w.voice_file())["threshold"], "loud") << "kept until the slider moves";
}

TEST(VoiceSettings, LiveValuesAreClampedAndDefaulted) {
  VoiceWorld w;
  // The live value is held in range, the threshold between -80 and 0 and the volumes between 0 and
  // 2, while the file keeps what was given. The order of the rows matters: "x" follows a 5 that
  // left the live threshold at 0, so -45 shows that a wrong type brings back the default and does
  // not keep the previous value. The null output volume after -1 does the same, going from 0 to 1.
  const struct {
    const char* key;
    Json value;
    float voice::VoiceConfig::*field;
    float live;
  } numbers[] = {
      {"threshold", -90, &voice::VoiceConfig::threshold, -80},
      {"threshold", 5, &voice::VoiceConfig::threshold, 0},
      {"threshold", "x", &voice::VoiceConfig::threshold, -45},
      {"inputVolume", 3, &voice::VoiceConfig::input_volume, 2},
      {"outputVolume", -1, &voice::VoiceConfig::output_volume, 0},
      {"outputVolume", nullptr, &voice::VoiceConfig::output_volume, 1},
  };
  for (const auto& c : numbers) {
    // `save` takes no state: it works on the process's voice state, which `VoiceWorld` has pointed
    // at this test's files.
    vs::save(c.key, c.value);
    EXPECT_EQ(w.live().*(c.field), c.live) << c.key << " " << c.value.dump();
    EXPECT_EQ(w.read(w.voice_file())[c.key], c.value) << "stored as given";
  }
  // A value of the wrong type gives the default here too: not muted, enabled, and the system's
  // output device. The 0 for `enabled` is a number, so it does not count as false.
  vs::save("muted", "yes");
  EXPECT_FALSE(w.live().muted);
  vs::save("enabled", 0);
  EXPECT_TRUE(w.live().enabled);
  vs::save("outputDevice", 5);
  EXPECT_FALSE(w.live().output_device);
}

// A drag writes once, 250 ms after the last movement, with the value then.
TEST(VoiceSettings, ASliderSavesAfterItsPause) {
  VoiceWorld w;
  const NodeId card = w.card();
  const NodeId slider = w.control(card, "Input volume");
  const NodeId label = w.control(card, "Input volume", 1);
  w.ui().set_slider_value(slider, 1.5);
  EXPECT_EQ(w.ui().text(label), "150%");
  w.shell.world.pulses(8);
  // This second move starts the pause again. Twelve pulses after it nothing may be written,
  // although the first move is by then twenty pulses old. The label does not wait for the pause
  // and follows the slider at once.
  w.ui().set_slider_value(slider, 1.0);
  EXPECT_EQ(w.ui().text(label), "100%");
  w.shell.world.pulses(12);
  EXPECT_FALSE(fs::exists(w.voice_file())) << "less than 250 ms after the last change";
  EXPECT_TRUE(w.shell.world.pulse_until([&] { return fs::exists(w.voice_file()); }));
  // 1.0 is also the default volume, yet it is stored, and it is the sole key because no other
  // control was touched.
  EXPECT_EQ(w.read(w.voice_file()), Json::parse(R"({"inputVolume": 1.0})"));
  EXPECT_EQ(w.read(w.launcher_file())["inputVolume"], 1.0);
}

TEST(VoiceSettings, AFailedSaveIsLogged) {
  VoiceWorld w;
  // A directory with something in it stands where each file belongs, so a file can neither be
  // opened for writing there nor be renamed onto that path. Both saves have to fail, whichever way
  // they are written.
  fs::create_directories(w.voice_file() / "in-the-way");
  fs::create_directories(w.launcher_file() / "in-the-way");
  vs::save("limiter", false);
  EXPECT_FALSE(w.live().limiter) << "the live state still changes";
  // The order counts: the failed writes must have happened before their log lines exist, and those
  // lines must be in the log file before it is read.
  voice::file_writes().flush();
  dori_core::flush_log();  // lines still on their way are written
  const std::string log = dori::testsupport::read_or_empty(w.logs.path() / "launcher.log");
  EXPECT_NE(log.find("[voice] couldn't save voice.json"), std::string::npos) << log;
  EXPECT_NE(log.find("[voice] couldn't save the voice settings"), std::string::npos) << log;
}

// In voice: every change sends the voice state; only a changed device
// opens the devices again.
TEST(VoiceSettings, ALiveSessionHearsOfEachChange) {
  VoiceWorld w;
  dori::testsupport::FixtureServer server;
  dori::testsupport::VoiceRelay relay(server, 3000);
  const auto connection = voice::testing::join_relay(relay);
  ASSERT_TRUE(connection);
  const std::uint64_t before = w.state->generation.load();
  // The connection is not in the voice state yet, so this changes the record without a restart. It
  // also leaves "Headset Mic" as the live microphone, which the first device case below has to
  // differ from.
  vs::save("inputDevice", "Headset Mic");
  EXPECT_EQ(w.state->generation.load(), before) << "out of voice nothing restarts";
  {
    // The connection is shared with other threads, so it is put in place under its mutex.
    const std::lock_guard lock(w.state->connection_mutex);
    w.state->connection = connection;
  }
  const std::uint64_t generation = w.state->generation.load();
  // "Desk Mic" appears twice on purpose. The first replaces "Headset Mic" and raises the
  // generation by one, the second names the device already in use and must leave it alone.
  // "Speakers" replaces the system default, so the generation ends two above its start.
  const struct {
    const char* key;
    Json value;
    bool restarts;
  } cases[] = {
      {"pushToTalk", true, false},
      {"muted", true, false},
      {"inputDevice", "Desk Mic", true},
      {"inputDevice", "Desk Mic", false},
      {"outputDevice", "Speakers", true},
  };
  std::size_t sent = 0;
  std::uint64_t expected = generation;
  for (const auto& c : cases) {
    vs::save(c.key, c.value);
    if (c.restarts) ++expected;
    EXPECT_EQ(w.state->generation.load(), expected) << c.key << " " << c.value.dump();
    ++sent;
    // The generation is already up when `save` returns, but the message has to travel to the
    // relay, so its arrival is waited for. The count grows by at least one per case, the repeated
    // device included.
    EXPECT_TRUE(StartWorld::wait_for([&] { return relay.count(2) >= sent; })) << c.key;
  }
  voice::leave(w.state, false);
  // The audio thread closes its streams on its way out.
  EXPECT_TRUE(StartWorld::wait_for([&] {
    return !w.audio->open_stream(voice::Direction::Input) && !w.audio->open_stream(voice::Direction::Output);
  }));
}

// The party card's toggles and device choice go through the same steps.
TEST(VoiceSettings, ThePartyCardSavesThroughTheSameSteps) {
  VoiceWorld w;
  screens::social::party::set_voice_setting(w.state, screens::social::party::VoiceSetting::Muted, true);
  screens::social::party::set_device(w.state, screens::social::party::Device::Microphone, "Desk Mic");
  EXPECT_TRUE(w.live().muted);
  const Json launcher = w.read(w.launcher_file());
  EXPECT_EQ(launcher["muted"], true);
  EXPECT_EQ(launcher["inputDevice"], "Desk Mic");
}

// Quick changes on the UI thread: the thread neither reads nor writes a
// voice file for them (the guard fails the test at either), what the next
// card is built from shows the last one while the writes wait, and both
// files hold it once they are done.
TEST(VoiceSettings, QuickChangesAreWrittenBesideTheUiThreadTheLastOneKept) {
  VoiceWorld w;
  const NodeId card = w.card();
  const auto three_times = [](const std::function<void(bool)>& change) {
    // An odd number of changes ends on a value different from the start. The check box ignores
    // `on` and just toggles, going from true to false, true and false, which is why its last value
    // is false while the other two cases end on true.
    for (const bool on : {true, false, true}) change(on);
  };
  // The two flags say which file is checked for the key after the writes. A false one means that
  // the file is left unchecked, not that the key must be absent.
  const struct {
    const char* name;
    std::function<void()> changes;
    const char* key;
    Json last;
    bool voice_file;
    bool launcher_file;
  } cases[] = {
      {"a check box",
       [&] { three_times([&](bool) { w.ui().activate(w.control(card, "Rumble filter")); }); },
       "highPass", false, true, true},
      {"the talk mode",
       [&] { three_times([&](bool on) { w.ui().select(w.control(card, "Talk mode"), on ? 1 : 0); }); },
       "pushToTalk", true, true, false},
      {"the party card's toggle",
       [&] {
         three_times([&](bool on) {
           screens::social::party::set_voice_setting(w.state, screens::social::party::VoiceSetting::Muted, on);
         });
       },
       "muted", true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string voice_before = dori::testsupport::read_or_empty(w.voice_file());
    const std::string launcher_before = dori::testsupport::read_or_empty(w.launcher_file());
    // The writer held until the page is checked.
    std::promise<void> go;
    // This job occupies the writer until `go` is set, so the changes queue up behind it. The
    // future is shared because `std::function` needs a lambda that can be copied. Should the loop
    // be left early, destroying the promise also ends the wait, so the flush in the destructor of
    // `VoiceWorld` would not hang.
    voice::file_writes().queue({}, [](Json&) {}, [wait = go.get_future().share()] { wait.wait(); });
    {
      // The marking lasts for this block alone, because the checks after it read the voice files
      // on this same thread.
      const auto mark = dori::thread::mark_ui_thread();
      const dori::thread::RefuseAllowances every_file;
      c.changes();
    }
    // The files still hold the old value here, so the new one can come only from the changes
    // waiting to be written.
    EXPECT_EQ(vs::effective_config()[c.key], c.last) << "the next card shows the change";
    EXPECT_EQ(dori::testsupport::read_or_empty(w.voice_file()), voice_before) << "written on the writer";
    EXPECT_EQ(dori::testsupport::read_or_empty(w.launcher_file()), launcher_before);
    go.set_value();
    if (c.voice_file) {
      EXPECT_EQ(w.read(w.voice_file())[c.key], c.last);
    }
    if (c.launcher_file) {
      EXPECT_EQ(w.read(w.launcher_file())[c.key], c.last);
    }
    EXPECT_EQ(vs::effective_config()[c.key], c.last) << "and the files once written";
  }
  EXPECT_TRUE(w.live().muted);
  EXPECT_FALSE(w.live().high_pass);
}

// The bytes of the samples, as a device hands them over.
template <typename Sample>
std::vector<std::uint8_t> bytes_of(const std::vector<Sample>& samples) {
  // The copy keeps the machine's own byte order. `Sample` has to be a plain number type, as
  // `memcpy` runs no constructors.
  std::vector<std::uint8_t> out(samples.size() * sizeof(Sample));
  std::memcpy(out.data(), samples.data(), out.size());
  return out;
}

TEST(MicrophoneTest, LevelOfABuffer) {
  using voice::SampleFormat;
  // Power is the square of the amplitude, so the square root makes the mean power 1e-3, and 10 *
  // log10(1e-3) is -30 dB. The cases expect this halfway up the bar, with silence at 0 and full
  // scale at 1. Half the amplitude with a gain of 2 must land on the same point.
  const float quiet = static_cast<float>(std::sqrt(1e-3));  // -30 dBFS of power
  const struct {
    const char* name;
    SampleFormat format;
    std::vector<std::uint8_t> bytes;
    float gain;
    float level;
  } cases[] = {
      {"silence", SampleFormat::F32, bytes_of<float>({0, 0, 0, 0}), 1, 0},
      {"full-scale square", SampleFormat::F32, bytes_of<float>({1, -1, 1, -1}), 1, 1},
      {"-30 dBFS", SampleFormat::F32, bytes_of<float>({quiet, -quiet}), 1, 0.5},
      {"-30 dBFS doubled", SampleFormat::F32, bytes_of<float>({quiet / 2, -quiet / 2}), 2, 0.5},
      {"s16 full scale", SampleFormat::S16, bytes_of<std::int16_t>({-32768, -32768}), 1, 1},
      {"s32 full scale", SampleFormat::S32, bytes_of<std::int32_t>({std::numeric_limits<std::int32_t>::min()}), 1, 1},
      {"u16 full scale", SampleFormat::U16, bytes_of<std::uint16_t>({0, 0}), 1, 1},
      {"u16 silence", SampleFormat::U16, bytes_of<std::uint16_t>({32768, 32768}), 1, 0},
      {"too loud", SampleFormat::F32, bytes_of<float>({4, -4}), 1, 1},
  };
  for (const auto& c : cases) {
    // The level is fresh for each case, because it falls slowly and a loud case would otherwise
    // show in the next one.
    std::atomic<float> level{0};
    vs::test_level(c.format, c.bytes.data(), c.bytes.size(), c.gain, level);
    EXPECT_NEAR(level.load(), c.level, 1e-5) << c.name;
  }
  // From here one level is carried through the calls. Full scale sets it to 1, and two silent
  // buffers bring it to 0.85 and then 0.7225. Three bytes are less than one 4-byte float, and
  // `Other` cannot be decoded, so both leave the level as it is and do not even lower it.
  std::atomic<float> level{0};
  const std::vector<std::uint8_t> loud = bytes_of<float>({1, -1});
  const std::vector<std::uint8_t> silent = bytes_of<float>({0, 0});
  vs::test_level(SampleFormat::F32, loud.data(), loud.size(), 1, level);
  vs::test_level(SampleFormat::F32, silent.data(), silent.size(), 1, level);
  EXPECT_NEAR(level.load(), 0.85, 1e-6) << "falls back by 0.85 per buffer";
  vs::test_level(SampleFormat::F32, silent.data(), silent.size(), 1, level);
  EXPECT_NEAR(level.load(), 0.85 * 0.85, 1e-6);
  vs::test_level(SampleFormat::F32, loud.data(), 3, 1, level);
  EXPECT_NEAR(level.load(), 0.85 * 0.85, 1e-6) << "shorter than one sample";
  vs::test_level(SampleFormat::Other, loud.data(), loud.size(), 1, level);
  EXPECT_NEAR(level.load(), 0.85 * 0.85, 1e-6);
}

double progress(dori_ui::ui::Ui& ui, NodeId bar) { return ui.node(bar)->kind.get<dori_ui::node::ProgressData>()->progress; }

bool has_event(const voice::testing::FakeAudio& audio, const std::string& event) {
  // The list is fetched once, so that begin and end belong to the same vector even while another
  // thread adds events.
  const std::vector<std::string> events = audio.events();
  return std::find(events.begin(), events.end(), event) != events.end();
}

// The test opens the saved microphone by the device rule, shows its level,
// and closes it at the second click and when the page leaves the window.
TEST(MicrophoneTest, OpensShowsAndReleasesTheMicrophone) {
  VoiceWorld w;
  const voice::StreamConfig s16{48000, 2, voice::SampleFormat::S16};
  // The webcam is both the first device and the default, so opening "Desk Mic" can come only from
  // matching the saved name. That name differs in its prefix, case and spacing, and must still
  // match.
  w.audio->inputs = std::vector<voice::AudioDevice>{voice::testing::device("Webcam", s16),
                                                    voice::testing::device("Desk Mic", s16)};
  w.audio->default_input = voice::testing::device("Webcam", s16);
  w.write(w.voice_file(), R"({"inputDevice": "OpenAL Soft on  DESK mic ", "inputVolume": 1})");
  const NodeId card = w.card();
  // The page has to be in the window before the test starts, since its leaving the window is what
  // ends the test further down.
  w.shell.app->set_content(w.ui(), w.page);
  const NodeId bar = w.control(card, "Microphone test");
  const NodeId button = w.control(card, "Microphone test", 1);
  EXPECT_EQ(w.ui().text(button), "Test microphone");

  {
    // The voice files are read on the test's own thread: the guard fails
    // the test at a file read here, the small-record allowances refused.
    const auto mark = dori::thread::mark_ui_thread();
    const dori::thread::RefuseAllowances every_file;
    w.ui().fire_action(button);
  }
  EXPECT_EQ(w.ui().text(button), "Stop test");
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.audio->open_stream(voice::Direction::Input) != nullptr; }));
  const auto stream = w.audio->open_stream(voice::Direction::Input);
  EXPECT_EQ(stream->device.name, "Desk Mic") << "the saved device, read on that thread";
  EXPECT_EQ(stream->config, s16);
  std::vector<std::int16_t> loud = {-32768, -32768, -32768, -32768};
  // Stands in for the device delivering a buffer: four samples are two stereo frames of 8 bytes.
  // The input volume is 1, so full scale stays at level 1, and the pulses below let the bar pick
  // it up.
  stream->data(reinterpret_cast<std::uint8_t*>(loud.data()), loud.size() * sizeof(std::int16_t));
  w.shell.world.pulses(2);
  EXPECT_EQ(progress(w.ui(), bar), 1.0);

  w.ui().fire_action(button);
  EXPECT_EQ(w.ui().text(button), "Test microphone");
  EXPECT_EQ(progress(w.ui(), bar), 0.0);
  // The button and the bar change at the click, but the device is closed a little later by its own
  // thread, so that is waited for.
  EXPECT_TRUE(w.shell.world.pulse_until([&] { return has_event(*w.audio, "close in Desk Mic"); }));

  w.ui().fire_action(button);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.audio->open_stream(voice::Direction::Input) != nullptr; }));
  w.ui().detach(w.page);
  // The open stream is checked here instead of the close event, because the first run already left
  // that event in the list.
  EXPECT_TRUE(w.shell.world.pulse_until([&] { return !w.audio->open_stream(voice::Direction::Input); }))
      << "leaving the page releases the microphone";
  EXPECT_EQ(w.ui().text(button), "Test microphone");
}

TEST(MicrophoneTest, AnUnusableMicrophoneIsNoMicrophone) {
  VoiceWorld w;
  const voice::AudioDevice eight_bit = voice::testing::device("Cheap Mic", voice::StreamConfig{8000, 1, voice::SampleFormat::Other});
  // Two ways to end without a microphone: the default device has a format that cannot be used, or
  // there is no default device. The user sees the same text for both.
  const struct {
    const char* name;
    std::optional<voice::AudioDevice> default_input;
  } cases[] = {{"8-bit", eight_bit}, {"no device", std::nullopt}};
  const NodeId card = w.card();
  w.shell.app->set_content(w.ui(), w.page);
  const NodeId button = w.control(card, "Microphone test", 1);
  for (const auto& c : cases) {
    w.audio->inputs = std::vector<voice::AudioDevice>{eight_bit};
    w.audio->default_input = c.default_input;
    w.ui().fire_action(button);
    EXPECT_TRUE(w.shell.world.pulse_until([&] { return w.ui().text(button) == "No microphone found"; })) << c.name;
    EXPECT_EQ(progress(w.ui(), w.control(card, "Microphone test")), 0.0);
  }
  // An unusable device must be turned down before it is opened, so no stream may have been
  // created.
  EXPECT_TRUE(w.audio->streams().empty());
}

// A microphone that goes away mid-test is told on standard error and the
// test runs on until it is stopped.
TEST(MicrophoneTest, ALostMicrophoneIsToldAndTheTestGoesOn) {
  VoiceWorld w;
  w.audio->default_input = voice::testing::device("Desk Mic");
  const NodeId card = w.card();
  w.shell.app->set_content(w.ui(), w.page);
  const NodeId button = w.control(card, "Microphone test", 1);
  // The capture starts before the test does, so the line about the loss cannot be missed.
  dori::testsupport::capture_stderr();
  w.ui().fire_action(button);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return w.audio->open_stream(voice::Direction::Input) != nullptr; }));
  const auto stream = w.audio->open_stream(voice::Direction::Input);
  stream->lost = true;
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return stream->loss_seen.load(); }));
  // Further pulses after the loss was noticed give a test that wrongly stops itself the time to
  // show it on the button.
  w.shell.world.pulses(4);
  EXPECT_EQ(w.ui().text(button), "Stop test");
  w.ui().fire_action(button);
  // The thread closes the stream after its line: all of it is printed then.
  EXPECT_TRUE(w.shell.world.pulse_until([&] { return has_event(*w.audio, "close in Desk Mic"); }));
  dori_core::flush_log();  // the console copies are written
  // The whole output is compared, so the loss must be told once and nothing else may be printed.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[voice] microphone test: The requested device is no longer available. For example, it has been "
            "unplugged.\n");
}

// Whether this process holds the file open.
bool holds_open(const fs::path& file) {
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    // A descriptor can be closed while the folder is being listed. With an error code the failed
    // link read returns an empty path, which does not match, instead of throwing. The links name
    // full paths, so `file` has to be absolute.
    std::error_code error;
    if (fs::read_symlink(fd.path(), error) == file) return true;
  }
  return false;
}

// SDL's disk driver as the microphone: it reads a file in real time while
// its device is open and closes it when the device is closed. Leaving the
// page mid-test closes the device.
TEST(MicrophoneTest, LeavingThePageReleasesARealDevice) {
  VoiceWorld w;
  dori::testsupport::TempDir sound;
  const fs::path heard = sound / "microphone.raw";
  {
    // 30 s of a full-scale square wave, 48 kHz mono float: what SDL opens
    // for a default microphone that reports no format.
    std::vector<float> square(48000 * 30);
    // The sign flips after 24 samples, so a period is 48 samples, or 1 kHz at 48 kHz. The 30 s
    // keep the file from running out while the test is still waiting.
    for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i / 24) % 2 == 0 ? 1.0F : -1.0F;
    std::string bytes(square.size() * sizeof(float), '\0');
    std::memcpy(bytes.data(), square.data(), bytes.size());
    dori::testsupport::write_file(heard, bytes);
  }
  const dori::testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  // Unset, so that a delay from the surrounding environment does not change the pace at which the
  // file is read.
  const dori::testsupport::ScopedEnv delay("SDL_DISKAUDIODELAY", std::nullopt);
  const dori::testsupport::ScopedEnv in("SDL_DISKAUDIOFILEIN", heard.string());
  const dori::testsupport::ScopedEnv out("SDL_DISKAUDIOFILE", (sound / "speakers.raw").string());
  // Replaces the fake, after the variables that choose SDL's driver and files are set. The
  // destructor of `VoiceWorld` still puts the saved backend back.
  w.state->audio = voice::sdl_audio();
  const NodeId card = w.card();
  w.shell.app->set_content(w.ui(), w.page);
  const NodeId bar = w.control(card, "Microphone test");
  const NodeId button = w.control(card, "Microphone test", 1);

  w.ui().fire_action(button);
  ASSERT_TRUE(w.shell.world.pulse_until([&] { return progress(w.ui(), bar) > 0.99; })) << "the file is heard";
  EXPECT_TRUE(holds_open(heard));
  EXPECT_EQ(w.ui().text(button), "Stop test");

  w.ui().detach(w.page);
  // The page shows the stopped state as soon as it is detached; closing the file is left to
  // another thread and waited for below.
  EXPECT_EQ(w.ui().text(button), "Test microphone");
  EXPECT_EQ(progress(w.ui(), bar), 0.0);
  EXPECT_TRUE(w.shell.world.pulse_until([&] { return !holds_open(heard); })) << "the device is closed";
}

TEST(VoiceSettings, TheCardsLook) {
  VoiceWorld w;
  // Two values away from their defaults, so the look includes a rounded volume, 56%, and a check
  // box that is off.
  w.write(w.voice_file(), R"({"inputVolume": 0.555, "limiter": false})");
  const NodeId card = w.card();
  // Scrolled as on the Settings page, the card at a column's width.
  w.ui().set_max_width(card, 640);
  const NodeId scroll = w.ui().scroll_pane(w.page);
  w.ui().set_fit_to_width(scroll);
  w.ui().set_hbar_policy(scroll);
  const NodeId page = w.ui().vbox({scroll}, 0);
  w.ui().add_class(page, "page");
  w.ui().add_class(page, "settings-page");
  w.shell.app->set_content(w.ui(), page);
  // Motion has to be over before the description and the picture are taken, or they would catch a
  // state in between.
  ASSERT_TRUE(w.shell.settle_motion());
  expect_description(describe_subtree(w.ui(), card), "voice_card");
  // The clock is fixed before painting so that anything drawn by time comes out the same in each
  // run.
  w.ui().set_fixed_clock(0);
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(w.ui(), w.shell.handles.window)->snapshot(), "voice_card_x1"));
}

}  // namespace
}  // namespace dori_launcher::testing
