// Choosing and opening the voice devices through a device layer the test
// sets up, and through SDL with drivers that open no real device.

#include "dori/launcher/voice/audio.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "dori/core/log_file.hpp"
#include "dori/launcher/voice/voice.hpp"
#include "dori/testsupport/console_capture.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/wait.hpp"
#include "ui_sounds/output.hpp"
#include "voice/fake_audio.hpp"

namespace dori_launcher::voice {
namespace {

using namespace std::chrono_literals;
using dori::testsupport::eventually;
using testing::device;
using testing::FakeAudio;

TEST(FindDevice, TakesTheFirstSavedNameAmongTheListed) {
  const std::vector<AudioDevice> listed = {device("Built-in Microphone"), device("USB Headset Mic"),
                                           device("USB Headset Mic 2"), AudioDevice{std::nullopt, std::nullopt}};
  struct Case {
    std::optional<std::string> wanted;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"OpenAL Soft on usb headset mic", "USB Headset Mic"},
      {"  built-in MICROPHONE ", "Built-in Microphone"},
      {"Headset", "USB Headset Mic"},
      {"Microphone (Built-in Microphone)", "Built-in Microphone"},
      {"Unplugged Mic", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto found = find_device(listed, c.wanted);
    EXPECT_EQ(found ? found->name : std::nullopt, c.found) << c.wanted.value_or("(none)");
  }
  EXPECT_FALSE(find_device(std::nullopt, "Headset"));
}

// An audio thread of its own generation over a fake device layer.
class AudioThread : public ::testing::Test {
 protected:
  AudioThread() { shared_->audio = audio_; }
  ~AudioThread() override { finish(); }

  void start() {
    const std::uint64_t generation = ++shared_->generation;
    threads_.emplace_back([shared = shared_, generation] { audio_thread(shared, generation); });
  }
  // Ends the generation and waits for its thread.
  void finish() {
    ++shared_->generation;
    for (auto& t : threads_) t.join();
    threads_.clear();
  }
  bool opened(std::size_t count) {
    return eventually([&] { return audio_->streams().size() >= count; }, 10s);
  }

  std::shared_ptr<FakeAudio> audio_ = std::make_shared<FakeAudio>();
  std::shared_ptr<VoiceShared> shared_ = std::make_shared<VoiceShared>();
  std::vector<std::thread> threads_;
};

TEST_F(AudioThread, OpensTheSavedDevicesOrTheDefaultsAtTheirOwnConfiguration) {
  const StreamConfig headset{44100, 2, SampleFormat::S16};
  audio_->inputs = std::vector{device("Built-in Mic"), device("Headset Mic", headset)};
  audio_->outputs = std::vector{device("Speakers"), device("Headset", StreamConfig{48000, 2, SampleFormat::U16})};
  audio_->default_input = device("Built-in Mic");
  audio_->default_output = device("Speakers");
  shared_->config.input_device = "Unplugged Mic";  // gone: the default
  shared_->config.output_device = "headset";
  start();
  ASSERT_TRUE(opened(2));
  const auto streams = audio_->streams();
  EXPECT_EQ(streams[0]->device.name, "Built-in Mic");
  EXPECT_EQ(streams[0]->config, StreamConfig{});
  EXPECT_EQ(streams[1]->device.name, "Headset");
  EXPECT_EQ(streams[1]->config, (StreamConfig{48000, 2, SampleFormat::U16}));
  EXPECT_FALSE(shared_->no_microphone);
  finish();
  EXPECT_FALSE(streams[0]->open);
  EXPECT_FALSE(streams[1]->open);

  shared_->config.input_device = "headset mic";
  start();
  ASSERT_TRUE(opened(4));
  EXPECT_EQ(audio_->streams()[2]->config, headset);
}

TEST_F(AudioThread, ADeviceWithoutAConfigurationOpensAt48000MonoFloat) {
  audio_->default_input = AudioDevice{};
  audio_->default_output = AudioDevice{};
  start();
  ASSERT_TRUE(opened(2));
  for (const auto& stream : audio_->streams()) {
    EXPECT_FALSE(stream->device.name);
    EXPECT_EQ(stream->config, (StreamConfig{48000, 1, SampleFormat::F32}));
  }
}

TEST_F(AudioThread, NoMicrophoneAndNoSpeakersAreToldApart) {
  struct Case {
    const char* name;
    std::optional<AudioDevice> input;
    std::optional<AudioDevice> output;
    bool no_microphone;
    std::size_t streams;
    const char* printed;
  };
  const Case cases[] = {
      {"no devices at all", std::nullopt, std::nullopt, true, 0, "[voice] no output device\n"},
      {"odd formats", device("Mic", StreamConfig{48000, 1, SampleFormat::Other}),
       device("Out", StreamConfig{48000, 2, SampleFormat::Other}), true, 0, "[voice] no output device\n"},
      {"speakers only", std::nullopt, device("Out"), true, 1, ""},
      {"microphone only", device("Mic"), std::nullopt, false, 1, "[voice] no output device\n"},
  };
  for (const Case& c : cases) {
    audio_ = std::make_shared<FakeAudio>();
    audio_->default_input = c.input;
    audio_->default_output = c.output;
    shared_->audio = audio_;
    shared_->no_microphone = !c.no_microphone;
    dori::testsupport::capture_stderr();
    start();
    ASSERT_TRUE(eventually([&] { return shared_->no_microphone == c.no_microphone; })) << c.name;
    finish();
    dori_core::flush_log();  // the console copies are written
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.printed) << c.name;
    EXPECT_EQ(audio_->streams().size(), c.streams) << c.name;
  }
  // Once per start of the thread.
  audio_ = std::make_shared<FakeAudio>();
  shared_->audio = audio_;
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 2; ++i) {
    shared_->no_microphone = false;
    start();
    ASSERT_TRUE(eventually([&] { return shared_->no_microphone.load(); }));
    finish();
  }
  dori_core::flush_log();  // the console copies are written
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[voice] no output device\n[voice] no output device\n");
}

TEST_F(AudioThread, AnUnpluggedDeviceIsReportedOnceAndStaysStopped) {
  audio_->default_input = device("Mic");
  audio_->default_output = device("Out");
  dori::testsupport::capture_stderr();
  start();
  ASSERT_TRUE(opened(2));
  const auto streams = audio_->streams();
  const int asked = streams[1]->asked;
  streams[0]->lost = true;
  // Three polls after the microphone went (each asks the speakers too).
  ASSERT_TRUE(eventually([&] { return streams[0]->loss_seen && streams[1]->asked >= asked + 3; }));
  streams[1]->lost = true;
  ASSERT_TRUE(eventually([&] { return streams[1]->loss_seen.load(); }));
  finish();
  dori_core::flush_log();  // the console copies are written
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[voice] microphone: The requested device is no longer available. For example, it has been unplugged.\n"
            "[voice] speakers: The requested device is no longer available. For example, it has been unplugged.\n");
  EXPECT_EQ(audio_->streams().size(), 2u) << "nothing reopened";
}

TEST_F(AudioThread, TheNextGenerationOpensOnlyOnceThePreviousStreamsAreClosed) {
  audio_->default_input = device("Mic");
  audio_->default_output = device("Out");
  start();
  ASSERT_TRUE(opened(2));
  start();  // a new generation at once, while the first still holds the devices
  ASSERT_TRUE(opened(4));
  EXPECT_EQ(audio_->events(),
            (std::vector<std::string>{"open in Mic", "open out Out", "close out Out", "close in Mic", "open in Mic",
                                      "open out Out"}));
}

TEST_F(AudioThread, TheStreamsFeedTheCaptureQueueAndPlayTheMembers) {
  audio_->default_input = device("Mic", StreamConfig{48000, 2, SampleFormat::S16});
  audio_->default_output = device("Out", StreamConfig{48000, 1, SampleFormat::F32});
  start();
  ASSERT_TRUE(opened(2));
  const auto input = audio_->open_stream(Direction::Input);
  const auto output = audio_->open_stream(Direction::Output);
  std::vector<std::int16_t> stereo = {16384, 16384, -16384, -16384};
  input->data(reinterpret_cast<std::uint8_t*>(stereo.data()), stereo.size() * sizeof(std::int16_t));
  {
    const std::lock_guard lock(shared_->capture_mutex);
    EXPECT_EQ(std::vector<float>(shared_->capture.begin(), shared_->capture.end()), (std::vector<float>{0, 0.5F}));
  }
  {
    const std::lock_guard lock(shared_->members.mutex);
    auto& member = shared_->members.members["m"];
    member.queue.assign(10, 0.5F);
    member.playing = true;
  }
  std::vector<float> speakers(4, 9.0F);
  output->data(reinterpret_cast<std::uint8_t*>(speakers.data()), speakers.size() * sizeof(float));
  EXPECT_EQ(speakers, (std::vector<float>{0, 0, 0.5F, 0.5F}));
}

TEST(SdlAudio, WithoutADriverThereIsNoDeviceAndNoStream) {
  dori::testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "none");
  const auto audio = sdl_audio();
  EXPECT_FALSE(audio->devices(Direction::Output));
  EXPECT_FALSE(audio->default_device(Direction::Input));
  EXPECT_FALSE(audio->open(Direction::Output, AudioDevice{}, StreamConfig{}, [](std::uint8_t*, std::size_t) {}));

  auto shared = std::make_shared<VoiceShared>();
  shared->audio = audio;
  shared->generation = 1;
  dori::testsupport::capture_stderr();
  std::thread thread([shared] { audio_thread(shared, 1); });
  ASSERT_TRUE(eventually([&] { return shared->no_microphone.load(); }));
  shared->generation = 2;
  thread.join();
  dori_core::flush_log();  // the console copies are written
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[voice] no output device\n");
}

// The dummy driver's default speakers at 48 kHz in stereo, playing silence
// and counting the bytes pulled; no stream when they do not open.
struct DummySpeakers {
  dori::testsupport::ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
  std::shared_ptr<AudioBackend> audio = sdl_audio();
  std::atomic<std::size_t> pulled{0};
  std::unique_ptr<AudioStream> stream = [this]() -> std::unique_ptr<AudioStream> {
    const auto speakers = audio->default_device(Direction::Output);
    if (!speakers) return nullptr;
    return audio->open(Direction::Output, *speakers, StreamConfig{48000, 2, SampleFormat::S16},
                       [this](std::uint8_t* data, std::size_t bytes) {
                         std::fill(data, data + bytes, std::uint8_t{0});
                         pulled += bytes;
                       });
  }();
};

TEST(SdlAudio, TheDummyDriverPullsTheSpeakersAtTheirRate) {
  DummySpeakers speakers;
  ASSERT_TRUE(speakers.stream);
  EXPECT_TRUE(eventually([&] { return speakers.pulled.load() >= 48000u; }, 10s));
  EXPECT_FALSE(speakers.stream->lost());
}

// Opens and drops the interface sounds' output `times` times, 1 ms apart,
// on a thread of its own (SDL's audio starts and stops there too); `done`
// is set after the last. How many opened.
std::future<int> sounds_open_and_close(int times, std::atomic<bool>& done) {
  return std::async(std::launch::async, [times, &done] {
    int opened = 0;
    for (int i = 0; i < times; ++i) {
      if (dori_ui::ui_sounds::Output::open_default()) ++opened;
      std::this_thread::sleep_for(1ms);
    }
    dori_ui::ui_sounds::Output::release_thread_state();
    done = true;
    return opened;
  });
}

// Runs `body` with 0 to n - 1 on n threads at once, each freeing SDL's
// state of its thread at its end, and waits for them.
void on_threads(AudioBackend& audio, int n, const std::function<void(int)>& body) {
  std::vector<std::thread> threads;
  for (int t = 0; t < n; ++t) {
    threads.emplace_back([&audio, &body, t] {
      body(t);
      audio.release_thread();
    });
  }
  for (std::thread& thread : threads) thread.join();
}

// The party page lists microphones and speakers on two workers while the
// audio thread may open its streams and the interface sounds open their
// output: SDL's audio start and stop must not run at once.
TEST(SdlAudio, DeviceListsFromManyThreadsAtOnce) {
  dori::testsupport::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  const auto audio = sdl_audio();
  std::atomic<int> listed{0};
  std::atomic<bool> done{false};
  auto sounds = sounds_open_and_close(40, done);
  on_threads(*audio, 8, [&](int t) {
    for (int i = 0; i < 40; ++i) {
      const Direction direction = (t + i) % 2 == 0 ? Direction::Input : Direction::Output;
      if (audio->devices(direction)) ++listed;
      (void)audio->default_device(direction);
    }
  });
  EXPECT_EQ(sounds.get(), 40);
  EXPECT_EQ(listed.load(), 8 * 40);
}

// Three device lists, the interface sounds opening and dropping their
// output every millisecond and a voice speaker stream playing, all at once.
TEST(SdlAudio, InterfaceSoundsBesideTheVoice) {
  DummySpeakers speakers;
  ASSERT_TRUE(speakers.stream);
  AudioBackend* const audio = speakers.audio.get();
  std::atomic<int> listed{0};
  std::atomic<int> failed{0};
  std::atomic<bool> done{false};
  auto sounds = sounds_open_and_close(200, done);
  // At least 200 lists on each thread, and on for as long as the sounds open.
  on_threads(*audio, 3, [&](int t) {
    for (int i = 0; i < 200 || !done; ++i) {
      ++(audio->devices(t % 2 == 0 ? Direction::Output : Direction::Input) ? listed : failed);
    }
  });
  // The dummy driver opens one output at a time: beside the speakers the
  // sounds' output does not open, yet starts and stops SDL's audio each time.
  EXPECT_EQ(sounds.get(), 0);
  EXPECT_GE(listed.load(), 3 * 200);
  EXPECT_EQ(failed.load(), 0);
  // The speakers play on.
  const std::size_t before = speakers.pulled.load();
  EXPECT_TRUE(eventually([&] { return speakers.pulled.load() > before; }, 10s));
  EXPECT_FALSE(speakers.stream->lost());
}

}  // namespace
}  // namespace dori_launcher::voice
