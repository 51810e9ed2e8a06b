// The perf and lag tours.

#include "dori/launcher/perf/perf_tour.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <unordered_map>

#include "dori/clock.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/perf/perf.hpp"
#include "dori/system/properties.hpp"
#include "dori/thread.hpp"
#include "dori/ui/app/gates.hpp"
#include "dori/ui/app/mailbox.hpp"
#include "dori/ui/event/routing.hpp"
#include "dori/ui/perf.hpp"
#include "dori/ui/render_gate.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::perf {
namespace {

using dori_ui::ui::Ui;
using std::chrono::milliseconds;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// The tour's pages in visiting order; the last two are never visited.
constexpr std::array<std::string_view, 23> kPages = {
    "home", "library", "profile", "servers", "store", "store-featured", "coins", "referrals", "locker", "skins",
    "friends", "party", "clips", "news", "customize", "owner", "account", "themes", "client-import", "settings",
    "home", "bug-report", "new-profile"};
constexpr auto kPoll = milliseconds(50);
constexpr auto kPageDwell = milliseconds(2500);
constexpr auto kSettle = milliseconds(3000);
constexpr auto kActionGap = milliseconds(60);

// Waits for set_home_built with no time limit: if home is never built, the tour never begins.
void wait_for_home() {
  while (!home_built()) dori::clock::sleep(kPoll);
}

std::string_view trim(std::string_view text) { return dori::unicode_space::trim(text); }

// The parts of the text between the separators (all of them).
std::vector<std::string_view> split(std::string_view text, char separator) {
  // Empty parts are kept: "a,,b" gives three parts and an empty text gives one empty part. Callers
  // that don't want them filter them out.
  std::vector<std::string_view> out;
  while (true) {
    const std::size_t cut = text.find(separator);
    out.push_back(text.substr(0, cut));
    if (cut == std::string_view::npos) return out;
    text.remove_prefix(cut + 1);
  }
}

std::string micros_since(dori::clock::SteadyTime start) {
  return std::to_string(
      std::chrono::duration_cast<std::chrono::microseconds>(dori::clock::steady_now() - start).count());
}

// Times only the navigate call on the UI thread. Work it leaves for later is not in the figure.
void navigate_timed(Ui& ui, const std::string& action, std::string_view page) {
  const dori::clock::SteadyTime start = dori::clock::steady_now();
  app::app()->navigate(ui, page);
  mark_owned("lag_action " + action + " " + micros_since(start));
}

// Ends the launcher, as closing its window does.
void post_exit(const dori_ui::app::Wake& wake) {
  wake.post([](Ui& u) {
    mark("exit");
    u.request_quit();
    u.wake();
  });
}

void take_shot(Ui& ui, std::string_view name) {
  // The shot is stored beside the perf log, so without that variable there is nowhere to put it.
  const char* perf_file = std::getenv("DORI_PERF");
  if (!perf_file || !app::app()->has_shell()) return;
  const std::optional<fs::path> path = shot_path(perf_file, name);
  if (!path) return;
  // Lays out first, so the picture shows the state left by the actions before it.
  ui.layout();
  (void)ui.snapshot_png(app::app()->shell_handles().window, path->string());
}

void point_at(Ui& ui, const std::string& action, bool click, std::pair<double, double> at) {
  const dori::clock::SteadyTime start = dori::clock::steady_now();
  const std::size_t window = app::app()->shell_handles().window;
  // The button events carry no position, so the pointer has to be moved there before the press and
  // release.
  dori_ui::event::handle_pointer_moved(ui, window, at);
  if (click) {
    dori_ui::event::handle_pointer_button(ui, window, dori_ui::event::MouseButton::Primary, true, {});
    dori_ui::event::handle_pointer_button(ui, window, dori_ui::event::MouseButton::Primary, false, {});
  }
  mark_owned("lag_action " + action + " " + micros_since(start));
}

// One lag tour action on the UI thread.
void run_action(Ui& ui, const std::string& action) {
  // Done before each kind of action, since navigation, shots and pointer events all go through
  // here.
  dori_ui::render_gate::open(ui);
  if (action.starts_with("nav:")) {
    navigate_timed(ui, action, std::string_view(action).substr(4));
    return;
  }
  if (action.starts_with("shot:")) {
    take_shot(ui, std::string_view(action).substr(5));
    return;
  }
  if (!app::app()->has_shell()) return;
  const std::optional<PointerAction> pointer = parse_pointer_action(action);
  if (!pointer) {
    // An action that can't be read and a target that isn't on screen leave the same line in the
    // log. The script carries on in both cases.
    mark_owned("lag_missing " + action);
    return;
  }
  const std::optional<std::pair<double, double>> at =
      find_target(ui.window_info(app::app()->shell_handles().window), *pointer);
  if (!at) {
    mark_owned("lag_missing " + action);
    return;
  }
  // The pointer events run as a task of their own. Everything it needs is copied, since this
  // function has returned by then.
  ui.post_task([action, click = pointer->click, at = *at](Ui& u) { point_at(u, action, click, at); },
               "dori_launcher::perf::run_action::{{closure}}");
}

// Wheel events at the pointer, one every gap.
void scroll(const dori_ui::app::Wake& wake, const Scroll& s) {
  for (std::uint32_t i = 0; i < s.count; ++i) {
    // No sleep before the first event: a count of 3 with a gap of 16 sleeps 32 ms in all.
    if (i > 0) dori::clock::sleep(milliseconds(s.gap_ms));
    wake.post([dy = s.dy](Ui& u) {
      // The window may have gone since the event was queued, so the shell is looked up when the
      // task runs.
      const app::AppPtr owner = app::app();
      if (!owner->has_shell()) return;
      dori_ui::event::handle_scroll(u, owner->shell_handles().window, {}, false, 0, dy);
    });
  }
}

// Runs on the tour's own thread, which sleeps and samples. Page changes are posted to the UI
// thread. The two idle times are separate: the first is spent on home, the second on settings at
// the end.
void run_perf_tour(const dori_ui::app::Wake& wake, std::pair<std::uint64_t, std::uint64_t> idle_seconds,
                   const std::optional<std::string>& listed) {
  wait_for_home();
  dori::clock::sleep(kPageDwell);
  mark("idle_home_start");
  dori::clock::sleep(std::chrono::seconds(idle_seconds.first));
  mark("idle_home_end");
  sample_memory("home-idle");
  for (const std::string_view page : tour_pages(listed)) {
    // The dwell starts once the page is shown: a loaded machine runs the
    // post late. A task dropped with the loop's end ends the wait too.
    const auto shown = std::make_shared<std::promise<void>>();
    std::future<void> navigated = shown->get_future();
    // The page view can be captured as it is, because it points to a literal in kPages and not to
    // the listed text.
    wake.post([page, shown](Ui& u) {
      dori_ui::render_gate::open(u);
      mark_owned("nav " + std::string(page));
      app::app()->navigate(u, page);
      mark_owned("nav_done " + std::string(page));
      shown->set_value();
    });
    // Without this wait, the memory sample could be taken while the previous page was still up.
    navigated.wait();
    dori::clock::sleep(kPageDwell);
    sample_memory(page);
  }
  mark("tour_end");
  wake.post([](Ui& u) {
    dori_ui::render_gate::open(u);
    app::app()->navigate(u, "settings");
  });
  dori::clock::sleep(kSettle);
  mark("idle_static_start");
  dori::clock::sleep(std::chrono::seconds(idle_seconds.second));
  mark("idle_static_end");
  sample_memory("static-end");
  post_exit(wake);
}

// Takes a CPU sample at the start of each step. The tick counts only grow while a thread lives, so
// a step's cost is the difference between its sample and the next.
void run_lag_tour(const dori_ui::app::Wake& wake, const std::vector<LagStep>& steps) {
  wait_for_home();
  dori::clock::sleep(kSettle);
  for (const LagStep& step : steps) {
    mark_owned("lag_step " + step.name);
    sample_cpu();
    for (const std::string& action : step.actions) {
      if (action.starts_with("wait:")) {
        // A wait runs on this thread and does not hold up the UI. A number that can't be read
        // means no wait.
        dori::clock::sleep(milliseconds(dori_ui::app::plus_decimal<std::uint64_t>(action.substr(5)).value_or(0)));
      } else if (action.starts_with("scroll:")) {
        // Scrolling sleeps between events, so it has to run here and post each event singly rather
        // than as one UI task.
        scroll(wake, parse_scroll(std::string_view(action).substr(7)));
      } else {
        // Nothing waits for the action to finish. The short gap only spaces out the posts.
        wake.post([action](Ui& u) { run_action(u, action); });
        dori::clock::sleep(kActionGap);
      }
    }
    dori::clock::sleep(milliseconds(step.dwell_ms));
  }
  // Closes the last step, which has no following step to supply its second sample.
  sample_cpu();
  mark("lag_end");
  post_exit(wake);
}

}  // namespace

// The order is that of kPages, whatever the list says. Home stands there twice, so "store,home"
// gives home, store, home. No list means all visitable pages, while an empty one matches none.
// Names are compared exactly, spaces included.
std::vector<std::string_view> tour_pages(const std::optional<std::string>& listed) {
  std::vector<std::string_view> wanted;
  if (listed) wanted = split(*listed, ',');
  std::vector<std::string_view> out;
  for (const std::string_view page : kPages) {
    if (page == "bug-report" || page == "new-profile") continue;
    if (listed && std::find(wanted.begin(), wanted.end(), page) == wanted.end()) continue;
    out.push_back(page);
  }
  return out;
}

// One step per line, as name|actions|dwell, with actions separated by semicolons.
// "open|nav:store;wait:200|800" gives the step open with two actions and a dwell of 800 ms. Blank
// lines and those starting with # are skipped.
std::vector<LagStep> parse_lag_script(std::string_view text) {
  std::vector<LagStep> steps;
  for (const std::string_view raw : split(text, '\n')) {
    const std::string_view line = trim(raw);
    if (line.empty() || line.starts_with('#')) continue;
    const std::vector<std::string_view> parts = split(line, '|');
    LagStep step;
    step.name = std::string(trim(parts[0]));
    if (parts.size() > 1) {
      for (const std::string_view action : split(parts[1], ';')) {
        if (!trim(action).empty()) step.actions.emplace_back(trim(action));
      }
    }
    // A dwell that is present but unreadable becomes 1500. With no third part, the default of
    // LagStep stays.
    if (parts.size() > 2) step.dwell_ms = dori_ui::app::plus_decimal<std::uint64_t>(trim(parts[2])).value_or(1500);
    steps.push_back(std::move(step));
  }
  return steps;
}

// Reads amount:count:gap, each part optional, so "-120:5:16" is five events of -120 at 16 ms
// apart. A part that can't be read leaves its default in place.
Scroll parse_scroll(std::string_view rest) {
  Scroll s;
  const std::vector<std::string_view> parts = split(rest, ':');
  if (!parts.empty()) {
    double dy = 0;
    const std::string_view t = parts[0];
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), dy);
    // The number must use up the whole part: "12x" is rejected, not read as 12.
    if (!t.empty() && ec == std::errc() && end == t.data() + t.size()) s.dy = dy;
  }
  if (parts.size() > 1) s.count = dori_ui::app::plus_decimal<std::uint32_t>(parts[1]).value_or(s.count);
  if (parts.size() > 2) s.gap_ms = dori_ui::app::plus_decimal<std::uint64_t>(parts[2]).value_or(s.gap_ms);
  return s;
}

// Reads click or move, then kind:value with an optional #index. "click:text:Play#1" is a click on
// the second match for the text Play.
std::optional<PointerAction> parse_pointer_action(std::string_view action) {
  PointerAction out;
  if (action.starts_with("click:")) {
    out.click = true;
    action.remove_prefix(6);
  } else if (action.starts_with("move:")) {
    action.remove_prefix(5);
  } else {
    return std::nullopt;
  }
  // Only the first colon separates, so the value may contain more of them.
  const std::size_t colon = action.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  out.kind = std::string(action.substr(0, colon));
  std::string_view value = action.substr(colon + 1);
  // The last # always starts the index. If what follows is no number, the index is 0 and that tail
  // is still cut from the value.
  if (const std::size_t hash = value.rfind('#'); hash != std::string_view::npos) {
    out.index = dori_ui::app::plus_decimal<std::size_t>(value.substr(hash + 1)).value_or(0);
    value = value.substr(0, hash);
  }
  out.value = std::string(value);
  return out;
}

// Finds the centre of the matching element in a window description, a flat array whose entries
// carry slash-separated paths. An element counts only if it and its listed ancestors are visible.
std::optional<std::pair<double, double>> find_target(const Json& description, const PointerAction& action) {
  if (!description.is_array()) return std::nullopt;
  std::unordered_map<std::string, bool> visible;
  for (const Json& entry : description) visible[entry.value("p", "")] = entry.value("v", false);
  const auto shown = [&](const std::string& path) {
    // Checks each proper prefix of the path: for "0/3/7" these are "0" and "0/3". An ancestor
    // without an entry of its own does not hide the element.
    for (std::size_t cut = path.find('/'); cut != std::string::npos; cut = path.find('/', cut + 1)) {
      const auto it = visible.find(path.substr(0, cut));
      if (it != visible.end() && !it->second) return false;
    }
    return true;
  };
  const auto matches = [&](const Json& entry) {
    if (!entry.value("v", false) || !shown(entry.value("p", ""))) return false;
    // Any kind other than class is compared with the entry's whole text.
    if (action.kind != "class") return entry.contains("text") && entry["text"] == action.value;
    const Json classes = entry.value("c", Json::array());
    return std::find(classes.begin(), classes.end(), action.value) != classes.end();
  };
  std::vector<const Json*> candidates;
  // Matches under paths starting with o come before those starting with 0, so index 0 prefers the
  // former. Within a layer the order of the description holds.
  for (const char layer : {'o', '0'}) {
    for (const Json& entry : description) {
      const std::string path = entry.value("p", "");
      if (!path.empty() && path.front() == layer && matches(entry)) candidates.push_back(&entry);
    }
  }
  // The index counts from zero, so a single match serves index 0 only.
  if (candidates.size() <= action.index) return std::nullopt;
  const Json& hit = *candidates[action.index];
  // A missing or non-numeric value counts as 0. With x 100 and w 40 the centre lies at 120.
  const auto number = [&](const char* key) { return hit.contains(key) && hit[key].is_number() ? hit[key].get<double>() : 0.0; };
  return std::make_pair(number("x") + number("w") / 2, number("y") + number("h") / 2);
}

std::optional<fs::path> shot_path(const fs::path& perf_file, std::string_view name) {
  // The name must be a single path component, so the picture stays in the perf log's folder.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  fs::path out = perf_file;
  // Only the last component is replaced: "/tmp/run.log" with "home" gives "/tmp/home.png".
  out.replace_filename(std::string(name) + ".png");
  return out;
}

// Does nothing unless the perf log is open. The waker and the page list are fetched in the
// capture, on the calling thread, and the new thread never touches ui itself.
void start(Ui& ui, std::pair<std::uint64_t, std::uint64_t> idle_seconds) {
  if (!dori_ui::perf::open()) return;
  (void)dori::thread::spawn_detached("perf-tour", [wake = ui.waker(), idle_seconds,
                                                   listed = dori_system::properties::get("dori.perfPages")] {
    run_perf_tour(wake, idle_seconds, listed);
  });
}

// The script is read on the new thread, so a slow disk does not hold up the UI.
void start_lag_tour(Ui& ui, const fs::path& script) {
  if (!dori_ui::perf::open()) return;
  (void)dori::thread::spawn_detached("lag-tour", [wake = ui.waker(), script] {
    std::ifstream in(script, std::ios::binary);
    if (!in) return;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A script that can't be read or isn't valid UTF-8 ends the thread before the tour, so no exit
    // is posted and the launcher stays open.
    if (in.bad() || !dori::utf8::valid(text)) return;
    run_lag_tour(wake, parse_lag_script(text));
  });
}

}  // namespace dori_launcher::perf
