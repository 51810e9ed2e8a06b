/*
 * Carries what the settings controls say to where it is kept: the stored settings, the game's menu
 * key file, a web code label or the clipboard. Handlers read their widgets first and pass plain
 * values on. Server, file and token work runs away from the UI, and its callback gets a Ui to show
 * the outcome. The handlers of the memory card share one MemoryCard and store through memory_sync,
 * while the search works on the text of the labels already built.
 */
#include "dori/launcher/screens/settings/controls.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "dori/core/files/files.hpp"
#include "dori/core/files/text.hpp"
#include "dori/core/json.hpp"
#include "dori/core/settings/settings.hpp"
#include "dori/core/unicode_case.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/start.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/screens/account/sign_in.hpp"
#include "dori/launcher/screens/settings/page.hpp"
#include "dori/launcher/screens/social/on_its_way.hpp"
#include "dori/launcher/screens/store/coins/checkout.hpp"
#include "dori/launcher/screens/store/item_pages/look_writer.hpp"
#include "dori/launcher/widgets/open_folder.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/net/social/api.hpp"
#include "dori/system/ai_api.hpp"
#include "dori/system/game/instant_play.hpp"
#include "dori/thread.hpp"
#include "dori/ui/clipboard.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::settings {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// The state is read before change_settings is called, so the change carries a plain bool and needs
// neither the Ui nor the node later.
void setting_toggle(dori_ui::ui::Ui& ui, dori_ui::node::NodeId check_box, bool dori_core::settings::Settings::*key) {
  const bool on = widgets::is_selected(ui, check_box);
  change_settings([on, key](dori_core::settings::Settings& s) { s.*key = on; });
}

// The setting is stored in any case; the service is told only if there is one.
void instant_play_toggle(dori_ui::ui::Ui& ui, dori_ui::node::NodeId check_box) {
  setting_toggle(ui, check_box, &dori_core::settings::Settings::instant_play);
  const std::shared_ptr<const app::Services>& services = app::app()->services();
  if (!services || !services->instant_play) return;
  if (widgets::is_selected(ui, check_box)) {
    // Who is signed in is read on the service's thread: a damaged accounts
    // file is retried there for half a second.
    services->instant_play->switched_on([accounts = services->accounts] { return app::play_session(accounts); });
  } else {
    (void)dori::thread::spawn_detached("", [game = services->instant_play] { game->release(); });
  }
}

// The range runs from 2048 MB to the PC's memory less 2048, and a PC under 6144 MB counts as one
// with 6144. So 16384 gives a top of 14336 and 4096 gives 4096, and the top never falls below the
// lower end.
NodeId memory_slider(Ui& ui, std::int32_t stored_mb, std::int64_t pc_mb) {
  const double top = static_cast<double>(std::max<std::int64_t>(pc_mb, 6144) - 2048);
  // A stored amount above the top is lowered for the display: 8192 on a PC with 8192 MB starts the
  // slider at 6144.
  const NodeId slider = ui.slider(2048, top, std::min<double>(stored_mb, top));
  if (auto* data = ui.node(slider)->kind.get<dori_ui::node::SliderData>()) {
    data->block_increment = 512;
    data->major_tick_unit = 1024;
    data->minor_tick_count = 0;
  }
  ui.set_pref_width(slider, 200);
  return slider;
}

// Rounds to the nearest multiple of 256: 3000 / 256 is 11.72, which becomes 12 and gives 3072. The
// label and the stored value both go through here, so they agree.
std::int32_t memory_amount(double slider_value) { return static_cast<std::int32_t>(std::round(slider_value / 256) * 256); }

std::string memory_text(double slider_value) {
  return dori_core::files::format_decimal(memory_amount(slider_value) / 1024.0, 1) + " GB";
}

void memory_sync(Ui& ui, MemoryCard& card) {
  const std::optional<std::size_t> mode = ui.selected_index(card.mode);
  // No choice hides the amount as "Automatic" does, yet stores FIXED.
  const bool automatic = mode == 0u;
  if (card.amount_row) ui.set_visible(*card.amount_row, mode && !automatic);
  const std::int32_t amount = memory_amount(ui.slider_value(card.slider));
  ui.set_text(card.value, memory_text(ui.slider_value(card.slider)));
  // While `ready` is false the call only sets it and stops here. Setting up the card therefore
  // stores nothing, even where memory_slider had to lower the stored amount.
  if (!std::exchange(card.ready, true)) return;
  const std::optional<std::size_t> collector = ui.selected_index(card.collector);
  using dori_core::settings::GarbageCollector;
  // No selection, or an index other than 1 and 2, means Auto.
  const GarbageCollector gc = collector == 1u ? GarbageCollector::G1
                              : collector == 2u ? GarbageCollector::Zgc
                                                : GarbageCollector::Auto;
  // Plain values for the change the writer keeps: an optional here draws a
  // false warning from GCC.
  const bool has_shader_cache = card.shader_cache.has_value();
  const bool shader_cache = has_shader_cache && widgets::is_selected(ui, *card.shader_cache);
  change_settings([automatic, amount, gc, has_shader_cache, shader_cache](dori_core::settings::Settings& s) {
    s.memory_mode = automatic ? dori_core::settings::MemoryMode::Auto : dori_core::settings::MemoryMode::Fixed;
    s.fixed_memory_mb = amount;
    s.gc = gc;
    // A card without this check box leaves the stored value alone instead of writing false over
    // it.
    if (has_shader_cache) s.driver_shader_cache = shader_cache;
  });
}

// Each handler holds a share of the card, which keeps it alive for as long as one of them exists.
// The closing memory_sync fills in the amount and arms `ready`, so that later changes are stored.
void memory_controls(Ui& ui, const std::shared_ptr<MemoryCard>& card) {
  const auto sync = [card](Ui& u, NodeId) { memory_sync(u, *card); };
  ui.on(card->mode, dori_ui::event::kValueChanged, sync);
  ui.on(card->collector, dori_ui::event::kValueChanged, sync);
  if (card->shader_cache) widgets::on_action(ui, *card->shader_cache, [card](Ui& u) { memory_sync(u, *card); });
  // A drag shows its amount as it goes and is stored once, at the release.
  ui.on(card->slider, dori_ui::event::kValueChanged, [card](Ui& u, NodeId s) {
    const dori_ui::node::Node* n = u.node(s);
    const auto* data = n ? n->kind.get<dori_ui::node::SliderData>() : nullptr;
    if (data && data->dragging) {
      u.set_text(card->value, memory_text(u.slider_value(s)));
    } else {
      memory_sync(u, *card);
    }
  });
  // Value changes during a drag only updated the text, so the release has to do the storing.
  ui.add_event_handler(card->slider, dori_ui::event::EventType::Released,
                       [card](Ui& u, dori_ui::event::InputEvent&) { memory_sync(u, *card); });
  memory_sync(ui, *card);
}

void sign_in_button(Ui& ui) { account::sign_in::open_and_start(app::app(), ui, account::sign_in::kOwnsMinecraftLine); }

// The button is disabled from the press until the reply, which keeps a second request from
// starting meanwhile. The callback enables it again before it looks at the outcome, so a failure
// can be retried.
void request_web_code(Ui& ui, NodeId button, NodeId code_label) {
  using Reply = dori_net::social::StoreResult<dori_core::Json>;
  ui.set_disable(button, true);
  widgets::background(
      ui,
      [store = store::coins::store_of_app()]() -> Reply {
        if (!store) return dori_net::social::api::StoreError{"Couldn't reach the Dori server", 0};
        return dori_net::social::api::post_json(*store, "/v1/web/code", dori_core::Json::object());
      },
      [button, code_label](Ui& u, const Reply& reply) {
        u.set_disable(button, false);
        // Stays null for a failed reply, for one that is no object and for one without "code". The
        // member is looked up only after contains has found it.
        const dori_core::Json* code = reply && reply->is_object() && reply->contains("code") ? &(*reply)["code"] : nullptr;
        // More than two characters: the first three, a blank, the rest.
        if (code && code->is_string() && dori::utf8::code_point_cut(code->get_ref<const std::string&>(), 2)) {
          const std::string text = code->get<std::string>();
          // "ABC123" is shown as "ABC 123". The cut counts code points, so a character of several
          // bytes is not split. The clipboard below gets the code without the blank.
          const std::size_t cut = dori::utf8::code_point_cut(text, 3).value_or(text.size());
          u.set_text(code_label, text.substr(0, cut) + " " + text.substr(cut));
          u.set_text(button, "New code");
          const bool copied = widgets::copy_to_clipboard(u, text);
          widgets::toast(u, button, "check", "#3DDC97",
                         copied ? "Copied - works for 5 minutes" : "Type the code shown - works for 5 minutes");
          return;
        }
        // Clears an earlier code, so that it doesn't stay on show after a failed request.
        u.set_text(code_label, "");
        widgets::toast(u, button, "warning", "#FF7A7E",
                       reply ? "Couldn't get a code - check your connection and try again"
                             : store::coins::or_went_wrong(reply.error().message));
      });
}

namespace {

// Walks the subtree depth first and puts a blank after each label, so that neighbouring texts
// don't run together: "Theme" and "Dark" give "Theme Dark ". A node that doesn't exist adds
// nothing.
void gather_labels(const dori_ui::ui::Ui& ui, dori_ui::node::NodeId node, std::string& out) {
  const dori_ui::node::Node* n = ui.node(node);
  if (!n) return;
  if (n->type_name == "Label") out += ui.text(node) + " ";
  for (const dori_ui::node::NodeId child : ui.children(node)) gather_labels(ui, child, out);
}

}  // namespace

std::string search_text(const dori_ui::ui::Ui& ui, dori_ui::node::NodeId node) {
  std::string text;
  gather_labels(ui, node, text);
  return dori_core::unicode_case::lower(text);
}

// A card stays visible if the query is empty or is found in one of its rows or in its title.
// Visibility is set anew on each call, so clearing the field brings the rows and cards back.
void filter(dori_ui::ui::Ui& ui, dori_ui::node::NodeId field, const std::vector<dori_ui::node::NodeId>& cards) {
  // As typed, blanks too: the texts are compared whole, a blank between
  // each label's text.
  const std::string query = dori_core::unicode_case::lower(ui.text(field));
  for (const dori_ui::node::NodeId card : cards) {
    const std::vector<dori_ui::node::NodeId> children = ui.children(card);
    bool row_matched = false;
    for (const dori_ui::node::NodeId child : children) {
      if (!ui.has_class(child, "settings-row")) continue;
      const bool shown = query.empty() || search_text(ui, child).find(query) != std::string::npos;
      ui.set_visible(child, shown);
      row_matched = row_matched || (shown && !query.empty());
    }
    // Only a first child of type Label counts as the title. It is compared without a blank at its
    // end, so "memory " can match a row but not the title "Memory".
    const dori_ui::node::Node* first = children.empty() ? nullptr : ui.node(children.front());
    const bool title_matched = !query.empty() && first && first->type_name == "Label" &&
                               dori_core::unicode_case::lower(ui.text(children.front())).find(query) != std::string::npos;
    // A match in the title shows the whole card and so undoes the hiding of rows in the loop
    // above.
    if (title_matched) {
      for (const dori_ui::node::NodeId child : children) ui.set_visible(child, true);
    }
    ui.set_visible(card, query.empty() || row_matched || title_matched);
  }
}

void open_folder(dori_ui::ui::Ui& ui, const std::filesystem::path& folder) {
  widgets::open_made_folder(ui, folder, [](dori_ui::ui::Ui& u, const std::string& reason) {
    app::app()->show_message(u, "Couldn't open folder", reason);
  });
}

void menu_key_changed(dori_ui::ui::Ui& ui, dori_ui::node::NodeId chooser, const std::vector<KeyChoice>& choices,
                      const std::filesystem::path& file, dori_ui::node::NodeId status) {
  const std::optional<std::size_t> at = ui.selected_index(chooser);
  // An empty key marks the "Custom" entry of menu_key_choices, which stands for the key already in
  // the file; picking it must not overwrite that key.
  if (!at || *at >= choices.size() || choices[*at].key.empty()) return;
  // Written on the look writer, one choice after another: the last one is
  // what the file keeps.
  store::item_pages::look_writer::write(
      ui,
      [file, text = "{\n  \"key\": " + dori_core::Json(choices[*at].key).dump() + "\n}\n"]() -> dori::Status {
        // The game's config folder is the game's to make: without it nothing is written.
        std::error_code ec;
        // With ec a folder that can't be examined counts as absent instead of throwing. The error
        // returned here reaches the status label after "Couldn't save: ".
        if (!std::filesystem::is_directory(file.parent_path(), ec)) {
          return dori::Error::io(std::make_error_code(std::errc::no_such_file_or_directory),
                                 file.parent_path().string());
        }
        return dori_core::files::write_atomic(file, text);
      },
      [status](dori_ui::ui::Ui& u, const dori::Status& saved) {
        if (u.live(status)) u.set_text(status, saved ? "Saved" : "Couldn't save: " + saved.error().text());
      });
}

std::string ai_prompt(const std::string& token, std::uint16_t port) {
  const std::string number = std::to_string(port);
  // The port is only the usual one, so the prompt carries a placeholder that sends its reader to
  // ai-launch.json for the real address.
  const std::string url = "<url from ai-launch.json, usually http://127.0.0.1:" + number + ">";
  return "You can control Dori Client (a Minecraft client) through its local AI API.\n"
         "URL: " + url + "  -  send 'Authorization: Bearer " + token + "' with every request (JSON bodies).\n"
         "1. First read the full guide: GET " + url + "/ (markdown, every endpoint with examples, recipes, errors).\n"
         "2. Start your own copy of the game from a terminal: \"Dori Client Launcher\" --launch <profile name or id> "
         "--ai (add --hidden for no window, --visible for a window). Never use the user's own running game. Then read "
         "~/.dado-divovu/ai-launch.json (\"url\" - the port can differ from " + number +
         " when another AI copy runs) and wait until GET /status answers.\n"
         "3. Start every session with GET /status and GET /player.\n"
         "4. Replays (Dori Rewind): GET /recordings, POST /open {\"file\": \"<name>\", \"leave\": true}, poll GET /status "
         "until replay.ready.\n"
         "5. Look before and after every change: GET /sheet?count=12&width=480. Edits save themselves; POST /undo "
         "reverts.\n"
         "6. Videos: POST /export {\"format\": \"TikTok\", \"size\": 1, \"fps\": 60, \"audio\": \"voice\"} (frame by "
         "frame, exact), poll GET /export until DONE - output is the MP4.\n"
         "Rules: 20 ticks = 1 second; the recording player is the target \"self\"; hide all names with POST /clip "
         "{\"hideNames\": true}; moving, chat and building only work in singleplayer or as an operator.";
}

void ai_access_card(dori_ui::ui::Ui& ui, dori_ui::node::NodeId button, std::uint16_t port) {
  // Making the token reads and may write the settings file: on a worker,
  // one at a time however often the button is pressed meanwhile.
  const social::on_its_way::Request request{"ai-token", ""};
  if (!social::on_its_way::begin(ui, request)) return;
  widgets::background(
      ui, [env = app::app()->env()] { return dori_system::ai_api::access_token(env); },
      [button, port, request](dori_ui::ui::Ui& u, const dori::Result<std::string>& token) {
        // Comes before the check of the token: a failed attempt must end the request too, or begin
        // would turn away later presses.
        social::on_its_way::end(u, request);
        if (!token) {
          log_info("Couldn't make the AI token: " + token.error().text());
          return;
        }
        dori_ui::clipboard::set_text(u.clipboard(), ai_prompt(*token, port));
        if (u.live(button)) u.set_text(button, "Copied");
      });
}

}  // namespace dori_launcher::screens::settings
