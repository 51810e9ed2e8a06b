// The launcher's shell in its real window on an X server (run under Xvfb),
// driven with xdotool: the rail's items switch pages and the pill follows,
// with the time from a click to the new page's first painted frame; the
// offline banner opens with the probe port closed, "Try again" reads
// "Checking..." for 4 s and the banner closes once the port opens.
//
// The App, its shell and the event loop run in this process as the program
// runs them (setup and begin inside the loop's start), so the test reads the
// node tree on the UI thread instead of guessing from pixels.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dori/core/endpoints.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/first_start.hpp"
#include "dori/launcher/app/setup.hpp"
#include "dori/launcher/app/start.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/perf/perf.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/shell/offline_banner.hpp"
#include "dori/spawn.hpp"
#include "dori/system/connectivity.hpp"
#include "dori/ui/app/run.hpp"
#include "dori/ui/app/watchdog.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/custom.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/unique_fd.hpp"
#include "live/live_shell.hpp"
#include "live/on_ui.hpp"
#include "start/start_fixture.hpp"

namespace dori_launcher::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Several loops run in this process one after the other: none may end it.
[[maybe_unused]] const dori_ui::app::QuitWatchdog kReplaced = dori_ui::app::set_quit_watchdog(nullptr);

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The first node under `from` (depth first) with the style class.
std::optional<NodeId> find_class(const Ui& ui, NodeId from, std::string_view cls) {
  if (ui.has_class(from, cls)) return from;
  for (const NodeId child : ui.children(from)) {
    if (std::optional<NodeId> found = find_class(ui, child, cls)) return found;
  }
  return std::nullopt;
}

// A 1 x 1 node that notes when it is first painted.
class PaintProbe final : public dori_ui::node::Custom {
 public:
  explicit PaintProbe(std::shared_ptr<std::optional<Clock::time_point>> painted) : painted_(std::move(painted)) {}
  std::type_index type_identity() const override { return typeid(PaintProbe); }
  void layout_children(Ui&, NodeId) override {}
  std::optional<double> pref_width(Ui&, NodeId, double) override { return 1; }
  std::optional<double> pref_height(Ui&, NodeId, double) override { return 1; }
  void paint(dori_canvas::gfx::Canvas&, double, double) override {
    if (!*painted_) *painted_ = Clock::now();
  }

 private:
  std::shared_ptr<std::optional<Clock::time_point>> painted_;
};

// The rail's item under the pill, the pill resting on it at full size.
bool pill_rests_on(Ui& u, const shell::nav_rail::NavRail& rail, NodeId item) {
  const dori_ui::node::Node* pill = u.node(rail.pill());
  if (!pill || pill->opacity < 0.99 || std::abs(pill->scale_y - 1) > 1e-3) return false;
  const dori_ui::ui::Bounds at = u.bounds_in_scene(rail.pill());
  const dori_ui::ui::Bounds want = u.bounds_in_scene(item);
  return std::abs(at.y - want.y) < 1 && std::abs(at.height - want.height) < 1 && std::abs(at.x - want.x) < 1;
}

TEST(LiveShell, RailClicksSwitchPagesAndTheActiveItemAndPillFollow) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());  // online throughout
  LiveShell shell(probe.address());
  std::vector<double> click_to_frame;
  std::vector<double> press_to_frame;
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    std::vector<std::pair<std::string, NodeId>> items;
    ASSERT_TRUE(on_ui(wake, [&](Ui&) {
      for (const auto& item : app::app()->shell_handles().rail->items()) items.emplace_back(item.page, item.button);
    }));
    ASSERT_GE(items.size(), 8u);
    // Every other page, then back Home.
    items.push_back(items.front());
    items.erase(items.begin());
    for (const auto& item : items) {
      const std::string page = item.first;
      const NodeId button = item.second;
      // The new page, once in the content host, carries a probe noting its
      // first paint; the press is timed where it reaches the window.
      auto pressed = std::make_shared<std::optional<Clock::time_point>>();
      auto painted = std::make_shared<std::optional<Clock::time_point>>();
      ASSERT_TRUE(on_ui(wake, [&, pressed, painted](Ui& u) {
        const shell::Shell handles = app::app()->shell_handles();
        u.add_event_handler(
            handles.window_root, dori_ui::event::EventType::Pressed,
            [pressed](Ui&, dori_ui::event::InputEvent&) {
              if (!*pressed) *pressed = Clock::now();
            },
            true);
        const NodeId host = handles.content_host;
        u.on(host, dori_ui::event::kChildrenChanged, [host, painted](Ui& v, NodeId) {
          const std::vector<NodeId> shown = v.children(host);
          if (shown.empty() || *painted || find_class(v, shown.front(), "paint-probe")) return;
          const NodeId probe_node =
              v.create(dori_ui::node::Kind(std::make_shared<PaintProbe>(painted)), "PaintProbe", {"paint-probe"}, {});
          v.insert_child(shown.front(), Ui::kEnd, probe_node);
        });
      }));
      const auto sent = Clock::now();
      click(wake, window, button);
      const bool switched = until_on_ui(wake, [&](Ui& u) {
        const app::AppPtr a = app::app();
        const auto rail = a->shell_handles().rail;
        if (a->state().borrow()->page != page || rail->active() != page) return false;
        for (const auto& other : rail->items()) {
          if (u.has_class(other.button, "nav-item-active") != (other.button == button)) return false;
        }
        return pill_rests_on(u, *rail, button);
      });
      ASSERT_TRUE(switched) << page;
      // Home lays out its own parts only: the probe is timed on the others.
      if (page == "home") continue;
      ASSERT_TRUE(until_on_ui(wake, [&](Ui&) { return painted->has_value(); })) << page << ": never painted";
      bool from_press = false;
      ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
        from_press = pressed->has_value();
        if (from_press) press_to_frame.push_back(ms_between(**pressed, **painted));
        // A page is shown.
        EXPECT_FALSE(u.children(app::app()->shell_handles().content_host).empty()) << page;
      }));
      EXPECT_TRUE(from_press) << page;
      click_to_frame.push_back(ms_between(sent, **painted));
    }
  });
  ASSERT_FALSE(press_to_frame.empty());
  std::sort(press_to_frame.begin(), press_to_frame.end());
  std::sort(click_to_frame.begin(), click_to_frame.end());
  std::printf("rail click to the new page's first painted frame over %zu clicks: from the press in the window median "
              "%.1f ms, max %.1f ms; from starting xdotool median %.1f ms, max %.1f ms\n",
              press_to_frame.size(), press_to_frame[press_to_frame.size() / 2], press_to_frame.back(),
              click_to_frame[click_to_frame.size() / 2], click_to_frame.back());
  // A loaded machine paints late; a page that needs seconds is a fault.
  EXPECT_LT(press_to_frame[press_to_frame.size() / 2], 2000);
}

TEST(LiveShell, OfflineBannerOpensRetriesForFourSecondsAndClosesOnceTheProbePortOpens) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    NodeId banner;
    NodeId retry;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      const NodeId root = app::app()->shell_handles().window_root;
      banner = find_class(u, root, "offline-banner").value_or(NodeId{});
      retry = find_class(u, root, "offline-retry").value_or(NodeId{});
    }));
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { EXPECT_TRUE(u.live(banner) && u.live(retry)) << "no banner"; }));
    auto holder_height = [&](Ui& u) { return u.node_bounds(u.node(banner)->parent.value_or(banner)).height; };

    // Once the window shows, the start probes the closed port by itself.
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      return std::abs(holder_height(u) - std::max(u.compute_size(banner, 1, 1, -1), 40.0)) < 0.5;
    })) << "the banner never opened";

    // "Try again" with the port still closed.
    struct Seen {
      Clock::time_point at;
      std::string text;
      bool disabled;
    };
    std::vector<Seen> seen;
    const auto sent = Clock::now();
    click(wake, window, retry);
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      seen.push_back({Clock::now(), u.text(retry), u.node(retry)->disabled});
      return seen.back().text == shell::offline_banner::kChecking && seen.back().disabled;
    })) << "never read \"Checking...\"";
    const auto checking = seen.back().at;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      seen.push_back({Clock::now(), u.text(retry), u.node(retry)->disabled});
      return seen.back().text == shell::offline_banner::kRetry;
    }));
    const Seen back = seen.back();
    EXPECT_FALSE(back.disabled);
    // The text came at the click at the soonest: it can't be back sooner
    // than 4 s after the click, and it read "Checking..." until then.
    EXPECT_GE(ms_between(sent, back.at), shell::offline_banner::kCheckingMs);
    for (const Seen& s : seen) {
      if (s.at > checking && ms_between(sent, s.at) < shell::offline_banner::kCheckingMs) {
        EXPECT_EQ(s.text, shell::offline_banner::kChecking);
      }
    }
    std::printf("\"Checking...\" seen for %.0f ms (shown at the latest %.0f ms after the click)\n",
                ms_between(checking, back.at), ms_between(sent, checking));
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { EXPECT_GE(holder_height(u), 40) << "still offline: still open"; }));

    // The port opens; the next "Try again" finds it.
    ASSERT_TRUE(probe.open());
    click(wake, window, retry);
    EXPECT_TRUE(until_on_ui(wake, [&](Ui& u) { return holder_height(u) == 0; })) << "the banner never closed";
    EXPECT_FALSE(dori_system::connectivity::is_offline());
  });
}

TEST(LiveShell, TheKeySequenceRainsConfettiOverTheWindowForFourSeconds) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  ASSERT_TRUE(probe.open());
  LiveShell shell(probe.address());
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    const auto layer = [](Ui& u) {
      std::optional<NodeId> found;
      for (const NodeId child : u.children(app::app()->shell_handles().window_root)) {
        if (u.has_class(child, "canvas")) found = child;
      }
      return found;
    };
    // Without a window manager the keys go where the pointer is.
    auto moved = dori::spawn::run({"xdotool", "mousemove", "--window", window, "600", "400"}, dori::spawn::Stderr::Merge);
    ASSERT_TRUE(moved && moved->code == 0);
    auto typed = dori::spawn::run({"xdotool", "key", "--delay", "40", "Up", "Up", "Down", "Down", "Left", "Right", "Left",
                                   "Right", "b", "a"},
                                  dori::spawn::Stderr::Merge);
    ASSERT_TRUE(typed && typed->code == 0) << (typed ? typed->bytes : typed.error().full());
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return layer(u).has_value(); })) << "no confetti";
    const Clock::time_point shown = Clock::now();
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return !layer(u); }, std::chrono::seconds(30))) << "the confetti stays";
    const double ms = ms_between(shown, Clock::now());
    std::printf("confetti shown for %.0f ms\n", ms);
    EXPECT_GT(ms, 3500);
  });
}

}  // namespace
}  // namespace dori_launcher::testing
