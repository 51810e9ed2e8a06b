#pragma once
// The Friends page's view record: what survives a rebuild of the friends
// area. It hangs on the friends area's root node as typed node data, so it
// goes with the root; closures keep the root's handle and look it up again.
// UI thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "dori/launcher/app/borrow_cell.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::social::friends {

using dori_ui::node::NodeId;

struct View {
  std::string chat_draft;  // the chat input's text
  std::string add_text;    // the add-friend field's text
  std::string notice;      // the line under the requests panel; empty: none
  std::optional<std::string> selected;  // the selected friend's uuid
  std::set<std::string> loaded;         // conversations asked for while the page lives
  std::set<std::string> load_failed;    // conversations whose last load failed
  std::optional<NodeId> add_field;      // of the current build
  std::optional<NodeId> chat_host;      // the row [body, drawer] while a chat shows
  std::optional<NodeId> body;           // the column [header, list] of the current build
  std::optional<NodeId> messages;       // the open chat's list of message rows
  std::string messages_with;            // whose conversation that list shows
  std::optional<std::int64_t> newest;   // the id of its last row; none while it says hi
  double list_scroll = 0;               // the friend list's vertical scroll value, kept across rebuilds
  // The list's rows of the builds so far by key ("friend ", "blocked " or
  // "request " and the player's id), each with what it shows: a rebuild
  // takes a row whose look is the same instead of building it again.
  std::map<std::string, std::pair<std::string, NodeId>> rows;
  bool chat_open = false;
  bool drawer_shown = false;       // the drawer's opening has played
  bool add_field_focused = false;  // the add-friend field had the focus at the last rebuild
  bool notice_is_error = false;
  bool rebuild_queued = false;
  bool chat_refresh_queued = false;
  // The page was in a window and has left it: it goes over the frames
  // after, and a late answer or social change builds nothing in it.
  bool left = false;
};

using ViewCell = app::BorrowCell<View>;

// The view record on `node` itself (not its ancestors); none for a stale
// node or one without it.
std::shared_ptr<ViewCell> view_of(const dori_ui::ui::Ui& ui, NodeId node);
// A new view record on the root.
std::shared_ptr<ViewCell> attach_view(dori_ui::ui::Ui& ui, NodeId root);

// One rebuild of the friends area at the next frame however often asked.
void queue_rebuild(dori_ui::ui::Ui& ui, NodeId root);
// One refresh of the open chat drawer at the next frame however often asked.
void queue_chat_refresh(dori_ui::ui::Ui& ui, NodeId root);
// The host's children become [its first child, drawer]; the old drawer is
// destroyed. The host must have two children.
void replace_chat_column(dori_ui::ui::Ui& ui, NodeId host, NodeId drawer);

// Set by "party" navigation just before the page is built; the build reads
// and clears it. UI thread.
bool& party_requested();
// Whether the BLOCKED group shows its rows; kept across visits. UI thread.
bool& blocked_expanded();

}  // namespace dori_launcher::screens::social::friends
