// The name-style editor in the launcher's real window on an X server (run
// under Xvfb), driven with xdotool: the speed slider dragged (its label
// follows, the file changes, the editor's nodes stay), a colour typed into
// the hex field, and a preset clicked (its card is marked, the header names
// its effect, the file holds it, the editor's nodes stay).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dori/core/data/name_style.hpp"
#include "dori/core/shared/name_style.hpp"
#include "dori/launcher/screens/locker/name_style_editor.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

namespace editor = screens::locker::name_style_editor;
namespace model = dori_core::shared::name_style;

// The editor as the Locker shows it: in a scroll pane in the content host,
// rebuilt in place by its refresh action.
struct HostedEditor {
  NodeId scroll;
  NodeId host;
  editor::Refresh refresh;
  int rebuilds = 0;
};

std::vector<NodeId> nodes_of_type(Ui& ui, NodeId from, std::string_view type) {
  std::vector<NodeId> all{from}, out;
  for (std::size_t i = 0; i < all.size(); ++i) {
    for (const NodeId c : ui.children(all[i])) all.push_back(c);
    if (ui.node(all[i])->type_name == type) out.push_back(all[i]);
  }
  return out;
}

// The editor's eleven nodes and its previews.
std::vector<NodeId> editor_and_previews(Ui& ui, const HostedEditor& h) {
  std::vector<NodeId> out = ui.children(h.host);
  const auto previews = nodes_of_type(ui, h.host, "Canvas");
  out.insert(out.end(), previews.begin(), previews.end());
  return out;
}

// Scrolls the pane so that the node's top stands near the viewport's top.
void scroll_editor_to(Ui& ui, const HostedEditor& h, NodeId node) {
  const double content = ui.node(h.host)->height;
  const double viewport = ui.viewport_bounds(h.scroll).height;
  const double y = ui.bounds_in_scene(node).y - ui.bounds_in_scene(h.host).y - 40;
  ui.set_vvalue(h.scroll, content > viewport ? std::clamp(y / (content - viewport), 0.0, 1.0) : 0.0);
}

// Waits until the saved style, read on this thread once the UI thread has
// flushed its queued writes, passes the test.
template <class Test>
bool saved_soon(const dori_ui::app::Wake& wake, const std::filesystem::path& data, Test test) {
  for (int round = 0; round < 3000; ++round) {
    if (!on_ui(wake, [](Ui&) { editor::flush_writes(); })) return false;
    if (test(dori_core::data::name_style::style(data))) return true;
  }
  return false;
}

// The i-th card of the PRESETS section; none while the editor is not there.
NodeId preset_card(Ui& ui, const HostedEditor& h, std::size_t i) {
  const auto sections = ui.live(h.host) ? ui.children(h.host) : std::vector<NodeId>{};
  if (sections.size() != 11) return {};
  const auto parts = ui.children(sections[1]);
  const auto cards = parts.size() == 2 ? ui.children(parts[1]) : std::vector<NodeId>{};
  return i < cards.size() ? cards[i] : NodeId{};
}

void type_text(const std::string& text) { xdotool({"type", "--delay", "40", text}); }

TEST(LiveNameStyle, DragTheSpeedTypeAColourAndPickAPreset) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  const std::filesystem::path data = shell.world().home.data_dir();
  auto hosted = std::make_shared<HostedEditor>();
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    // The Locker's page is open; the editor goes where its NAME STYLE kind
    // will show it.
    ASSERT_TRUE(on_ui(wake, [](Ui& u) { app::app()->navigate(u, "locker"); }));
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return !u.lookup_all(content_host(), ".locker-kinds").empty() &&
             !finite_motion_under(u, app::app()->shell_handles().window_root);
    }));
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      editor::forget_remembered_style();
      hosted->host = u.vbox({}, 18);
      u.set_padding(hosted->host, {20, 24, 20, 24});
      hosted->scroll = u.scroll_pane(hosted->host);
      u.set_fit_to_width(hosted->scroll);
      u.replace_children(content_host(), {hosted->scroll});
      std::weak_ptr<HostedEditor> weak = hosted;
      hosted->refresh = std::make_shared<const std::function<void(Ui&)>>([weak](Ui& ui) {
        const auto h = weak.lock();
        if (!h || !ui.live(h->host)) return;
        ++h->rebuilds;
        ui.replace_children(h->host, editor::panel(ui, "Steve"));
      });
      editor::ensure_loaded(u, hosted->refresh);
    }));
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      return u.children(hosted->host).size() == 11 &&
             !finite_motion_under(u, app::app()->shell_handles().window_root);
    }));
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { ASSERT_EQ(u.children(hosted->host).size(), 11u) << "the editor stays"; }));

    // The speed slider, dragged from its thumb to the far right.
    NodeId slider, label;
    std::vector<NodeId> before;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      const auto sections = u.children(hosted->host);
      ASSERT_EQ(sections.size(), 11u);
      const NodeId motion = sections[4];
      const auto found = nodes_of_type(u, motion, "Slider");
      ASSERT_EQ(found.size(), 2u);
      slider = found.front();
      label = u.children(*u.node(slider)->parent).back();
      scroll_editor_to(u, *hosted, motion);
      before = nodes_of_type(u, hosted->host, "Slider");
    }));
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto box = u.bounds_in_scene(slider);
      return box.y > 0 && box.y + box.height < u.windows()[app::app()->shell_handles().window].height - 20 &&
             !finite_motion_under(u, app::app()->shell_handles().window_root);
    }));
    dori_ui::ui::Bounds track;
    double value = 0;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      track = u.bounds_in_scene(slider);
      value = u.slider_value(slider);
    }));
    // From the thumb (where the value stands on the track) to past the end.
    const auto at = [](double v) { return std::to_string(std::lround(v)); };
    const double y = track.y + track.height / 2;
    const double x0 = track.x + 8 + (track.width - 16) * (value - 1) / 39;
    xdotool({"mousemove", "--window", window, at(x0), at(y)});
    xdotool({"mousedown", "1"});
    for (int step = 1; step <= 6; ++step) {
      xdotool({"mousemove", "--window", window, at(x0 + (track.x + track.width + 30 - x0) * step / 6), at(y)});
    }
    xdotool({"mouseup", "1"});
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return u.text(label) == "4.0x"; })) << "the label follows";
    ASSERT_TRUE(saved_soon(wake, data, [](const model::NameStyle& s) { return s.speed == 40; })) << "the file changes";
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      EXPECT_EQ(nodes_of_type(u, hosted->host, "Slider"), before) << "no rebuild: the same nodes";
      EXPECT_EQ(hosted->rebuilds, 1) << "only the first build";
    }));

    // A colour typed into the hex field and Enter.
    NodeId field;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      const NodeId colours = u.children(hosted->host)[3];
      field = nodes_of_type(u, colours, "TextField").front();
      scroll_editor_to(u, *hosted, colours);
    }));
    click_at_rest(wake, window, [&](Ui&) { return field; });
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      return u.focused_node(app::app()->shell_handles().window) == std::optional<NodeId>(field);
    })) << "the hex field has the keys";
    xdotool({"key", "ctrl+a"});
    type_text("#00ff00");
    xdotool({"key", "Return"});
    ASSERT_TRUE(saved_soon(wake, data, [](const model::NameStyle& s) { return s.colors.front() == 0x00ff00; }))
        << "the typed colour is saved";

    // A preset card clicked: marked, named in the header, saved, in the
    // same editor.
    const model::Preset& chosen = model::presets()[4];
    std::vector<NodeId> editor_nodes;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { u.set_vvalue(hosted->scroll, 0); }));
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      EXPECT_TRUE(u.live(preset_card(u, *hosted, 4))) << "the editor is there";
      editor_nodes = editor_and_previews(u, *hosted);
    }));
    click_at_rest(wake, window, [&](Ui& u) { return preset_card(u, *hosted, 4); });
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto* card = u.node(preset_card(u, *hosted, 4));
      return card && card->inline_style && card->inline_style->find("-dori-accent-soft") != std::string::npos;
    })) << "the card is marked";
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      const NodeId header = u.children(hosted->host)[0];
      EXPECT_EQ(u.text(u.children(u.children(header)[0])[1]),
                std::string(editor::effect_title(chosen.style.effect)) + " \u00b7 Minecraft");
      EXPECT_EQ(editor_and_previews(u, *hosted), editor_nodes) << "no rebuild: the editor and its previews stay";
      EXPECT_EQ(hosted->rebuilds, 1);
    }));
    EXPECT_TRUE(saved_soon(wake, data, [&](const model::NameStyle& s) { return s == chosen.style; }));
  });
}

}  // namespace
}  // namespace dori_launcher::testing
