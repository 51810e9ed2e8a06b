// The party page in the 1240 x 790 shell with a party of 8 and 40 chat
// messages: the column's rebuild on a party event against a plain repaint;
// the voice poll thread's CPU time over 60 s with nobody in voice; the
// voice requests per second while one member speaks (at most 2.5); and 200
// unchanged party events with the nodes, the rings map and the memory
// before and after.

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "dori/canvas/gfx/surface.hpp"
#include "dori/launcher/screens/social/party/column.hpp"
#include "dori/net/social/party.hpp"
#include "memory_peak.hpp"
#include "ratio_reporter.hpp"
#include "start/party_world.hpp"
#include "window_painter.hpp"

namespace {

namespace party = dori_launcher::screens::social::party;
using dori_core::Json;
using dori_launcher::testing::party_member;
using dori_launcher::testing::player_id;
using dori_launcher::testing::with_voice;

constexpr int kEvents = 200;

// User and system CPU time, in clock ticks, of this process's threads of
// that name.
long thread_ticks(const std::string& name) {
  long total = 0;
  DIR* tasks = ::opendir("/proc/self/task");
  if (!tasks) return 0;
  while (const dirent* entry = ::readdir(tasks)) {
    const std::string dir = std::string("/proc/self/task/") + entry->d_name;
    std::ifstream comm(dir + "/comm");
    std::string seen;
    if (!std::getline(comm, seen) || seen != name) continue;
    std::ifstream stat(dir + "/stat");
    std::string line;
    std::getline(stat, line);
    // The fields after the name in parentheses; utime and stime are the
    // 14th and 15th of the line.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    long utime = 0;
    long stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
      if (i == 14) utime = std::stol(field);
      if (i == 15) stime = std::stol(field);
    }
    total += utime + stime;
  }
  ::closedir(tasks);
  return total;
}

enum class Voice { FourIn, Nobody, BobSpeaks };

// Ann leads, with Steve and six more members: four of them in voice (one
// muted), nobody, or Bob alone and speaking.
Json party_of_eight(Voice voice) {
  std::vector<Json> members{party_member(player_id('p', 0), "Ann", true, true),
                            party_member(dori_launcher::testing::kSelf, "Steve")};
  for (int i = 1; i < 7; ++i) members.push_back(party_member(player_id('p', i), "Member" + std::to_string(i)));
  if (voice == Voice::FourIn) {
    for (int i = 0; i < 4; ++i) members[i] = with_voice(members[i], Json{{"connected", true}, {"muted", i == 3}});
  } else if (voice == Voice::BobSpeaks) {
    members[2] = with_voice(members[2], Json{{"connected", true}, {"speaking", true}});
  }
  Json chat = Json::array();
  const std::int64_t now = dori::clock::now_millis();
  for (int i = 0; i < 40; ++i) {
    chat.push_back(Json{{"kind", "chat"},
                        {"from", player_id('p', i % 7)},
                        {"name", "Member" + std::to_string(i % 7)},
                        {"text", "Message number " + std::to_string(i) + " of the evening's plans"},
                        {"time", now - 60'000LL * (40 - i)}});
  }
  return dori_launcher::testing::party_record(player_id('p', 0), std::move(members), std::move(chat));
}

struct Page {
  dori_launcher::testing::PartyWorld w;
  std::unique_ptr<dori_canvas::gfx::Surface> surface = dori_canvas::gfx::Surface::make(1240, 790);

  dori_ui::ui::Ui& ui() { return w.ui(); }
  void paint(bool full) {
    ui().windows()[0].full_repaint = full;
    ui().repaint_window(0, surface->canvas());
  }
  // A party event as the section's listener takes it: the column rebuilt,
  // laid out and drawn.
  void party_event() {
    party::rebuild(ui(), w.party_view());
    ui().layout();
    paint(false);
  }
  std::size_t rings() { return w.party_view()->voice_rings.borrow()->size(); }
};

Page* page = nullptr;

void repaint(benchmark::State& state) {
  for (auto _ : state) {
    dori_bench::forget_kept_pixels(page->ui(), 0);
    page->paint(true);
  }
}

void rebuild_per_event(benchmark::State& state) {
  for (auto _ : state) page->party_event();
}

void sample(Page& p, const char* when) {
  std::printf("  %s: live nodes %zu, node slots %zu, rings %zu, resident %ld kB\n", when, p.ui().live_count(),
              p.ui().slot_count(), p.rings(), dori_bench::resident_kib());
}

// 200 party events that change nothing, through the social client's
// listeners as the service's poll delivers them.
void unchanged_events(Page& p) {
  std::printf("%d unchanged party events:\n", kEvents);
  sample(p, "before");
  for (int i = 0; i < kEvents; ++i) {
    dori_net::social::party::apply_event(p.w.social(), "party_refresh", Json::object());
    p.w.settle();
  }
  p.paint(false);
  sample(p, "after");
}

// The poll thread beside a still page for 60 s with nobody in voice.
void idle_poll(Page& p) {
  p.w.serve(party_of_eight(Voice::Nobody));
  p.w.rebuild();
  // The pause in force is the one taken before the party changed.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const std::size_t requests = p.w.sent("/v1/voice/party").size();
  const long before = thread_ticks("party-voice-pol");
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(60));
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = static_cast<double>(thread_ticks("party-voice-pol") - before) / ::sysconf(_SC_CLK_TCK);
  std::printf("Voice poll over %.0f s with nobody in voice: %.3f s CPU (%.3f%%), %zu voice requests\n", wall, cpu,
              100 * cpu / wall, p.w.sent("/v1/voice/party").size() - requests);
}

// Bob speaks: the poll asks who speaks while he is connected.
void speaking_poll(Page& p) {
  p.w.serve(party_of_eight(Voice::BobSpeaks));
  p.w.service.server().route(
      "GET", "/v1/voice/party",
      dori::testsupport::Reply::json(Json{{"speaking", Json::array({player_id('p', 2)})}}.dump()));
  p.w.rebuild();
  const std::size_t before = p.w.sent("/v1/voice/party").size();
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
    p.w.shell.world.pulse();
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double rate = static_cast<double>(p.w.sent("/v1/voice/party").size() - before) / wall;
  std::printf("Voice requests while one member speaks: %.2f per second over %.0f s (at most 2.5)\n", rate, wall);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  {
    Page p;
    p.w.serve(party_of_eight(Voice::FourIn));
    p.w.open("party");
    p.paint(true);
    std::printf("Party page: %zu live nodes, %zu members' rings\n", p.ui().live_count(), p.rings());
    page = &p;
    benchmark::RegisterBenchmark("repaint", repaint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("rebuild_per_party_event", rebuild_per_event)->Unit(benchmark::kMillisecond);
    dori_bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("party column rebuilt on a party event, against a plain repaint", "repaint",
                         "rebuild_per_party_event");
    page = nullptr;
    unchanged_events(p);
    idle_poll(p);
    speaking_poll(p);
  }
  benchmark::Shutdown();
  return 0;
}
