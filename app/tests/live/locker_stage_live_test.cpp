// The Locker's preview stage in the launcher's real window on an X server
// (run under Xvfb), driven with xdotool: the full look's figure turns when
// dragged, the wings' motion bar chooses "Glide", and another kind and back,
// or another page and back, shows the same kept figure at once.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/screens/locker/stage.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/net/core/context.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

namespace locker = screens::locker::view;
using dori::testsupport::Reply;

std::string one_colour_skin() {
  const std::vector<std::uint32_t> pixels(64 * 64, 0xFF336699u);
  const auto bytes = dori_canvas::codec::encode_png(64, 64, pixels);
  return std::string(bytes->begin(), bytes->end());
}

// The figure the stage's host shows, when it is a 3-D viewer.
NodeId stage_figure(Ui& u) {
  const auto hosts = locker::state()->stage_hosts;
  if (!hosts || !u.live(hosts->first)) return NodeId{};
  const std::vector<NodeId> shown = u.children(hosts->first);
  if (shown.size() != 1 || !dori_ui::scene3d::view::viewer_handle_of(u, shown.front())) return NodeId{};
  return shown.front();
}

// The motion button marked active in the wings' bar (the Full look switch
// is a segment bar too).
std::string active_motion(Ui& u) {
  for (const NodeId bar : u.lookup_all(content_host(), ".segment-bar")) {
    const std::vector<NodeId> active = u.lookup_all(bar, ".segmented-button-active");
    if (active.size() != 1) continue;
    const std::string text = u.label_display_text(active.front());
    if (text != "Full look" && text != "Skin only") return text;
  }
  return "";
}

void click_kind(const dori_ui::app::Wake& wake, const std::string& window, const std::string& name) {
  click_at_rest(wake, window, [&](Ui& u) {
    for (const NodeId tab : u.lookup_all(content_host(), ".locker-tab-name")) {
      if (u.label_display_text(tab) == name) return tab;
    }
    return NodeId{};
  });
}

void click_rail(const dori_ui::app::Wake& wake, const std::string& window, const std::string& page) {
  click_at_rest(wake, window, [&](Ui&) {
    const auto rail = app::app()->shell_handles().rail;
    return rail ? rail->item_for(page).value_or(NodeId{}) : NodeId{};
  });
}

TEST(LiveLockerStage, TheFullLookTurnsGlidesAndComesBackAtOnce) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  auto& server = shell.world().server;
  server.route("GET", "/v1/store/wallet", Reply::json(R"({"balance":0,"owned":["wings_neon"]})"));
  server.route("GET", "/minecraft/profile",
               Reply::json(R"({"skins":[{"state":"ACTIVE","url":")" + server.url("/skin.png") +
                           R"(","variant":"CLASSIC"}]})"));
  server.route("GET", "/skin.png", Reply::text(one_colour_skin()));
  dori::testsupport::write_file(shell.world().home.data_dir() / "cache" / "cosmetics" / "launcher-catalog.json",
                                R"({"items":[{"id":"wings_neon","type":"wings","name":"Neon Wings"}]})");
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    std::uint64_t first_job = 0;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      sign_in_steve();
      app::app()->net()->core->token->set("session-1");
      {
        // The test's own setup, not the launcher's.
        const dori::thread::AllowBlocking setup;
        ASSERT_TRUE(dori_core::data::wings::set_equipped(app::app()->env(), "neon"));
      }
      *locker::state() = locker::LockerState{};
      locker::state()->full_look = true;
      locker::state()->selected_kind = locker::kSkin;
      first_job = widgets::completions::last_id();
      app::app()->navigate(u, "locker");
    }));
    // The figure can show before the wallet and the owned items come back,
    // and either builds the page again: a build between a press and its
    // release loses the click. So the page is settled first: every job it
    // started has come back, and the next look finds no new one (a job's
    // build runs as a task after the look that saw it done).
    NodeId figure;
    std::optional<std::uint64_t> settled_at;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      figure = stage_figure(u);
      const std::uint64_t last = widgets::completions::last_id();
      const bool settled =
          u.live(figure) && !active_motion(u).empty() && widgets::completions::waiting_after(first_job) == 0;
      const bool again = settled && settled_at == last;
      settled_at = settled ? std::optional(last) : std::nullopt;
      return again;
    })) << "the full look's figure with the wings' motion bar, every job of the page back";

    ASSERT_NO_FATAL_FAILURE(drag_turns(wake, window, figure));

    click_label(wake, window, "Glide");
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return active_motion(u) == "Glide"; }));
    EXPECT_TRUE(on_ui(wake, [](Ui&) { EXPECT_EQ(locker::state()->chosen_motion, 3u); }));

    click_kind(wake, window, "Pets");
    ASSERT_TRUE(until_on_ui(wake, [](Ui&) { return locker::state()->selected_kind == locker::kPets; }));
    click_kind(wake, window, "Skin");
    ASSERT_TRUE(until_on_ui(wake, [](Ui&) { return locker::state()->selected_kind == locker::kSkin; }));
    EXPECT_TRUE(on_ui(wake, [&](Ui& u) {
      EXPECT_EQ(stage_figure(u), figure) << "the kept viewer node, not a new build";
      EXPECT_EQ(active_motion(u), "Glide");
    }));

    click_rail(wake, window, "home");
    ASSERT_TRUE(until_on_ui(wake, [](Ui&) { return app::app()->state().borrow()->page == "home"; }));
    click_rail(wake, window, "locker");
    ASSERT_TRUE(until_on_ui(wake, [](Ui&) { return app::app()->state().borrow()->page == "locker"; }));
    EXPECT_TRUE(on_ui(wake, [&](Ui& u) { EXPECT_EQ(stage_figure(u), figure) << "shown at once on return"; }));
  });
}

}  // namespace
}  // namespace dori_launcher::testing
