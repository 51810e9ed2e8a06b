#pragma once
// The page tour's world: the launcher started headless at 1240 x 790, as
// its window starts it (the splash, the hand-off, Home), over a data folder
// of large fixtures: a signed-in player with a skin, 100 profiles (the first
// with 300 mods), 50 saved servers, 200 saved skins, a cosmetics catalogue
// of 200 items of every kind it lists, half of them owned (the Owner
// page's admin catalogue too), 200 friends with requests and blocked
// players, a party of five and a conversation with 10,000 lines each, a
// news feed of 200 posts with their cover pictures and 20 polls, 500 clips
// with their thumbnails and 300 screenshots, and a tester service with a
// plan of 60 tests; the 3-D figures drawn for real. And
// the frames of a visit, each timed as the event loop runs it: the pulse
// (posted tasks and completions, animations, restyle, layout, 3-D frames)
// and the changed area of every open window painted, until the page stands
// still (the 3-D frames rendered on the render worker, as in the window's
// loop), or for a given count of frames where it never does (a game being
// played); against a full repaint of what the main window shows then. Other
// benchmarks and the frame work of any page use it through `PageTour`.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/canvas/gfx/surface.hpp"
#include "dori/clock.hpp"
#include "dori/core/data/skin_library.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/json.hpp"
#include "dori/core/settings/servers.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/start.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/perf/perf.hpp"
#include "dori/launcher/screens/cosmetics/figure_maker.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"
#include "dori/testsupport/zip_fixture.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/anim/pulse.hpp"
#include "dori/ui/event/routing.hpp"
#include "frame_clock.hpp"
#include "live/saved_account.hpp"
#include "scene3d_stage.hpp"
#include "start/friends_world.hpp"
#include "start/start_fixture.hpp"
#include "window_painter.hpp"

namespace dori_bench {

namespace fs = std::filesystem;
using dori::testsupport::Reply;
using dori_core::Json;
using dori_ui::node::NodeId;
using Clock = std::chrono::steady_clock;

inline double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// One frame: the pulse with everything it runs, and the painting.
struct Frame {
  double pulse_ms = 0;
  double paint_ms = 0;
  double cpu_ms = 0;  // the UI thread's processor time of both
  double repainted = 0;  // the share of the main window's pixels painted
  double layout_ms = 0;  // of the pulse: the restyle and layout passes
  std::uint64_t laid_out = 0;  // the nodes those passes visited
  std::uint64_t faults = 0;  // the UI thread's page faults in the frame
  Switches switches{};  // the UI thread's own waits and preemptions in the frame
  double total() const { return pulse_ms + paint_ms; }
};

// The frames of one visit, from the call that opens the page up to the
// frame after which it stands still.
struct Visit {
  std::vector<Frame> frames;
  bool settled = false;

  // The slowest frame of those from `from` up to `to` (0 is the one that
  // showed the page) and its index; none when there is no frame.
  std::optional<std::pair<std::size_t, Frame>> worst(std::size_t from = 0, std::size_t to = SIZE_MAX) const {
    std::optional<std::pair<std::size_t, Frame>> out;
    for (std::size_t i = from; i < frames.size() && i < to; ++i) {
      if (!out || frames[i].total() > out->second.total()) out = std::pair{i, frames[i]};
    }
    return out;
  }
  // How many of the frames from `from` up to `to` passed the budget.
  std::size_t over(double budget_ms, std::size_t from = 0, std::size_t to = SIZE_MAX) const {
    std::size_t n = 0;
    for (std::size_t i = from; i < frames.size() && i < to; ++i) n += frames[i].total() > budget_ms ? 1 : 0;
    return n;
  }
  double total_ms() const {
    double sum = 0;
    for (const Frame& f : frames) sum += f.total();
    return sum;
  }
};

struct TourData {
  static constexpr int kProfiles = 100;
  static constexpr int kMods = 300;
  static constexpr int kServers = 50;
  static constexpr int kSkins = 200;
  static constexpr int kItems = 200;
  static constexpr int kFriends = 200;
  static constexpr int kChatLines = 10'000;
  static constexpr int kPosts = 200;
  static constexpr int kPolls = 20;
  static constexpr int kClips = 500;
  static constexpr int kScreenshots = 300;
  static constexpr int kTests = 60;
  static constexpr const char* kModsProfile = "profile-0";
};

class PageTour {
 public:
  PageTour() {
    write_fixtures();
    world_.ui.add_stylesheet("launcher.css", dori_ui::css::embedded::launcher_css());
    dori_launcher::res::register_fonts();
    dori_launcher::res::read_system_fonts_ahead();
    dori_launcher::screens::figure::set_maker(dori_launcher::screens::figure::viewer_maker());
    route_services();
  }
  PageTour(const PageTour&) = delete;
  PageTour& operator=(const PageTour&) = delete;

  dori_ui::ui::Ui& ui() { return world_.ui; }
  const dori_launcher::app::AppPtr& app() const { return app_; }
  dori_launcher::testing::StartWorld& world() { return world_; }
  std::size_t window() const { return app_->shell_handles().window; }

  // The start as the window runs it, from `begin` to Home standing still;
  // `home_at` is the frame that built Home (the splash's hand-off) and
  // `begin_ms` the time `begin` took before the first frame (`begin_cpu_ms`
  // of the UI thread's processor time).
  Visit start(std::size_t& home_at, double& begin_ms, double& begin_cpu_ms) {
    const std::function<bool(std::size_t)> still = still_from_now();
    app_ = world_.set_up();
    const Clock::time_point began = Clock::now();
    const double cpu = thread_cpu_ms();
    dori_launcher::app::begin(app_, world_.ui, std::pair{1240.0, 790.0});
    begin_ms = ms_between(began, Clock::now());
    begin_cpu_ms = thread_cpu_ms() - cpu;
    std::optional<std::size_t> built;
    Visit visit = frames_until([&](std::size_t frame) {
      if (!built && dori_launcher::perf::home_built()) built = frame;
      return built && still(frame);
    });
    home_at = built.value_or(visit.frames.size());
    hold_social();
    return visit;
  }

  // `open` called, its frame painted, and the frames until the page stands
  // still, or `count` frames after it when that is not 0.
  Visit visit(const std::function<void()>& open, std::size_t count = 0) {
    const std::function<bool(std::size_t)> still = still_from_now();
    const Frame first = frame(open);
    Visit visit = count > 0 ? frames_until([count](std::size_t n) { return n + 3 >= count; }) : frames_until(still);
    visit.frames.insert(visit.frames.begin(), first);
    return visit;
  }

  // The median of full repaints of what the main window shows: the still
  // pixels the window keeps between repaints are let go first, so every
  // node is painted (kept pictures of single nodes stay, as in a frame).
  double repaint_ms(int count = 7) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
      forget_kept_pixels(ui(), window());
      const Clock::time_point start = Clock::now();
      paint(window(), true);
      times.push_back(ms_between(start, Clock::now()));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
  }

  // Frames, untimed, until the page stands still.
  void settle() { (void)frames_until(still_from_now()); }
  // Frames, untimed, until `done` holds three frames in a row (40 s at most).
  void settle_until(const std::function<bool()>& done) {
    (void)frames_until([&done](std::size_t) { return done(); });
  }

  // A key pressed and let go in the main window.
  void press(dori_ui::event::Key key) {
    hold(key, true);
    hold(key, false);
  }
  // A key pressed (`down`) or let go in the main window.
  void hold(dori_ui::event::Key key, bool down) { dori_ui::event::handle_key_event(ui(), window(), key, down, {}); }

  // The nodes the main window and its layers hold under the selector.
  std::size_t count(const std::string& selector) {
    std::size_t n = ui().lookup_all(app_->shell_handles().window_root, selector).size();
    for (const NodeId layer : ui().windows()[window()].layers) n += ui().lookup_all(layer, selector).size();
    return n;
  }

 private:
  // No page switch, no finite motion in the main window or over it, no
  // frame timer at work but the paced ones of pictures (a list filling in),
  // and no background completion started after job `since` still waiting,
  // unless it has waited 3 s (a request into a time limit). Posted tasks
  // do not count: the frames of 3-D figures come back as tasks without end.
  bool standing_still(std::uint64_t since, Clock::time_point began) {
    if (app_->state().borrow()->leaving_page) return false;
    for (const dori_ui::anim::FrameTimer& t : ui().frame_timers()) {
      if (t.active && t.slot == dori_ui::anim::kTimerOrdinary) return false;
    }
    if (dori_launcher::widgets::completions::waiting_after(since) > 0 &&
        Clock::now() - began < std::chrono::seconds(3)) {
      return false;
    }
    const dori_launcher::shell::Shell handles = app_->shell_handles();
    if (dori_launcher::testing::finite_motion_under(ui(), handles.window_root)) return false;
    for (const NodeId layer : ui().windows()[handles.window].layers) {
      if (dori_launcher::testing::finite_motion_under(ui(), layer)) return false;
    }
    return true;
  }
  // The same for what the next call starts.
  std::function<bool(std::size_t)> still_from_now() {
    return [this, since = dori_launcher::widgets::completions::last_id(), began = Clock::now()](std::size_t) {
      return standing_still(since, began);
    };
  }

  // One frame: `step` (the pulse, or what opens a page) with the layout
  // after it, then the painting.
  Frame frame(const std::function<void()>& step) {
    const double cpu = thread_cpu_ms();
    const std::uint64_t faults = thread_page_faults();
    const Switches switches = thread_switches();
    const std::chrono::nanoseconds layout_before = ui().layout_time();
    const std::uint64_t visits_before = ui().layout_visits();
    const Clock::time_point start = Clock::now();
    step();
    ui().layout();
    const Clock::time_point stepped = Clock::now();
    paint_all(false);
    Frame f{ms_between(start, stepped), ms_between(stepped, Clock::now()), thread_cpu_ms() - cpu};
    f.layout_ms = std::chrono::duration<double, std::milli>(ui().layout_time() - layout_before).count();
    f.laid_out = ui().layout_visits() - visits_before;
    f.faults = thread_page_faults() - faults;
    const Switches now = thread_switches();
    f.switches = {now.waited - switches.waited, now.preempted - switches.preempted};
    const dori_ui::ui::Window& w = ui().windows()[window()];
    const double pixels = w.width * w.height * w.scale * w.scale;
    for (const dori_canvas::gfx::Rect& r : w.repainted) f.repainted += pixels > 0 ? r.width() * r.height() / pixels : 0;
    return f;
  }

  // Frames until `still` (given each frame's index) holds after three
  // frames in a row; other threads get a millisecond between frames. A page
  // that never stands still ends after 40 s.
  Visit frames_until(const std::function<bool(std::size_t)>& still) {
    Visit visit;
    const Clock::time_point give_up = Clock::now() + std::chrono::seconds(40);
    for (int calm = 0; calm < 3 && Clock::now() < give_up;) {
      visit.frames.push_back(frame([this] { dori_ui::anim::pulse(ui(), true); }));
      calm = still(visit.frames.size() - 1) ? calm + 1 : 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    visit.settled = Clock::now() < give_up;
    return visit;
  }

  void paint(std::size_t index, bool full) {
    dori_ui::ui::Window& w = ui().windows()[index];
    if (!w.open) return;
    const int width = static_cast<int>(w.width), height = static_cast<int>(w.height);
    auto& surface = surfaces_[index];
    if (!surface || surface->width() != width || surface->height() != height) {
      surface = dori_canvas::gfx::Surface::make(width, height);
    }
    w.full_repaint = full || w.full_repaint;
    ui().repaint_window(index, surface->canvas());
  }
  void paint_all(bool full) {
    if (surfaces_.size() < ui().windows().size()) surfaces_.resize(ui().windows().size());
    for (std::size_t i = 0; i < ui().windows().size(); ++i) paint(i, full);
  }

  void write_fixtures() {
    const dori::thread::AllowBlocking allow;
    const fs::path data = world_.home.data_dir();
    dori_launcher::testing::save_signed_in_player(data);
    dori::testsupport::write_file(data / "cache" / "skins" / (std::string(kPlayer) + ".png"), skin_png(64, 1));
    for (int i = 0; i < TourData::kProfiles; ++i) {
      dori_core::instance::Instance p;
      p.id = "profile-" + std::to_string(i);
      p.name = "Profile " + std::to_string(i);
      p.mc_version = "1.21.4";
      p.created_at_epoch_millis = 1000 + i;
      (void)dori_core::instance::Instance::save(data, p);
    }
    const fs::path mods = dori_core::instance::mods_dir(data, TourData::kModsProfile);
    for (int i = 0; i < TourData::kMods; ++i) {
      const std::string id = "mod" + std::to_string(i);
      dori::testsupport::write_zip(mods / (id + "-1.0." + std::to_string(i) + ".jar"),
                                   {{"fabric.mod.json", Json{{"schemaVersion", 1},
                                                             {"id", id},
                                                             {"version", "1.0." + std::to_string(i)},
                                                             {"name", "Mod " + std::to_string(i)},
                                                             {"description", "Does one thing well"},
                                                             {"authors", {"Someone"}}}
                                                            .dump()}});
    }
    // On loopback ports nobody listens on: the pings fail at once.
    std::vector<dori_core::settings::SavedServer> servers(TourData::kServers);
    for (int i = 0; i < TourData::kServers; ++i) {
      servers[i].name = "Server " + std::to_string(i);
      servers[i].host = "127.0.0.1";
      servers[i].port = 1 + i;
    }
    (void)dori_core::settings::SavedServer::save_all(data, servers);
    for (int i = 0; i < TourData::kSkins; ++i) {
      (void)dori_core::data::skin_library::add(data, "Skin " + std::to_string(i), skin_png(i % 5 == 4 ? 32 : 64, i),
                                               i % 2 == 0);
    }
    dori::testsupport::write_file(data / "cache" / "cosmetics" / "launcher-catalog.json", catalogue().dump());
    write_clips(data);
  }

  // A still picture of the size in colours of its own, as PNG bytes.
  static std::string picture_png(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        pixels[static_cast<std::size_t>(y) * width + x] =
            0xff000000u | ((seed * 0x3f1d07u + (x * 255 / width) * 0x10000u + (y * 255 / height) * 0x100u) & 0xffffff);
      }
    }
    const std::vector<std::uint8_t> png = *dori_canvas::codec::encode_png(width, height, pixels);
    return std::string(png.begin(), png.end());
  }

  // The clips with their thumbnails in five profiles' clip folders and the
  // screenshots in three profiles' screenshot folders, a minute apart,
  // newest first; eight pictures of each kind, each written to many files.
  static void write_clips(const fs::path& data) {
    std::vector<std::string> thumbnails, shots;
    for (std::uint32_t i = 0; i < 8; ++i) {
      thumbnails.push_back(picture_png(480, 270, i));
      shots.push_back(picture_png(1280, 720, i + 8));
    }
    const auto file = [](const fs::path& path, const std::string& bytes, int minutes_ago) {
      dori::testsupport::write_file(path, bytes);
      fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(minutes_ago));
    };
    const auto folder = [&data](int profile, const char* name) {
      return dori_core::instance::dir(data, "profile-" + std::to_string(profile)) / name;
    };
    for (int i = 0; i < TourData::kClips; ++i) {
      const fs::path clips = folder(1 + i % 5, "dori-clips");
      const std::string name = "clip-" + std::to_string(i);
      file(clips / (name + ".mp4"), "not a real clip", i);
      file(clips / (name + ".jpg"), thumbnails[static_cast<std::size_t>(i) % thumbnails.size()], i);
    }
    for (int i = 0; i < TourData::kScreenshots; ++i) {
      file(folder(1 + i % 3, "screenshots") / ("shot-" + std::to_string(i) + ".png"),
           shots[static_cast<std::size_t>(i) % shots.size()], i);
    }
  }

  // The name of the `n`th news picture: 32 hex digits and ".png".
  static std::string news_picture(int n) {
    const std::string digits = std::to_string(n);
    return std::string(32 - digits.size(), 'a') + digits + ".png";
  }

  // The news feed: 200 published posts, each with its own cover picture,
  // the first pinned, and 20 polls, half of them voted on.
  static Json news_feed() {
    Json posts = Json::array();
    for (int i = 0; i < TourData::kPosts; ++i) {
      posts.push_back({{"id", "post" + std::to_string(i)}, {"title", "Post number " + std::to_string(i) + " of the feed"},
                       {"summary", "Twelve new capes, a calmer Home and faster starts, with more to come."},
                       {"tag", i % 3 == 0 ? "Update" : "Event"}, {"accent", "#3a7bd5"}, {"cover", news_picture(i)},
                       {"published", true}, {"pinned", i == 0}, {"publishedAt", 1'741'348'800'000 - i * 86'400'000LL}});
    }
    Json polls = Json::array();
    for (int i = 0; i < TourData::kPolls; ++i) {
      const bool voted = i % 2 == 1;
      polls.push_back({{"id", "poll" + std::to_string(i)},
                       {"question", "What should we add next? (" + std::to_string(i) + ")"},
                       {"options", Json::array({Json{{"text", "Minimap"}, {"votes", 182}},
                                                Json{{"text", "Replays"}, {"votes", 96}},
                                                Json{{"text", "Chat translation"}, {"votes", 41}}})},
                       {"multi", i % 3 == 0},
                       {"resultsVisible", voted},
                       {"totalVotes", 319},
                       {"myVote", voted ? Json::array({0}) : Json::array()}});
    }
    return Json{{"owner", false}, {"posts", std::move(posts)}, {"polls", std::move(polls)}};
  }

  // The tester service: an owner's record and the plan of the first build.
  static std::string tester_builds() {
    Json tests = Json::array();
    for (int i = 0; i < TourData::kTests; ++i) {
      tests.push_back({{"id", "t" + std::to_string(i)}, {"title", "Test " + std::to_string(i)},
                       {"steps", "Open the page, do the thing, look at what it shows."}});
    }
    return Json{{"builds", Json::array({Json{{"version", "1.0.0"},
                                             {"notes", {{"title", "This build: the tour's plan"}, {"test", tests}}}}})}}
        .dump();
  }

  // A 64-wide skin of its own colours, 64 high or a legacy 32.
  static std::string skin_png(std::uint32_t height, std::uint32_t seed) {
    std::vector<std::uint32_t> pixels(64 * height, 0);
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < 64; ++x) pixels[y * 64 + x] = 0xff000000u | ((seed * 2654435761u) ^ (x / 4) << 8 ^ y / 4);
    }
    const std::vector<std::uint8_t> png = *dori_canvas::codec::encode_png(64, height, pixels);
    return std::string(png.begin(), png.end());
  }

  // 200 items of every kind the catalogue lists, in the store.
  static Json catalogue() {
    Json items = Json::array();
    const auto add = [&](const std::string& id, const char* type, Json extra = Json::object()) {
      Json item = {{"id", id}, {"type", type}, {"name", id}, {"price", 500}, {"inStore", true}};
      item.update(extra);
      items.push_back(std::move(item));
    };
    for (int i = 0; i < TourData::kItems; ++i) {
      const std::string n = std::to_string(i);
      add("wings_w" + n, "wings", {{"collection", "c" + std::to_string(i % 8)}});
      add("cape_c" + n, "cape");
      add("emote_e" + n, "emote");
      add("wear_head" + n, "wear", {{"slot", "head"}});
      add("wear_body" + n, "wear", {{"slot", "body"}});
      add("pet_p" + n, "pet");
      add("shield_s" + n, "shield");
    }
    Json collections = Json::array();
    for (int c = 0; c < 8; ++c) collections.push_back({{"id", "c" + std::to_string(c)}, {"name", "Set " + std::to_string(c)}});
    return {{"items", std::move(items)}, {"collections", std::move(collections)}};
  }

  // Half of the catalogue is the player's.
  static std::string wallet() {
    Json owned = Json::array();
    for (int i = 0; i < TourData::kItems; i += 2) {
      const std::string n = std::to_string(i);
      for (const std::string& id : {"wings_w" + n, "cape_c" + n, "emote_e" + n, "wear_head" + n, "wear_body" + n,
                                    "pet_p" + n, "shield_s" + n}) {
        owned.push_back(id);
      }
    }
    return Json{{"balance", 5000}, {"owned", std::move(owned)}}.dump();
  }

  void route_services() {
    auto& server = world_.server;
    server.route("GET", "/v1/store/wallet", Reply::json(wallet()));
    server.route("GET", "/v1/store/catalog", Reply::json(R"({"bundles":[
      {"id":"b0","name":"Fire","description":"All of it","items":["wings_w0","cape_c0","emote_e0"],"price":2000},
      {"id":"b1","name":"Ice","description":"","items":["wings_w1","cape_c1"],"price":1500}],
      "coinPacks":[{"coins":1000,"bonus":0,"price":4.99},{"coins":2500,"bonus":250,"price":9.99}]})"));
    server.route("GET", "/v1/discord/status", Reply::json(R"({"linked":false})"));
    server.route("GET", "/v1/admin/cosmetics", Reply::json(catalogue().dump()));
    server.route("GET", "/v1/news", Reply::json(news_feed().dump()));
    std::vector<std::string> covers;
    for (std::uint32_t i = 0; i < 8; ++i) covers.push_back(picture_png(960, 540, i + 16));
    for (int i = 0; i < TourData::kPosts; ++i) {
      Reply cover = Reply::text(covers[static_cast<std::size_t>(i) % covers.size()]);
      cover.content_type = "image/png";
      server.route("GET", "/v1/news/image/" + news_picture(i), std::move(cover));
    }
    server.route("GET", "/v1/tester/me", Reply::json(R"({"owner":true})"));
    server.route("GET", "/v1/tester/builds", Reply::json(tester_builds()));
  }

  // The social client's records as the service would have filled them: 200
  // friends, 20 requests and 50 blocked players; a party of five whose chat
  // holds 10,000 lines; a conversation with the first friend of as many.
  void hold_social() {
    app_->net()->core->token->set("session-1");
    dori_net::social::Social& social = *app_->net()->social;
    social.context().token->set(dori::testsupport::ServiceWorld::kToken);
    const std::int64_t now = dori::clock::now_millis();
    dori_net::social::State state = dori_launcher::testing::crowd(TourData::kFriends, 100, 20, 50, now);
    state.me = dori_net::social::Me{kPlayer, "Steve", false};
    Json members = Json::array({kPlayer});
    for (int i = 0; i < 4; ++i) members.push_back(state.friends[static_cast<std::size_t>(i)].uuid);
    Json chat = Json::array();
    std::vector<dori_net::social::Message> conversation;
    for (int i = 0; i < TourData::kChatLines; ++i) {
      const std::string& from = state.friends[static_cast<std::size_t>(i % 4)].uuid;
      chat.push_back({{"kind", "chat"}, {"from", from}, {"name", "Friend" + std::to_string(i % 4)},
                      {"text", "message " + std::to_string(i)}});
      dori_net::social::Message m;
      m.id = i + 1;
      m.from = i % 2 == 0 ? from : kPlayer;
      m.to = i % 2 == 0 ? kPlayer : from;
      m.text = "line " + std::to_string(i) + " of the conversation";
      m.time = now - (TourData::kChatLines - i) * 1000LL;
      conversation.push_back(std::move(m));
    }
    const std::string first = state.friends.front().uuid;
    auto guard = social.lock_state();
    guard->party = Json{{"id", "party-1"}, {"leader", kPlayer}, {"members", std::move(members)}, {"chat", std::move(chat)}};
    guard->replace_conversation(first, std::move(conversation));
    guard->state = std::move(state);
  }

  static constexpr const char* kPlayer = "0123456789abcdef0123456789abcdef";

  // The 3-D frames on the render worker, as in the window's loop.
  WindowLoopRendering loop_rendering_;
  dori_launcher::testing::StartWorld world_;
  dori_launcher::app::AppPtr app_;
  std::vector<std::unique_ptr<dori_canvas::gfx::Surface>> surfaces_;
};

}  // namespace dori_bench
