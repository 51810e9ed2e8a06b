#pragma once
// The staff's post editor page: the Basics, the cover and the blocks of one
// working post on the left, its live preview on the right. Every edit is
// written into the working post at once; the preview follows 160 ms after
// the last one. Pictures are picked or dropped and uploaded to the
// service, a post file can be imported, and the post is saved as a draft
// or published, after which its post page shows what the service stored.

#include <array>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/net/social/news.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::news::editor {

using dori_core::Json;
using dori_ui::node::NodeId;

// The quiet time after an edit before the preview is built again.
inline constexpr double kPreviewDelayMs = 160;

// One page's working post and the nodes its parts fill; shared by the
// page's handlers and the completions of its requests. UI thread only.
struct EditorState {
  Json post;
  NodeId blocks_holder;
  NodeId preview_holder;
  // The preview timer's animation slot, empty once the page is gone.
  std::shared_ptr<std::optional<std::size_t>> preview_timer;
  NodeId status_label;
  NodeId cover_holder;
  NodeId basics_holder;
  // "Save draft" and "Publish", both disabled while a save is on its way:
  // a second one would store a new post twice.
  std::array<NodeId, 2> save_buttons;
  bool saving = false;
  // How many previews were built: what the edits cost.
  std::size_t previews = 0;
  // Counts the changes that move blocks to other positions (a move, a
  // removal, an import): an upload started before one writes nowhere.
  std::uint64_t block_order = 0;
};
using State = std::shared_ptr<EditorState>;

// The block types a post may hold, in the add row's order.
struct BlockType {
  const char* key;
  const char* label;
};
inline constexpr std::array<BlockType, 7> BLOCK_TYPES{{{"heading", "Heading"},
                                                       {"text", "Text"},
                                                       {"image", "Image"},
                                                       {"callout", "Callout"},
                                                       {"list", "List"},
                                                       {"divider", "Divider"},
                                                       {"button", "Button"}}};

// The page for a copy of the post, or for a new post without one; the
// caller shows it.
NodeId build(dori_ui::ui::Ui& ui, const std::optional<Json>& post);
// The state of a page `build` returned; null for any other node.
State state_of(const dori_ui::ui::Ui& ui, NodeId page);

// ---- The page ---------------------------------------------------------------

// "Save draft" / "Unpublish" (false) and "Publish" / "Save changes" (true):
// sends the whole post with "published" set; the reply opens on its page.
// One save at a time: while one is on its way both buttons are disabled
// and a call does nothing.
void save(dori_ui::ui::Ui& ui, const State& state, bool publish);
// "Import post...": a post file chosen in the open dialog replaces the
// working post. Nothing happens when no file is chosen (or no dialog shows).
void import_post(dori_ui::ui::Ui& ui, const State& state);
// Reads the post file, uploads the pictures its "file:" names point to and
// replaces the working post with it (keeping the post's "id" and
// "published"); a failure shows as "Import failed: {}".
void import_file(dori_ui::ui::Ui& ui, const State& state, std::string path);
// Replaces the value at the key, a "file:" reference (relative to the
// folder unless absolute), by the name of the picture it names, uploaded.
// Other values stay. The file must be a picture: a post file is someone
// else's, and may name any local file. Blocks: the import's work.
std::optional<std::string> resolve_file_ref(const std::optional<dori_net::social::news::Client>& client, Json& object,
                                            const char* key, const std::string& folder);
void import_failed(dori_ui::ui::Ui& ui, const State& state, const std::string& text);

// Builds the preview from a copy of the post now.
void refresh_preview(dori_ui::ui::Ui& ui, const State& state);
// Builds the preview 160 ms after the last call.
void schedule_preview(dori_ui::ui::Ui& ui, const State& state);
// Builds the cover view from the post's cover, accent and tag.
void refresh_cover(dori_ui::ui::Ui& ui, const State& state);
// Appends a new block of the type and builds the blocks again.
void add_block(dori_ui::ui::Ui& ui, const State& state, std::string_view key);
// "Remove": the post has no cover any more.
void remove_cover(dori_ui::ui::Ui& ui, const State& state);
// The back button: asks, and on "OK" opens News.
void confirm_leave(dori_ui::ui::Ui& ui);

// ---- Basics and blocks ------------------------------------------------------

// Fills the Basics holder from the post: title, summary, tag, version,
// accent and pinned, each written into the post as it changes.
void basics_editor(dori_ui::ui::Ui& ui, const State& state);
// Builds the block editors anew from the post's blocks.
void block_editor(dori_ui::ui::Ui& ui, const State& state);
// The post's "blocks" array, made an empty one first when it is none.
Json& blocks_mut(EditorState& state);
// Writes the block's key; nothing for a position past the end or a block
// that is no object.
void set_block_key(EditorState& state, std::size_t index, const char* key, Json value);
// Writes the post's key as text, or removes it without a value; then the
// preview follows.
void set_post_key(dori_ui::ui::Ui& ui, const State& state, const char* key, const std::optional<std::string>& value);
// A list block's items from its text: one a line, leading white space and
// a leading run of "*", "-" and "•" cut, then white space at both ends;
// empty lines dropped.
Json list_items(std::string_view text);
// Shows the block's picture in the holder, in the post's accent.
void fill_block_image(dori_ui::ui::Ui& ui, const State& state, NodeId holder, const Json& block);
// The colour as "#rrggbb".
std::string color_hex(const dori_ui::color::Color& color);

// ---- Pictures ---------------------------------------------------------------

// What a finished upload does with the picture's name. UI thread, at most
// once, only after a successful upload.
using UploadCallback = std::shared_ptr<const std::function<void(dori_ui::ui::Ui&, const std::string&)>>;

// "Upload image..." / "Replace image...": the first file chosen is uploaded.
void pick_image(dori_ui::ui::Ui& ui, const State& state, UploadCallback callback);
// Files dragged over a picture preview may be dropped there (no type is
// checked).
void accept_file_drag(dori_ui::ui::Ui& ui, dori_ui::event::InputEvent& event);
// The drop handler of a picture preview: the first dropped file is uploaded.
std::function<void(dori_ui::ui::Ui&, dori_ui::event::InputEvent&)> drop_picture(const State& state,
                                                                                UploadCallback callback);
// Makes the node a picture drop target with the callback.
void take_picture_drops(dori_ui::ui::Ui& ui, NodeId target, const State& state, UploadCallback callback);
// Uploads the file; "Uploading {}...", then "Image uploaded." and the
// callback, or "Upload failed: {}".
void upload(dori_ui::ui::Ui& ui, const State& state, std::string path, UploadCallback callback);

}  // namespace dori_launcher::screens::news::editor
