// The post editor's page: its top bar, the cover and content sections
// around the Basics and the blocks, the live preview, saving, importing a
// post file and leaving.

#include <fcntl.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/folder_io.hpp"
#include "dori/core/strict_json.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/app/news.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/news/editor.hpp"
#include "dori/launcher/screens/news/news.hpp"
#include "dori/launcher/screens/news/news_ui/article.hpp"
#include "dori/launcher/screens/news/news_ui/cover.hpp"
#include "dori/launcher/screens/news/news_ui/pictures.hpp"
#include "dori/launcher/screens/news/news_ui/reading.hpp"
#include "dori/launcher/screens/news/news_ui/scroll.hpp"
#include "dori/launcher/screens/news/view.hpp"
#include "dori/launcher/widgets/held_animations.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/filechooser/chooser.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "screens/news/view/limits.hpp"

namespace dori_launcher::screens::news::editor {

using dori_ui::ui::Ui;
namespace anim = dori_ui::anim;
namespace fs = std::filesystem;

namespace {

// The largest post file an import reads: a post's text with its blocks,
// its pictures being separate files.
constexpr std::size_t kMaxPostFileBytes = std::size_t{4} << 20;

constexpr const char* kMarkupHint =
    "Text supports **bold**, *italic*, `code` and [links](https://dori.gg).";

// Starts with one empty text block, so a new post opens with something to write in and not with
// the hint for an empty list. It has no "id" and no "published" key; save writes the latter into
// what it sends.
Json new_post() {
  Json post = Json::object();
  post["title"] = "";
  post["summary"] = "";
  post["tag"] = "Update";
  post["blocks"] = Json::array({Json{{"type", "text"}, {"text", ""}}});
  return post;
}

NodeId look_button(Ui& ui, std::string_view text, const char* cls, std::function<void(Ui&)> action) {
  const NodeId button = ui.button(text);
  ui.add_class(button, cls);
  widgets::on_action(ui, button, std::move(action));
  return button;
}

NodeId section(Ui& ui, std::string_view title, NodeId body) {
  const NodeId box = ui.vbox({widgets::text_label(ui, "section-label", title), body}, 10);
  ui.add_class(box, "news-editor-section");
  return box;
}

// The preview timer: one run 160 ms after its last start, freed with the
// page.
void make_preview_timer(Ui& ui, const State& state, NodeId page) {
  // The action holds the state weakly, so the timeline does not keep a closed editor's state
  // alive; if the state is gone, the run does nothing.
  const std::weak_ptr<EditorState> weak = state;
  state->preview_timer = std::make_shared<std::optional<std::size_t>>(
      ui.timeline({anim::KeyFrame{kPreviewDelayMs, {}, anim::make_action([weak](Ui& u) {
                                    if (const State owner = weak.lock()) refresh_preview(u, owner);
                                  })}}));
  widgets::hold_for(ui, page, {state->preview_timer});
}

// Needs state->status_label to exist already and fills state->save_buttons, which set_saving uses
// later.
NodeId top_bar(Ui& ui, const State& state, bool is_new) {
  const bool published = news_ui::flag_key(state->post, "published");
  const NodeId back =
      widgets::back_button(ui, "News", std::make_shared<const std::function<void(Ui&)>>([](Ui& u) { confirm_leave(u); }));
  const NodeId gap = ui.region();
  ui.set_hgrow(gap, dori_ui::layout::kGrowAlways);
  // The labels follow the published flag at the time of building, but the actions do not: the
  // first button saves with false, the second with true. "Unpublish" and "Save draft" are
  // therefore the same call.
  state->save_buttons = {look_button(ui, published ? "Unpublish" : "Save draft", "glass-button",
                                     [state](Ui& u) { save(u, state, false); }),
                         look_button(ui, published ? "Save changes" : "Publish", "primary-button",
                                     [state](Ui& u) { save(u, state, true); })};
  const NodeId row = ui.hbox(
      {back, widgets::text_label(ui, "page-title", is_new ? "New post" : "Edit post"), gap, state->status_label,
       look_button(ui, "Import post...", "glass-button", [state](Ui& u) { import_post(u, state); }),
       state->save_buttons[0], state->save_buttons[1]},
      10);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  return row;
}

NodeId cover_editor(Ui& ui, const State& state) {
  // Shared by the upload button and the drop on the cover. A cover belongs to the post and not to
  // a position, so it is enough to check that the editor state is still there; the block order
  // plays no part.
  const auto on_cover = std::make_shared<const std::function<void(Ui&, const std::string&)>>(
      [weak = std::weak_ptr<EditorState>(state)](Ui& u, const std::string& name) {
        const State owner = weak.lock();
        if (!owner) return;
        // The key is set before the cover is redrawn, as refresh_cover reads it from the post.
        set_post_key(u, owner, "cover", name);
        refresh_cover(u, owner);
      });
  const NodeId buttons =
      ui.hbox({look_button(ui, "Upload image...", "glass-button", [state, on_cover](Ui& u) { pick_image(u, state, on_cover); }),
               look_button(ui, "Remove", "ghost-button", [state](Ui& u) { remove_cover(u, state); })},
              8);
  take_picture_drops(ui, state->cover_holder, state, on_cover);
  return section(
      ui, "Cover image",
      ui.vbox({state->cover_holder, buttons,
               widgets::text_label(ui, "settings-row-hint",
                                   "Wide images look best (16:9 or wider). You can also drop an image here.", true)},
              8));
}

NodeId content_editor(Ui& ui, const State& state) {
  const NodeId add_row = ui.flow_pane({}, 6, 6);
  for (const BlockType& type : BLOCK_TYPES) {
    // One button per entry of BLOCK_TYPES, so an added type shows up here by itself; it still
    // needs its fields in fields_of and any starting keys in add_block.
    ui.insert_child(add_row, Ui::kEnd,
                    look_button(ui, std::string("+ ") + type.label, "mini-button",
                                [state, key = std::string(type.key)](Ui& u) { add_block(u, state, key); }));
  }
  return section(ui, "Content",
                 ui.vbox({state->blocks_holder, add_row, widgets::text_label(ui, "settings-row-hint", kMarkupHint, true)},
                         10));
}

// While a save is on its way, both save buttons wait for it.
void set_saving(Ui& ui, EditorState& state, bool saving) {
  // The flag is what save tests, and the disabled buttons are its visible side; setting both here
  // keeps them in step.
  state.saving = saving;
  for (const NodeId button : state.save_buttons) ui.set_disable(button, saving);
}

}  // namespace

// Creates the empty holders and the status label first, because the builders called after them put
// those nodes into their layouts or fill them. The post is copied into the state, so edits do not
// reach the caller's value; without a post, new_post supplies one.
NodeId build(Ui& ui, const std::optional<Json>& post) {
  const State state = std::make_shared<EditorState>();
  state->post = post ? *post : new_post();
  state->blocks_holder = ui.vbox({}, 10);
  state->preview_holder = ui.stack_pane({});
  state->status_label = widgets::text_label(ui, "news-card-date", "");
  state->cover_holder = ui.stack_pane({});
  state->basics_holder = ui.vbox({}, 0);

  const NodeId bar = top_bar(ui, state, !post);
  refresh_cover(ui, state);
  const NodeId cover = cover_editor(ui, state);
  block_editor(ui, state);
  const NodeId content = content_editor(ui, state);
  const NodeId column = ui.vbox({state->basics_holder, cover, content}, 14);
  ui.set_padding(column, {0, 10, 20, 0});
  basics_editor(ui, state);
  const NodeId column_scroll = news_ui::column_scroll(ui, column);
  // The editing column asks for 470 and has a minimum of 380; the preview frame grows into the
  // width that is left.
  ui.set_min_width(column_scroll, 380);
  ui.set_pref_width(column_scroll, 470);

  const NodeId preview_scroll = news_ui::column_scroll(ui, state->preview_holder);
  ui.set_vgrow(preview_scroll, dori_ui::layout::kGrowAlways);
  const NodeId frame = ui.vbox({widgets::text_label(ui, "news-section-label", "LIVE PREVIEW"), preview_scroll}, 8);
  ui.add_class(frame, "news-preview-frame");
  ui.set_hgrow(frame, dori_ui::layout::kGrowAlways);
  const NodeId main = ui.hbox({column_scroll, frame}, 16);
  ui.set_vgrow(main, dori_ui::layout::kGrowAlways);
  // The first preview is drawn directly, since the timer is made further down and schedule_preview
  // does nothing until then.
  refresh_preview(ui, state);

  const NodeId root = ui.vbox({bar, main}, 14);
  // Attaches the state to the page's root, which is where state_of looks for it.
  ui.set_data(root, state);
  // Comes last because the timer is held for the root node, which has to exist first.
  make_preview_timer(ui, state, root);
  return root;
}

// Expects the root node returned by build, as that is the node the state was attached to.
State state_of(const Ui& ui, NodeId page) { return ui.data_of<EditorState>(page); }

// Builds the whole article again and swaps it in, with no comparison to what was shown before.
// That cost is why the edit handlers go through schedule_preview.
void refresh_preview(Ui& ui, const State& state) {
  const Json copy = state->post;
  ++state->previews;
  ui.replace_children(state->preview_holder, {news_ui::article(ui, copy)});
}

// Restarting the timer gathers quick edits into one redraw: with edits at 0, 100 and 200 ms and a
// delay of 160 ms, the preview is rebuilt once, at about 360 ms. The tests cover a timer not yet
// made, one whose id was cleared and one the Ui no longer knows.
void schedule_preview(Ui& ui, const State& state) {
  if (!state->preview_timer || !*state->preview_timer || !ui.animation(**state->preview_timer)) return;
  ui.stop_animation(**state->preview_timer);
  ui.play(**state->preview_timer);
}

// The cover is drawn from three keys, "cover", "accent" and "tag", so a change to any of them
// shows here after another call.
void refresh_cover(Ui& ui, const State& state) {
  const NodeId view = news_ui::cover(ui, news_ui::text_key(state->post, "cover"), news_ui::text_key(state->post, "accent"),
                                     news_ui::text_key(state->post, "tag"), 12);
  ui.set_pref_height(view, 150);
  ui.replace_children(state->cover_holder, {view});
}

// Appends a block of the given type with the keys its editor starts from: "info" for a callout, an
// empty array for a list. The other types begin with just "type", and their fields show empty text
// until edited.
void add_block(Ui& ui, const State& state, std::string_view key) {
  Json block = Json::object();
  block["type"] = key;
  if (key == "callout") block["style"] = "info";
  if (key == "list") block["items"] = Json::array();
  blocks_mut(*state).push_back(std::move(block));
  block_editor(ui, state);
  schedule_preview(ui, state);
}

// Takes the key out instead of blanking it, so the cover is drawn as for a post that has none.
void remove_cover(Ui& ui, const State& state) {
  if (state->post.is_object()) state->post.erase("cover");
  schedule_preview(ui, state);
  refresh_cover(ui, state);
}

// Checks the title, then sends a copy of the post on a background task. The two handlers run with
// the result: success opens the stored post, failure stays in the editor with its text in the
// status label.
void save(Ui& ui, const State& state, bool publish) {
  // Drops a second call while one is on its way, whichever button it came from.
  if (state->saving) return;
  const std::optional<std::string> title = news_ui::text_key(state->post, "title");
  // A title of nothing but white space counts as missing, and nothing is sent.
  if (!state->post.is_object() || !title || dori::unicode_space::is_blank(*title)) {
    ui.set_text(state->status_label, "Give the post a title first.");
    return;
  }
  // The flag goes into the copy, so a failed save leaves the editor's post as it was. Edits made
  // while the request runs are not part of it.
  Json body = state->post;
  body["published"] = publish;
  ui.set_text(state->status_label, publish ? "Publishing..." : "Saving...");
  set_saving(ui, *state, true);
  kit::run(
      ui,
      [client = app::news_client(*app::app()), body = std::move(body)]() -> kit::Outcome<Json> {
        // A returned string is the failure text and a Json the result. The client was fetched in
        // the capture, before the task began, and may be empty.
        if (!client) return std::string(view::kUnreachable);
        dori_net::social::StoreResult<Json> reply = dori_net::social::news_api::post_json(
            *client, "/v1/admin/news/post", body, dori_net::social::news_api::kFeedLimit);
        if (!reply) return std::move(reply.error().message);
        return std::move(*reply);
      },
      [state](Ui& u, const Json& stored) {
        // Both handlers lift the saving state first; without that the buttons would stay disabled
        // and save would go on returning early.
        set_saving(u, *state, false);
        view::open_post(u, stored, true);
      },
      [state](Ui& u, const std::string& failure) {
        set_saving(u, *state, false);
        u.set_text(state->status_label, failure.empty() ? "Something went wrong" : failure);
      });
}

void import_post(Ui& ui, const State& state) {
  dori_ui::filechooser::ChooserSpec spec("Import a post file");
  spec.filter("Dori post", {"*.json"});
  dori_ui::filechooser::show_open_dialog(ui, spec,
                                         [state](Ui& u, std::string path) { import_file(u, state, std::move(path)); });
}

// Uploads the picture a key refers to and puts the uploaded name in its place. The result is the
// failure text; nullopt means either that the upload worked or that there was nothing to do.
std::optional<std::string> resolve_file_ref(const std::optional<dori_net::social::news::Client>& client, Json& object,
                                            const char* key, const std::string& folder) {
  const std::optional<std::string> value = news_ui::text_key(object, key);
  // "file:" is five characters long, so a value needs at least one more to name a file. Other
  // values, such as the name of a picture already uploaded, stay as they are.
  if (!value || value->size() <= 5 || !value->starts_with("file:")) return std::nullopt;
  const fs::path named = value->substr(5);
  // A relative name is taken from the post file's folder: "file:cover.png" beside /posts/a.json
  // means /posts/cover.png.
  const fs::path file = named.is_absolute() ? named : fs::path(folder) / named;
  news_ui::Upload uploaded = news_ui::upload_file(client, file.string());
  if (auto* failure = std::get_if<std::string>(&uploaded)) return std::move(*failure);
  object[key] = std::get<news_ui::Uploaded>(uploaded).name;
  return std::nullopt;
}

// Reads, parses and resolves the pictures on a task, then replaces the editor's post in one step.
// Until that step the post is untouched, so a failure at any stage leaves the current work in
// place.
void import_file(Ui& ui, const State& state, std::string path) {
  ui.set_text(state->status_label, "Importing...");
  const std::string folder = fs::path(path).parent_path().string();
  // The id and the published flag are taken from the open post before the task starts, so the
  // import changes the content but not which post is being edited.
  const std::optional<std::string> id = news_ui::text_key(state->post, "id");
  const bool published = news_ui::flag_key(state->post, "published");
  kit::run(
      ui,
      [client = app::news_client(*app::app()), path = std::move(path), folder]() -> kit::Outcome<Json> {
        // A FIFO or device is refused at once: the import never waits on one.
        dori::Result<dori_core::folder_io::RegularFile> file = dori_core::folder_io::open_regular_at(AT_FDCWD, path);
        if (!file) return file.error().text();
        // Reads from the descriptor opened above and not from the path again, so the file that was
        // checked is the one that is read. The limit is 4 * 1,048,576 = 4,194,304 bytes.
        dori::Result<std::string> text =
            dori_core::folder_io::read_opened(std::move(file->fd), "the post file", kMaxPostFileBytes);
        if (!text) return text.error().text();
        dori::Result<Json> read = dori_core::strict_json::parse(*text);
        if (!read) return read.error().text();
        Json imported = std::move(*read);
        if (!imported.is_object()) return std::string("not a JSON object");
        // Whatever the file says about these two keys is dropped; the success handler puts the
        // open post's own values back.
        imported.erase("id");
        imported.erase("published");
        if (std::optional<std::string> failure = resolve_file_ref(client, imported, "cover", folder)) return *failure;
        if (imported.contains("blocks") && imported["blocks"].is_array()) {
          // Taken by reference, so the uploaded names land in the imported post. Entries that are
          // not objects are skipped but stay in the list, and the first picture that fails ends
          // the import.
          for (Json& block : imported["blocks"]) {
            if (!block.is_object()) continue;
            if (std::optional<std::string> failure = resolve_file_ref(client, block, "image", folder)) return *failure;
          }
        }
        return imported;
      },
      [state, id, published](Ui& u, Json imported) {
        if (id) imported["id"] = *id;
        // Keeping the flag also keeps the top bar right, as its button labels were chosen from it
        // when the page was built.
        imported["published"] = published;
        state->post = std::move(imported);
        // Raised before block_editor, so the new image blocks record the new count, while block
        // uploads begun for the replaced post no longer match and are dropped.
        ++state->block_order;
        basics_editor(u, state);
        refresh_cover(u, state);
        block_editor(u, state);
        refresh_preview(u, state);
        u.set_text(state->status_label, "Imported - check the preview, then publish.");
      },
      [state](Ui& u, const std::string& failure) {
        import_failed(u, state, failure.empty() ? "Something went wrong" : failure);
      });
}

void import_failed(Ui& ui, const State& state, const std::string& text) {
  ui.set_text(state->status_label, "Import failed: " + text);
}

// Asks whether or not anything was edited, as no record of changes is kept here; the action then
// shows the News page.
void confirm_leave(Ui& ui) {
  app::confirm(ui, "Leave the editor?", "Leave the editor?", "Unsaved changes to this post are lost.",
               [](Ui& u) { show(app::app(), u); });
}

}  // namespace dori_launcher::screens::news::editor
