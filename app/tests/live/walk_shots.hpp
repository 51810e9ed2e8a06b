#pragma once
// The pictures of a walk through the launcher in the real window: each step
// waits for the window at rest, checks that no shown text holds an internal
// word, and leaves a picture of the screen in {DORI_WALK_SHOTS} when that
// folder is given.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dori/launcher/app/app.hpp"
#include "dori/spawn.hpp"
#include "dori/testsupport/player_text.hpp"
#include "dori/ui/ui/ui.hpp"
#include "live/live_shell.hpp"
#include "live/on_ui.hpp"
#include "live/sign_in_window.hpp"

namespace dori_launcher::testing {

// The texts a player reads in the open windows and their dialogs: shown
// nodes only, a field's typed text left out.
inline std::vector<std::string> shown_texts(dori_ui::ui::Ui& u) {
  std::vector<std::string> out;
  std::function<void(dori_ui::node::NodeId)> walk = [&](dori_ui::node::NodeId id) {
    const dori_ui::node::Node* n = u.node(id);
    if (!n || !n->visible || n->opacity <= 0) return;
    if (n->type_name == "TextField" || n->type_name == "TextArea") return;
    if (const std::string t = u.text(id); !t.empty() && !n->internal) out.push_back(t);
    for (const dori_ui::node::NodeId child : n->children) walk(child);
  };
  for (const dori_ui::ui::Window& w : u.windows()) {
    if (!w.open) continue;
    walk(w.root);
    for (const dori_ui::node::NodeId layer : w.layers) walk(layer);
  }
  return out;
}

// Nothing in the window or its dialogs moves and its last change is painted.
inline bool at_rest(dori_ui::ui::Ui& u) {
  const std::size_t window = app::app()->shell_handles().window;
  if (finite_motion_under(u, app::app()->shell_handles().window_root)) return false;
  for (const dori_ui::node::NodeId layer : u.windows()[window].layers) {
    if (finite_motion_under(u, layer)) return false;
  }
  return !u.windows()[window].needs_repaint;
}

// Once the window is at rest: no shown text holds an internal word, and a
// picture of the whole screen goes to {DORI_WALK_SHOTS}/{name}.png when that
// folder is given (for a person to look at, never compared).
inline void snap(const dori_ui::app::Wake& wake, const std::string& name) {
  ASSERT_TRUE(dori_ui::testing::until_on_ui(wake, at_rest)) << name;
  std::vector<std::string> texts;
  ASSERT_TRUE(dori_ui::testing::on_ui(wake, [&](dori_ui::ui::Ui& u) { texts = shown_texts(u); }));
  for (const std::string& t : texts) EXPECT_FALSE(dori::testsupport::internal_word(t)) << name << ": " << t;
  const char* folder = std::getenv("DORI_WALK_SHOTS");
  if (!folder) return;
  const std::string out = std::string(folder) + "/" + name + ".png";
  auto ran = dori::spawn::run({"sh", "-c", "xwd -root -silent | /usr/bin/convert-im6.q16 xwd:- \"$0\"", out},
                              dori::spawn::Stderr::Merge);
  EXPECT_TRUE(ran && ran->code == 0) << name << ": " << (ran ? ran->bytes : ran.error().full());
}

// The node showing the text in the main window or its dialogs.
inline std::optional<dori_ui::node::NodeId> in_window_or_dialog(dori_ui::ui::Ui& u, const std::string& text) {
  if (auto hit = find_text(u, app::app()->shell_handles().window_root, text)) return hit;
  return in_layers(u, text);
}

// From a sign-in window that Play opened: the code road, with a picture of
// the window and one of the code, until the approval has signed in.
inline void sign_in_with_the_code(const dori_ui::app::Wake& wake, const std::string& window_shot,
                                  const std::string& code_shot) {
  using dori_ui::testing::until_on_ui;
  const std::optional<std::string> form = sign_in_window();
  ASSERT_TRUE(form) << "Play opened no sign-in window";
  ASSERT_TRUE(until_on_ui(wake, [](dori_ui::ui::Ui& u) { return u.live(in_sign_in(u, "Sign in to play.")); }));
  snap(wake, window_shot);
  click_in_sign_in(wake, *form, [](dori_ui::ui::Ui& u) { return in_sign_in(u, "Trouble? Use a code instead"); });
  ASSERT_TRUE(until_on_ui(wake, [](dori_ui::ui::Ui& u) { return u.live(in_sign_in(u, "ABCD-EFGH")); }))
      << "the code never showed";
  snap(wake, code_shot);
  ASSERT_TRUE(until_on_ui(wake, [](dori_ui::ui::Ui& u) {
    return !open_sign_in(u) && app::app()->account().has_value();
  })) << "the approval did not sign in";
}

}  // namespace dori_launcher::testing
