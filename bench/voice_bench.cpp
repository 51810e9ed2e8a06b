// Party voice chat with two launchers' stacks in one process, talking
// through the loopback relay in real time: the mouth-to-ear latency of a
// click (into A's microphone callback until B's speaker callback plays it)
// against a datagram's round trip through the relay; the processor time of
// A's send thread and of B's receive thread per second of speech against
// bare Opus encoding and decoding of that second (the encoder at the
// settings the launcher sets and nothing else); the send path over that
// second on one thread against the launcher's encoder encoding the frames
// the path gives it, with its allocations per frame; every voice thread of a launcher in voice while nobody
// speaks, with the launcher's 1 s receive time-out, per second against a
// bare thread woken as often as the two audio devices wake theirs; the idle
// control loop's processor time over 60 s against a bare loop of the same
// sleeps.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <opus.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <numbers>
#include <set>

#include "allocations.hpp"
#include "dori/launcher/voice/capture.hpp"
#include "dori/net/voice/connection.hpp"
#include "dori/net/voice/crypto.hpp"
#include "dori/testsupport/service_world.hpp"
#include "dori/testsupport/thread_time.hpp"
#include "dori/testsupport/voice_relay.hpp"
#include "ratio_reporter.hpp"
#include "thread_cpu.hpp"
#include "voice/paced_audio.hpp"
#include "voice/voice_stack.hpp"

namespace {

using namespace std::chrono_literals;
using dori_launcher::voice::testing::PacedAudio;
using dori_launcher::voice::testing::VoiceStack;
using Clock = std::chrono::steady_clock;

using dori_bench::cpu_of;
using dori_bench::thread_times;
using dori_bench::threads_named;

template <class Condition>
bool wait_for(Condition condition, std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// The processor time of `work` on a thread of its own.
template <class Work>
std::chrono::nanoseconds processor_time_on_a_thread(Work work) {
  std::chrono::nanoseconds ns{};
  std::thread([&] { ns = dori::testsupport::thread_time_of(work); }).join();
  return ns;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size()))) - 1;
  return values[std::min(at, values.size() - 1)];
}

// Two stacks in a party of two; B joins first, so the threads that appear
// after A's join are A's.
// With `receive_timeout`, both stacks wait that long on their sockets (the
// launcher's own 1 s instead of the test stacks' 20 ms); A's speakers play
// into nothing.
struct TwoStacks {
  TwoStacks(PacedAudio::Source a_source, PacedAudio::Sink b_sink,
            std::optional<std::chrono::milliseconds> receive_timeout = std::nullopt)
      : a(world.data_dir(), "token-a",
          std::make_shared<PacedAudio>(std::move(a_source), [](std::span<const float>, Clock::time_point) {})),
        b(world.data_dir(), "token-b", std::make_shared<PacedAudio>(nullptr, std::move(b_sink))) {
    if (receive_timeout) a.voice->receive_timeout = b.voice->receive_timeout = *receive_timeout;
    b.start();
    wait_for([&] { return b.status().starts_with("In voice"); }, 20s);
    b_net = threads_named("dori-voice-net");
    b_speakers = threads_named("paced-speakers");
    std::set<int> before;
    for (const auto& [tid, entry] : thread_times()) before.insert(tid);
    const auto before_send = threads_named("dori-voice-send");
    a.start();
    wait_for([&] { return a.status().starts_with("In voice · 1 other"); }, 20s);
    wait_for([&] { return threads_named("dori-voice-send").size() > before_send.size(); }, 20s);
    for (int tid : threads_named("dori-voice-send"))
      if (before_send.count(tid) == 0) a_send.insert(tid);
    for (const auto& [tid, entry] : thread_times()) {
      const bool voice = entry.first.starts_with("dori-voice") || entry.first.starts_with("paced-");
      if (voice && before.count(tid) == 0) a_voice[entry.first].insert(tid);
    }
  }
  ~TwoStacks() {
    a.stop();
    b.stop();
  }

  dori::testsupport::ServiceWorld world;
  dori::testsupport::VoiceRelay relay{world.server()};
  VoiceStack a;
  VoiceStack b;
  std::set<int> a_send;
  std::map<std::string, std::set<int>> a_voice;  // A's voice threads by name
  std::set<int> b_net;
  std::set<int> b_speakers;
};

void BM_VoiceMouthToEar(benchmark::State& state) {
  constexpr int kClicks = 30;
  constexpr auto kGap = 400ms;
  std::mutex mutex;
  std::vector<Clock::time_point> spoken;  // when each click's buffer was due at A
  std::vector<Clock::time_point> heard;   // when B's speakers got its first loud sample
  std::atomic<int> to_speak{0};
  bool loud_now = false;
  for (auto _ : state) {
    TwoStacks stacks(
        [&](std::span<float> buffer, Clock::time_point due) {
          std::fill(buffer.begin(), buffer.end(), 0.0F);
          const int left = to_speak.load();
          if (left > 0) {
            // 20 ms of a loud 1 kHz burst over two buffers.
            for (std::size_t i = 0; i < buffer.size(); ++i) {
              buffer[i] = 0.6F * static_cast<float>(std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(i) / 48000));
            }
            if (left == 2) {
              const std::lock_guard lock(mutex);
              spoken.push_back(due);
            }
            to_speak = left - 1;
          }
        },
        [&](std::span<const float> buffer, Clock::time_point due) {
          const bool loud = std::any_of(buffer.begin(), buffer.end(), [](float x) { return std::fabs(x) > 0.05F; });
          const std::lock_guard lock(mutex);
          if (loud && !loud_now && heard.size() < spoken.size()) {
            // The buffer's due time, moved to its first loud sample.
            const auto first = std::find_if(buffer.begin(), buffer.end(), [](float x) { return std::fabs(x) > 0.05F; });
            heard.push_back(due + std::chrono::nanoseconds((first - buffer.begin()) * 1'000'000'000LL / 48000));
          }
          loud_now = loud;
        });
    std::this_thread::sleep_for(1s);  // the gate's window settles on the silence
    for (int i = 0; i < kClicks; ++i) {
      to_speak = 2;
      std::this_thread::sleep_for(kGap);
    }
    std::this_thread::sleep_for(500ms);
    std::vector<double> ms;
    {
      const std::lock_guard lock(mutex);
      for (std::size_t i = 0; i < std::min(spoken.size(), heard.size()); ++i) {
        ms.push_back(std::chrono::duration<double, std::milli>(heard[i] - spoken[i]).count());
      }
    }
    const double median = percentile(ms, 0.5);
    state.SetIterationTime(median / 1000.0);
    state.counters["median_ms"] = median;
    state.counters["p95_ms"] = percentile(ms, 0.95);
    state.counters["clicks_heard"] = static_cast<double>(ms.size());
  }
}
BENCHMARK(BM_VoiceMouthToEar)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A state packet's way to the relay and its timing reply's way back.
void BM_RelayRoundTrip(benchmark::State& state) {
  dori::testsupport::ServiceWorld world;
  dori::testsupport::VoiceRelay relay(world.server());
  VoiceStack stack(world.data_dir(), "token-a", nullptr);
  stack.start();
  wait_for([&] { return stack.status().starts_with("In voice"); }, 20s);
  std::shared_ptr<dori_net::voice::connection::VoiceConnection> connection;
  {
    const std::lock_guard lock(stack.voice->connection_mutex);
    connection = stack.voice->connection;
  }
  std::vector<double> ms;
  for (auto _ : state) {
    for (int i = 0; i < 200; ++i) {
      const std::int64_t heard = connection->cells.last_heard_ms->load();
      const auto sent = Clock::now();
      dori_net::voice::crypto::send_state(*connection, 0);
      while (connection->cells.last_heard_ms->load() == heard && Clock::now() - sent < 1s) std::this_thread::yield();
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
      std::this_thread::sleep_for(2ms);
    }
    state.SetIterationTime(percentile(ms, 0.5) / 1000.0);
  }
  state.counters["median_ms"] = percentile(ms, 0.5);
  stack.stop();
}
BENCHMARK(BM_RelayRoundTrip)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Ten seconds of continuous speech from A; processor time per second.
struct SpeechRun {
  double send_ns_per_s = -1;
  double net_ns_per_s = -1;
  double speakers_ns_per_s = -1;
};

const SpeechRun& speech_run() {
  static const SpeechRun run = [] {
    SpeechRun out;
    long t = 0;
    TwoStacks stacks(
        [&t](std::span<float> buffer, Clock::time_point) {
          for (float& x : buffer) {
            x = 0.3F * static_cast<float>(std::sin(2 * std::numbers::pi * 220 * static_cast<double>(t) / 48000) +
                                          0.3 * std::sin(2 * std::numbers::pi * 1250 * static_cast<double>(t) / 48000));
            ++t;
          }
        },
        [](std::span<const float>, Clock::time_point) {});
    std::this_thread::sleep_for(1s);
    const auto send0 = cpu_of(stacks.a_send);
    const auto net0 = cpu_of(stacks.b_net);
    const auto speakers0 = cpu_of(stacks.b_speakers);
    const auto wall0 = Clock::now();
    std::this_thread::sleep_for(10s);
    const double seconds = std::chrono::duration<double>(Clock::now() - wall0).count();
    out.send_ns_per_s = static_cast<double>(cpu_of(stacks.a_send) - send0) / seconds;
    out.net_ns_per_s = static_cast<double>(cpu_of(stacks.b_net) - net0) / seconds;
    out.speakers_ns_per_s = static_cast<double>(cpu_of(stacks.b_speakers) - speakers0) / seconds;
    return out;
  }();
  return run;
}

void BM_VoiceSendThreadPerSecond(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(speech_run().send_ns_per_s / 1e9);
  state.counters["core_pct"] = speech_run().send_ns_per_s / 1e7;
}
BENCHMARK(BM_VoiceSendThreadPerSecond)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_VoiceReceivedStreamPerSecond(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(speech_run().net_ns_per_s / 1e9);
  state.counters["core_pct"] = speech_run().net_ns_per_s / 1e7;
  state.counters["speaker_callback_core_pct"] = speech_run().speakers_ns_per_s / 1e7;
}
BENCHMARK(BM_VoiceReceivedStreamPerSecond)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same second of speech with bare libopus on this thread.
// One second of the signal in 50 frames; with `due`, each frame waits for
// its 20 ms turn first.
std::vector<std::vector<std::uint8_t>> encode_second(OpusEncoder* encoder, Clock::time_point* due = nullptr) {
  std::vector<std::vector<std::uint8_t>> packets;
  std::array<opus_int16, 960> pcm{};
  long t = 0;
  for (int f = 0; f < 50; ++f) {
    if (due) std::this_thread::sleep_until(*due += 20ms);
    for (auto& s : pcm) {
      s = static_cast<opus_int16>(9830 * (std::sin(2 * std::numbers::pi * 220 * static_cast<double>(t) / 48000) +
                                          0.3 * std::sin(2 * std::numbers::pi * 1250 * static_cast<double>(t) / 48000)));
      ++t;
    }
    std::vector<std::uint8_t> out(1000);
    out.resize(static_cast<std::size_t>(std::max(0, opus_encode(encoder, pcm.data(), 960, out.data(), 1000))));
    packets.push_back(std::move(out));
  }
  return packets;
}

OpusEncoder* voice_encoder() {
  OpusEncoder* encoder = opus_encoder_create(48000, 1, OPUS_APPLICATION_VOIP, nullptr);
  opus_encoder_ctl(encoder, OPUS_SET_BITRATE(32000));
  opus_encoder_ctl(encoder, OPUS_SET_INBAND_FEC(1));
  opus_encoder_ctl(encoder, OPUS_SET_PACKET_LOSS_PERC(8));
  return encoder;
}

void BM_OpusEncodeOneSecond(benchmark::State& state) {
  OpusEncoder* encoder = voice_encoder();
  for (auto _ : state) benchmark::DoNotOptimize(encode_second(encoder));
  opus_encoder_destroy(encoder);
}
BENCHMARK(BM_OpusEncodeOneSecond)->Unit(benchmark::kMillisecond);

// Bare encoding paced as the live send thread is: one 20 ms frame every
// 20 ms on its own thread for ten seconds, so the encoder runs with the
// caches a sleeping thread wakes to. Processor time per second.
void BM_OpusEncodePacedPerSecond(benchmark::State& state) {
  for (auto _ : state) {
    OpusEncoder* encoder = voice_encoder();
    const auto ns = processor_time_on_a_thread([encoder] {
      Clock::time_point due = Clock::now();
      for (int s = 0; s < 10; ++s) {
        const auto packets = encode_second(encoder, &due);
        benchmark::DoNotOptimize(packets);
      }
    });
    opus_encoder_destroy(encoder);
    state.SetIterationTime(static_cast<double>(ns.count()) / 10 / 1e9);
    state.counters["core_pct"] = static_cast<double>(ns.count()) / 10 / 1e7;
  }
}
BENCHMARK(BM_OpusEncodePacedPerSecond)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpusDecodeOneSecond(benchmark::State& state) {
  OpusEncoder* encoder = voice_encoder();
  const auto packets = encode_second(encoder);
  opus_encoder_destroy(encoder);
  OpusDecoder* decoder = opus_decoder_create(48000, 1, nullptr);
  std::array<opus_int16, 5760> pcm{};
  for (auto _ : state) {
    for (const auto& p : packets) {
      benchmark::DoNotOptimize(opus_decode(decoder, p.data(), static_cast<opus_int32>(p.size()), pcm.data(), 5760, 0));
    }
  }
  opus_decoder_destroy(decoder);
}
BENCHMARK(BM_OpusDecodeOneSecond)->Unit(benchmark::kMillisecond);

namespace voice = dori_launcher::voice;

// The send thread's path on this thread: the signal of the bare encoding
// (220 Hz and 1250 Hz) as two device buffers into the capture queue a
// frame, the frame taken, gated and prepared, then encoded, sealed and sent
// to a loopback socket.
struct SendPath {
  dori::testsupport::LoopbackUdp sink{std::chrono::milliseconds(10)};
  std::optional<dori_net::voice::connection::VoiceConnection> connection;
  std::shared_ptr<voice::VoiceShared> shared = std::make_shared<voice::VoiceShared>();
  voice::CaptureState capture{shared, 0, 48000, 1};
  std::optional<voice::Encoder> encoder = voice::Encoder::create();
  voice::SendState send;
  std::array<float, voice::kFrameSamples> frame{};
  std::vector<float> buffer = std::vector<float>(voice::kFrameSamples / 2);
  long t = 0;

  SendPath() {
    auto sealer = dori_net::voice::crypto::SendCipher::create(dori_net::voice::crypto::Key{7}, 1);
    auto socket = dori_net::voice::connection::connect_udp("127.0.0.1", sink.port(), std::chrono::milliseconds(50));
    if (sealer && socket) {
      connection.emplace(std::move(*sealer), 2000, dori_net::voice::connection::LinkCells{}, std::move(*socket));
    }
  }
  bool ready() const { return connection && encoder; }
  // The next frame up to the prepared samples the encoder gets.
  void prepare_next() {
    for (int half = 0; half < 2; ++half) {
      for (float& x : buffer) {
        x = 0.3F * static_cast<float>(std::sin(2 * std::numbers::pi * 220 * static_cast<double>(t) / 48000) +
                                      0.3 * std::sin(2 * std::numbers::pi * 1250 * static_cast<double>(t) / 48000));
        ++t;
      }
      voice::capture_callback<float>(capture, std::span<const float>(buffer));
    }
    voice::take_frame(*shared, frame);
    send.prepare(frame, voice::gate_config(*shared));
  }
  void one_frame() {
    prepare_next();
    voice::send_frame(send, *encoder, frame, &*connection);
  }
  // Reads what the sink received, outside the measured work.
  void drain() {
    while (sink.receive()) {
    }
  }
};

// One second of speech (50 frames) through the send path as the send thread
// takes it. Also counts its allocations per frame once warm.
void BM_SendPathOneSecond(benchmark::State& state) {
  SendPath path;
  if (!path.ready()) {
    state.SkipWithError("no loopback socket");
    return;
  }
  for (int i = 0; i < 50; ++i) path.one_frame();  // warm
  std::uint64_t allocations = 0;
  std::uint64_t frames = 0;
  for (auto _ : state) {
    const std::uint64_t before = dori_bench::allocations();
    for (int i = 0; i < 50; ++i) path.one_frame();
    allocations += dori_bench::allocations() - before;
    frames += 50;
    state.PauseTiming();
    path.drain();
    state.ResumeTiming();
  }
  state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["packets"] = static_cast<double>(path.send.frame_counter);
}
BENCHMARK(BM_SendPathOneSecond)->Unit(benchmark::kMillisecond);

// The baseline of the send path's own work: the same launcher encoder
// encoding the very frames the path hands it (that signal, gated and
// prepared as the path does, a second of them made before the timing),
// and nothing else.
void BM_SendPathEncoderAlone(benchmark::State& state) {
  SendPath path;
  if (!path.ready()) {
    state.SkipWithError("no loopback socket");
    return;
  }
  for (int i = 0; i < 50; ++i) path.one_frame();  // the gate open as in the path's timed frames
  std::vector<std::array<float, voice::kFrameSamples>> second;
  for (int i = 0; i < 50; ++i) {
    path.prepare_next();
    second.push_back(path.frame);
  }
  std::optional<voice::Encoder> encoder = voice::Encoder::create();
  for (const auto& frame : second) benchmark::DoNotOptimize(encoder->encode(frame));  // warm
  for (auto _ : state) {
    for (const auto& frame : second) benchmark::DoNotOptimize(encoder->encode(frame));
  }
}
BENCHMARK(BM_SendPathEncoderAlone)->Unit(benchmark::kMillisecond);

// Ten seconds in voice with the gate closed and nobody speaking, the
// launcher's 1 s receive time-out: processor time per second of every
// voice thread of A (send, microphone and speaker callbacks, receive, audio
// and control loops); the device threads' share (their callbacks and their
// own wake-ups, which the bare wake-up case measures alone) and the
// launcher's own threads' apart.
void BM_VoiceSilentPerSecond(benchmark::State& state) {
  for (auto _ : state) {
    TwoStacks stacks([](std::span<float> buffer, Clock::time_point) { std::fill(buffer.begin(), buffer.end(), 0.0F); },
                     [](std::span<const float>, Clock::time_point) {}, 1000ms);
    std::this_thread::sleep_for(1s);
    std::map<std::string, std::int64_t> start;
    for (const auto& [name, tids] : stacks.a_voice) start[name] = cpu_of(tids);
    const auto wall0 = Clock::now();
    std::this_thread::sleep_for(10s);
    const double seconds = std::chrono::duration<double>(Clock::now() - wall0).count();
    double total = 0;
    double devices = 0;  // the paced microphone's and speakers' threads, callbacks and wake-ups
    for (const auto& [name, tids] : stacks.a_voice) {
      const double ns_per_s = static_cast<double>(cpu_of(tids) - start[name]) / seconds;
      state.counters[name + "_core_pct"] = ns_per_s / 1e7;
      total += ns_per_s;
      if (name.starts_with("paced-")) devices += ns_per_s;
    }
    state.counters["core_pct"] = total / 1e7;
    state.counters["device_threads_core_pct"] = devices / 1e7;
    state.counters["launcher_threads_core_pct"] = (total - devices) / 1e7;
    state.SetIterationTime(total / 1e9);
  }
}
BENCHMARK(BM_VoiceSilentPerSecond)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A bare thread woken every 5 ms for a second, as often as the paced
// microphone and speakers (10 ms buffers) wake theirs together, doing
// nothing else.
void BM_BareDeviceWakeupsPerSecond(benchmark::State& state) {
  for (auto _ : state) {
    const auto ns = processor_time_on_a_thread([] {
      auto due = Clock::now();
      for (int i = 0; i < 200; ++i) std::this_thread::sleep_until(due += 5ms);
    });
    state.SetIterationTime(static_cast<double>(ns.count()) / 1e9);
    state.counters["core_pct"] = static_cast<double>(ns.count()) / 1e7;
  }
}
BENCHMARK(BM_BareDeviceWakeupsPerSecond)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The control loop with nothing to do (alone in the party) for 60 s.
void BM_VoiceIdleLoop60s(benchmark::State& state) {
  dori::testsupport::ServiceWorld world;
  for (auto _ : state) {
    const auto before = threads_named("dori-voice");
    VoiceStack stack(world.data_dir(), "token-a", nullptr);
    stack.set_party(1);
    stack.start();
    std::set<int> loop;
    wait_for([&] {
      for (int tid : threads_named("dori-voice"))
        if (before.count(tid) == 0) loop.insert(tid);
      return !loop.empty();
    }, 10s);
    const auto cpu0 = cpu_of(loop);
    std::this_thread::sleep_for(60s);
    state.SetIterationTime(static_cast<double>(cpu_of(loop) - cpu0) / 1e9);
    stack.stop();
  }
}
BENCHMARK(BM_VoiceIdleLoop60s)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// 300 sleeps of 200 ms and nothing else.
void BM_BareSleepLoop60s(benchmark::State& state) {
  for (auto _ : state) {
    const auto ns = processor_time_on_a_thread([] {
      for (int i = 0; i < 300; ++i) std::this_thread::sleep_for(200ms);
    });
    state.SetIterationTime(static_cast<double>(ns.count()) / 1e9);
  }
}
BENCHMARK(BM_BareSleepLoop60s)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  dori_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratio("Mouth to ear", "BM_RelayRoundTrip", "BM_VoiceMouthToEar");
  reporter.print_ratio("Send thread per second of speech", "BM_OpusEncodeOneSecond", "BM_VoiceSendThreadPerSecond");
  reporter.print_ratio("Send thread against bare encoding paced as it is", "BM_OpusEncodePacedPerSecond",
                       "BM_VoiceSendThreadPerSecond");
  reporter.print_ratio("Send path per second of speech, against encoding its own frames", "BM_SendPathEncoderAlone",
                       "BM_SendPathOneSecond");
  // Processor time: both run on this thread, and a second of speech per
  // iteration makes seconds per iteration a share of a core.
  if (const double path = reporter.cpu_seconds("BM_SendPathOneSecond"),
      bare = reporter.cpu_seconds("BM_SendPathEncoderAlone");
      path > 0 && bare > 0) {
    std::printf("Send path's own work beside the encoder: %.3f %% of a core (processor time)\n", (path - bare) * 100);
  }
  reporter.print_ratio("Receive thread per second of speech", "BM_OpusDecodeOneSecond",
                       "BM_VoiceReceivedStreamPerSecond");
  reporter.print_ratio("Silent in voice, every voice thread per second", "BM_BareDeviceWakeupsPerSecond",
                       "BM_VoiceSilentPerSecond");
  reporter.print_ratio("Idle control loop over 60 s", "BM_BareSleepLoop60s", "BM_VoiceIdleLoop60s");
  benchmark::Shutdown();
  return 0;
}
