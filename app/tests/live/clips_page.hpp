#pragma once
// The Clips page as its real-window tests reach it: the profile's clip
// folder, the rail's Clips and the grid's cards.

#include <filesystem>
#include <string>
#include <vector>

#include "dori/core/instance/paths.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/shell/nav_rail.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {

// The profile "live" stored in the data folder with its clip folder made;
// the clip folder.
inline std::filesystem::path live_clip_folder(const std::filesystem::path& data) {
  save_live_profile(data);
  const std::filesystem::path clips = dori_core::instance::dir(data, "live") / "dori-clips";
  std::filesystem::create_directories(clips);
  return clips;
}

// The cards of the page's grid (UI thread).
inline std::vector<NodeId> clip_cards(Ui& u) { return u.lookup_all(content_host(), ".clip-card"); }

// Opens the Clips page from the rail.
inline void open_clips_page(const dori_ui::app::Wake& wake, const std::string& window) {
  click_at_rest(wake, window, [](Ui&) -> NodeId {
    return app::app()->shell_handles().rail->item_for("clips").value_or(NodeId{});
  });
}

// Opens the Clips page and, once its grid shows a card, the first clip.
inline void open_first_clip(const dori_ui::app::Wake& wake, const std::string& window) {
  open_clips_page(wake, window);
  ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return !clip_cards(u).empty(); }));
  click_at_rest(wake, window, [](Ui& u) { return clip_cards(u).front(); });
}

}  // namespace dori_launcher::testing
