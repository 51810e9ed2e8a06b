// The Locker's look controls in the launcher's real window on an X server
// (run under Xvfb), driven with xdotool: dragging the wings' Size slider
// moves its value at every step and writes the look only when let go; a
// kill-effect colour swatch takes the white border without a rebuild.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dori/core/data/kill_fx.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/wait.hpp"
#include "live/live_shell.hpp"
#include "start/emote_world.hpp"
#include "start/wing_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace locker = screens::locker::view;
namespace fs = std::filesystem;

// Three tests each start their own launcher against a fixture server and open one Locker kind
// through open_kind. UI state is read only inside on_ui and until_on_ui callbacks, which copy node
// ids and scene boxes out to the test's thread; there they become pointer coordinates for xdotool.
// Results are then polled for, since input, animation and file writes finish on their own time.
// The drag and swatch tests end at the saved data, the hover test at the node tree.
constexpr const char* kCatalogue = R"({"items":[{"id":"wings_angel","type":"wings","name":"Angel Wings"}]})";

// The label showing the Size slider's value, and the slider.
std::pair<NodeId, NodeId> size_row(Ui& ui) {
  // Pairs the first slider with the first monospaced label under the content host, so the Size row
  // has to come first in both lookups. Until both exist the ids are default ones, which is why
  // callers test them with live before using them.
  const std::vector<NodeId> sliders = ui.lookup_all(content_host(), ".slider");
  const std::vector<NodeId> values = ui.lookup_all(content_host(), ".t-mono");
  if (sliders.empty() || values.empty()) return {};
  return {values.front(), sliders.front()};
}

// A file not yet written reads as empty text, so "nothing saved so far" can be compared like any
// other content.
std::string file_text(const fs::path& file) { return fs::exists(file) ? dori::testsupport::read_file(file) : ""; }

// Opens the Locker on the kind with Steve signed in, owning the angel wings.
void open_kind(const dori_ui::app::Wake& wake, std::uint8_t kind,
               std::optional<std::string> kill_effect) {
  ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
    sign_in_steve();
    // The wallet these tests serve has an empty owned list, so ownership of the wings comes from
    // this backend instead.
    dori_core::network::install(std::make_shared<Owning>(std::vector<std::string>{"wings_angel"}));
    *locker::state() = locker::LockerState{};
    // Set after the state is replaced, which would wipe both choices, and before navigate, so the
    // page is opened with them in place. All of it runs in one UI callback.
    locker::state()->selected_kind = kind;
    locker::state()->chosen_kill_effect = kill_effect;
    app::app()->navigate(u, "locker");
  }));
}

TEST(LiveLockerSections, DraggingSizeMovesItsValueAndSavesOnlyWhenLetGo) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  const fs::path data = shell.world().home.data_dir();
  dori::testsupport::write_file(data / "cache" / "cosmetics" / "launcher-catalog.json", kCatalogue);
  shell.world().server.route("GET", "/v1/store/wallet", dori::testsupport::Reply::json(R"({"balance":0,"owned":[]})"));
  const fs::path wings = dori_core::settings::account_config_path(data, "cosmetics-wings.json");
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    open_kind(wake, 2, std::nullopt);
    dori_ui::ui::Bounds box, thumb;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      // Bounds taken during an animation would be out of date by the time the pointer gets there,
      // so each poll starts over while anything is still moving.
      if (finite_motion_under(u, app::app()->shell_handles().window_root)) return false;
      const auto [value, slider] = size_row(u);
      if (!u.live(slider)) return false;
      box = u.bounds_in_scene(slider);
      // The thumb is the slider's second child. The live check above has to come first, because
      // the node is dereferenced here.
      thumb = u.bounds_in_scene(u.node(slider)->children.at(1));
      // A width over 100 shows the slider has been laid out, and keeps the drag's steps, each a
      // fifth of the width, more than 20 pixels apart.
      return box.width > 100;
    })) << "the look card never showed at rest";
    const std::string before = file_text(wings);
    // The press lands on the thumb's centre, and the whole drag keeps this height so that only x
    // changes.
    const long y = std::lround(thumb.y + thumb.height / 2);
    long x = std::lround(thumb.x + thumb.width / 2);
    xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "mousedown", "1"});
    std::string shown;
    for (int step = 1; step <= 4; ++step) {
      // Targets sit at one to four fifths of the track, never at its ends: with box.x 200 and
      // width 300 they are 260, 320, 380 and 440.
      x = std::lround(box.x + box.width * step / 5.0);
      xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
      // Waits for the label to differ from the last text seen, which also proves the move was
      // handled before the file is checked. The row is looked up again on each poll, so a replaced
      // label would still be found.
      ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
        const std::string now = u.text(size_row(u).first);
        if (now == shown) return false;
        shown = now;
        return true;
      })) << "step " << step << " left the value at " << shown;
      EXPECT_EQ(file_text(wings), before) << "written while dragging, step " << step;
    }
    // The button is released where the last step left the pointer; only now may the look reach the
    // disk.
    xdotool({"mouseup", "1"});
    ASSERT_TRUE(until_on_ui(wake, [&](Ui&) { return file_text(wings).find("perWing") != std::string::npos; }))
        << "the release saved nothing";
  });
}

TEST(LiveLockerSections, ASwatchClickMovesTheWhiteBorderWithoutARebuild) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  shell.world().server.route("GET", "/v1/store/wallet", dori::testsupport::Reply::json(R"({"balance":0,"owned":[]})"));
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    open_kind(wake, 6, "free_confetti");
    NodeId body, cyan;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      if (finite_motion_under(u, app::app()->shell_handles().window_root)) return false;
      const std::optional<NodeId> title = find_text(u, content_host(), "Colour (Color Burst, Confetti Rain)");
      if (!title) return false;
      // Walks from the title to its parent, whose second child is the row of swatches; the fifth
      // swatch in it is the one clicked.
      const NodeId row = u.children(*u.node(*title)->parent).at(1);
      cyan = u.children(row).at(4);
      // The page body's id is kept from before the click. A rebuild would put a new node in its
      // place, so finding the same id afterwards shows the page was only restyled.
      body = u.children(app::app()->shell_handles().content_host).back();
      return true;
    })) << "the swatches never showed";
    click(wake, window, cyan);
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const dori_ui::node::Node* n = u.node(cyan);
      // The node is looked up again and may be gone, hence the null checks ahead of the style.
      return n && n->inline_style && n->inline_style->ends_with("white;");
    })) << "the clicked swatch has no white border";
    EXPECT_TRUE(on_ui(wake, [&](Ui& u) {
      EXPECT_EQ(u.children(app::app()->shell_handles().content_host).back(), body);
    }));
    // The colour is written on a worker.
    const fs::path data = shell.world().home.data_dir();
    // The mask drops the top byte and compares only the colour: 0xFF3FF0FF and 0x003FF0FF both
    // give 0x3FF0FF.
    EXPECT_TRUE(dori::testsupport::eventually(
        [&] { return (dori_core::data::kill_fx::free_color(data) & 0xFFFFFF) == 0x3FF0FF; }))
        << "the colour was never written";
  });
}

TEST(LiveLockerSections, HoveringAWingsCardShowsTheLiveViewAfter160Ms) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  const fs::path data = shell.world().home.data_dir();
  const dori_core::Json catalogue{{"items", {wing_item(data, "angel", "Angel Wings")}}};
  dori::testsupport::write_file(data / "cache" / "cosmetics" / "launcher-catalog.json", catalogue.dump());
  shell.world().server.route("GET", "/v1/store/wallet", dori::testsupport::Reply::json(R"({"balance":0,"owned":[]})"));
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    open_kind(wake, 2, std::nullopt);
    NodeId still, holder;
    dori_ui::ui::Bounds box;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      if (finite_motion_under(u, app::app()->shell_handles().window_root)) return false;
      for (const NodeId view : u.lookup_all(content_host(), "ImageView")) {
        const auto* picture = u.node(view)->kind.get<dori_ui::node::ImageViewData>();
        // A fit height of 92 tells the cell's picture from other image views, and a null image
        // means it has not loaded yet, so the poll goes on.
        if (!picture || picture->fit_height != 92 || !picture->image) continue;
        still = view;
        holder = *u.node(view)->parent;
        box = u.bounds_in_scene(holder);
        return box.width > 8;
      }
      return false;
    })) << "the wings cell never showed its picture";
    // The holder has one child, the still picture, until the live view joins it as a second.
    const auto live_view = [&](Ui& u) { return u.live(holder) && u.children(holder).size() == 2; };
    // The clock starts before the pointer moves, so the measured time includes xdotool's own run
    // and can only be longer than the hover delay. It is a lower bound: a view seen after 120 ms
    // fails, a late one passes until the poll gives up.
    const auto entered = std::chrono::steady_clock::now();
    xdotool({"mousemove", "--window", window, std::to_string(std::lround(box.x + box.width / 2)),
             std::to_string(std::lround(box.y + box.height / 2))});
    ASSERT_TRUE(until_on_ui(wake, live_view)) << "no live view under the pointer";
    EXPECT_GE(std::chrono::steady_clock::now() - entered, std::chrono::milliseconds(160));
    // The still picture stays in the tree and is only made transparent, so leaving the card can
    // bring it back without loading it again.
    EXPECT_TRUE(on_ui(wake, [&](Ui& u) { EXPECT_EQ(u.node(still)->opacity, 0); }));
    xdotool({"mousemove", "--window", window, "2", "2"});
    // Both halves of the swap must be undone: the live view removed and the still picture opaque
    // again.
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return u.children(holder).size() == 1 && u.node(still)->opacity == 1; }))
        << "the live view stayed after the pointer left";
  });
}

}  // namespace
}  // namespace dori_launcher::testing
