#pragma once
// What changed between the installed version of a catalogue project and the
// one about to be installed: the release notes of every version in between,
// newest first, as plain styled lines; and a short plain preview of one
// version's notes.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/modrinth/records.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::instance::changelog {

// What one changelog asks the catalogue for.
struct Request {
  std::string project_id;
  std::string game_version;  // the profile's, empty when it has none
  std::string project_type;  // "mod", "resourcepack", "shader", ...
  dori_core::modrinth::ProjectVersion target;
  std::optional<std::string> installed_id;
};

// The install dialog's changelog area: what `show` reads.
struct ViewState {
  dori_core::instance::Instance profile;
  std::string project_type;
  std::optional<std::string> installed_id;
  std::shared_ptr<const std::vector<dori_core::modrinth::ProjectVersion>> versions;  // the combo box's items
  dori_ui::node::NodeId combo;
  dori_ui::node::NodeId host;
};

// The box a pending changelog fills.
struct Box {
  dori_ui::node::NodeId box;
  dori_ui::node::NodeId placeholder;
  dori_ui::node::NodeId heading;
};

inline constexpr std::size_t kShownVersions = 8;
inline constexpr std::size_t kLinesPerVersion = 41;
inline constexpr std::size_t kPreviewChars = 420;

// Builds a new changelog box for the combo box's selected version in the
// host (dropping the old one and its pending result) and starts `between`
// on a background task. Nothing without a selection. UI thread.
void show(const ViewState& state, dori_ui::ui::Ui& ui);

// Newest first by publication date compared as text, undated last; equal
// dates keep their order.
void sort_newest_first(std::vector<dori_core::modrinth::ProjectVersion>& versions);

// The versions from the fetched list to show for the request: those
// published after the installed one up to the target, newest first; the
// target alone when there is no such range.
std::vector<dori_core::modrinth::ProjectVersion> pick_between(std::vector<dori_core::modrinth::ProjectVersion> versions,
                                                               const Request& request);
// Fetches the project's versions and picks; the target alone when the
// catalogue can't be asked. Worker thread.
std::vector<dori_core::modrinth::ProjectVersion> between(const Request& request);
// Replaces the placeholder by the versions' sections; nothing when the box
// is gone. UI thread.
void fill(dori_ui::ui::Ui& ui, const Box& box, const std::vector<dori_core::modrinth::ProjectVersion>& versions);

// "today", "yesterday", "{} days ago", "{} month(s) ago", "{} year(s) ago";
// empty for an absent or unreadable date. Reads the process clock.
std::string relative_date(const std::optional<std::string>& published);
// The text after a list marker ("-", "*", "+" or "1."), none for other lines.
std::optional<std::string> list_item_text(std::string_view line);
// The text without images, link targets, HTML tags, bold markers and
// backticks, trimmed.
std::string clean_inline(std::string_view text);
// Every occurrence of `what` taken out of the text.
void erase_all(std::string& text, std::string_view what);
// The lines at line feeds, a carriage return before each feed dropped.
std::vector<std::string_view> lines_of(std::string_view text);
// The notes as plain lines, at most 420 characters and "…".
std::string preview(const std::optional<std::string>& changelog);

}  // namespace dori_launcher::screens::instance::changelog
