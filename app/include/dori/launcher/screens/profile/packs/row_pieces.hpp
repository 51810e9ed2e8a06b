#pragma once
// The small builders the rows and grid cards of the installed lists share:
// author line, "BUILT IN" badge, on/off check box, card frame, description
// tooltip, size text, the stack that swaps two nodes, the theme's text
// colour. UI thread.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/canvas/color.hpp"
#include "dori/launcher/screens/profile/packs/pack_tab.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_launcher::screens::instance::packs {

using dori_ui::node::NodeId;

// The nodes a grid card adopts.
struct CardParts {
  std::vector<NodeId> left;   // footer, left to right
  std::vector<NodeId> right;  // footer, after the gap
  NodeId icon;
  NodeId title;
  NodeId subtitle;
  NodeId middle;
  std::optional<NodeId> trailing;  // last in the header
};

// What a row shows of its file itself, read with one stat (of a link
// itself, never its target) off the UI thread; none when it can't be read.
struct FileFacts {
  std::uintmax_t bytes = 0;
  std::int64_t modified_ms = 0;  // modification time, ms since the epoch
};
std::optional<FileFacts> file_facts(const std::filesystem::path& path);
// The same from a status the caller took.
FileFacts file_facts(const struct stat& st);

// "{path}@{modified ms}": a changed file gets a new key.
std::string author_key(const std::filesystem::path& path, std::int64_t modified_ms);

// "by {author}" (empty for no author), from the process's author cache or a
// background lookup; empty without a lookup when the file can't be read.
NodeId author_label(dori_ui::ui::Ui& ui, const std::filesystem::path& path, const std::optional<FileFacts>& facts,
                    const std::optional<std::string>& project_id);

// The client mod's feature that makes the mod redundant: by exact slug,
// else by a pattern in the lower-cased name.
std::optional<std::string_view> builtin_feature(const std::optional<std::string>& slug, std::string_view name);
// "BUILT IN" with the logo and a tooltip naming the feature, when there is one.
std::optional<NodeId> builtin_badge(dori_ui::ui::Ui& ui, const std::optional<std::string>& slug, std::string_view name);

// The row's on/off check box; a click switches the file through
// set_file_enabled and refreshes the list.
NodeId enabled_check_box(dori_ui::ui::Ui& ui, const PackTabPtr& tab, const std::filesystem::path& path, bool disabled,
                         const ListRefresh& refresh);

// A grid card holding the parts: (card root, footer).
std::pair<NodeId, NodeId> card(dori_ui::ui::Ui& ui, const CardParts& parts);

// A card's statistic: the icon ("download", "heart") before the short count;
// never narrower than its text.
NodeId stat_label(dori_ui::ui::Ui& ui, std::string_view icon, std::uint64_t count);

// The trimmed text as a wrapping tooltip; nothing for a blank text.
void description_tooltip(dori_ui::ui::Ui& ui, NodeId node, const std::optional<std::string>& text);

// "{:.1} MB" of the file's size; empty when it can't be read.
std::string size_text(const std::optional<FileFacts>& facts);

// A 132 px StackPane of the two; showing `second` hides `first` and back.
NodeId swap_stack(dori_ui::ui::Ui& ui, NodeId first, NodeId second);

// The theme's text colour.
dori_canvas::color::Color text_color();

}  // namespace dori_launcher::screens::instance::packs
