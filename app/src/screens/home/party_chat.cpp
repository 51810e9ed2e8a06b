/*
 * Builds Home's party chat panel and keeps its rows in step with the party record. `create` makes
 * the nodes and registers a listener that shares one ChatState with the first fill; each later
 * call of it goes through `fill`, which either appends the new messages or rebuilds the list.
 * Sending and leaving run in the background and report only failures to the panel, so a sent
 * message shows up when the party record next brings it. `draft_of` reads unsent text from an old
 * panel so that `create` can put it into a new one.
 */
#include "dori/launcher/screens/home/party_chat.hpp"

#include <algorithm>
#include <string>
#include <functional>
#include <limits>
#include <vector>

#include "dori/core/unicode_space.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/social/on_its_way.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/head.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/party.hpp"
#include "dori/net/social/social.hpp"
#include "dori/system/properties.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/glass/glass.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/ui/layout/area.hpp"

namespace dori_launcher::screens::home::party_chat {
namespace {

using dori_core::Json;
using dori_ui::css::Pos;
using dori_ui::css::Priority;
using dori_ui::event::EventType;
using dori_ui::event::InputEvent;
using dori_ui::ui::Ui;

constexpr const char* kBubbleBase =
    "-fx-text-fill: #F4F1F1; -fx-font-size: 12.5px; -fx-background-radius: 12; -fx-padding: 6 10 6 10;";
constexpr const char* kEmptyText = "Say hi to your party.";
// Given to the field by `create` and searched for by `draft_of`, so both have to go on using this
// one constant or the draft is lost when Home is rebuilt.
constexpr const char* kInputClass = "party-chat-input";
using dori_ui::layout::kUsePref;

std::uint8_t priority(Priority p) { return static_cast<std::uint8_t>(p); }

NodeId label(Ui& ui, std::vector<std::string> classes, std::string_view text) {
  classes.insert(classes.begin(), "label");
  return ui.label(dori_ui::node::kLabel, "Label", std::move(classes), text);
}

// A missing key and a value that is not a string both give an empty text, which lets the callers
// read message fields without checking them first.
std::string text_of(const Json& message, const char* key) {
  const auto it = message.find(key);
  return it != message.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A VBox of the name over the bubble.
NodeId name_over(Ui& ui, std::string_view name, NodeId bubble) {
  const NodeId name_label = label(ui, {"party-chat-name"}, name);
  ui.set_style(name_label, "-fx-text-fill: rgba(255,255,255,0.78);");
  const NodeId column = ui.vbox({name_label, bubble}, 2);
  ui.set_min_width(column, 0);
  return column;
}

NodeId message_row(Ui& ui, const Json& message, const ChatSource& source) {
  const std::string text = text_of(message, "text");
  // A system line has no sender, bubble or head, so it is returned before any of those are worked
  // out.
  if (text_of(message, "kind") == "system") {
    const NodeId line = label(ui, {"party-chat-system"}, text);
    ui.set_style(line, "-fx-text-fill: rgba(255,255,255,0.62);");
    ui.set_wrap_text(line, true);
    return line;
  }
  const std::string from = text_of(message, "from");
  // The player's own messages can come marked "me", as in the tour's party, or with the account's
  // id. Without a known id only the first form is recognised.
  const bool mine = from == "me" || (source.self_id && from == *source.self_id);
  const NodeId bubble = label(ui, {mine ? "party-bubble-mine" : "party-bubble"}, text);
  ui.set_wrap_text(bubble, true);
  // The width limit is what makes a long message wrap inside its bubble instead of pushing the
  // column wider.
  ui.set_max_width(bubble, 200);
  if (mine) {
    // The colour is left open after its third comma so that fill and border can each add their own
    // opacity. An accent of 255, 122, 0 becomes "rgba(255,122,0," and is completed to 0.30 for the
    // background and 0.55 for the border.
    const std::string accent = "rgba(" + std::to_string(source.accent_red) + "," +
                               std::to_string(source.accent_green) + "," + std::to_string(source.accent_blue) + ",";
    ui.set_style(bubble, std::string(kBubbleBase) + " -fx-background-color: " + accent +
                             "0.30); -fx-border-color: " + accent + "0.55); -fx-border-radius: 12;");
    const NodeId column = name_over(ui, "You", bubble);
    ui.set_alignment(column, Pos::TopRight);
    const NodeId row = ui.hbox({column}, 0);
    ui.set_alignment(row, Pos::CenterRight);
    return row;
  }
  ui.set_style(bubble, std::string(kBubbleBase) + " -fx-background-color: rgba(255,255,255,0.10);");
  const std::string name = text_of(message, "name");
  const NodeId row = ui.hbox({widgets::head(ui, from, name, 22), name_over(ui, name, bubble)}, 8);
  ui.set_alignment(row, Pos::TopLeft);
  return row;
}

// The new row rises 10 px into place while it fades in.
void slide_in(Ui& ui, NodeId row) {
  // The start values are set before the animation plays, so the row is not seen at its final place
  // first.
  ui.set_opacity(row, 0);
  ui.set_translate_y(row, 10);
  ui.play(ui.animate_together({ui.fade(row, 0, 1, 220), ui.translate_to(row, {std::nullopt, 10}, {std::nullopt, 0}, 260)}));
}

// The built-in party of the tour: two members and the user.
Json demo_party() {
  const auto message = [](const char* from, const char* name, const char* text) {
    return Json{{"kind", "chat"}, {"from", from}, {"name", name}, {"text", text}};
  };
  return Json{{"id", "tour"},
              {"chat", Json::array({message("8f14e45fceea167a5a36dedd4bea2543", "Maple", "Anyone up for a round?"),
                                    message("c9f0f895fb98ab9159f51fd0297e236d", "Juniper", "Give me two minutes"),
                                    message("me", "", "Ready when you are"),
                                    message("8f14e45fceea167a5a36dedd4bea2543", "Maple", "Starting the server")})}};
}

ChatSource current_source() {
  ChatSource source;
  const app::AppPtr app = app::app();
  const auto accent = static_cast<std::uint32_t>(app->theme().accent_start);
  // The accent is one packed number with red in bits 16 to 23, green in 8 to 15 and blue in the
  // lowest eight. For 0xFF7A00 the three shifts give 255, 122 and 0; any bits above red are masked
  // away.
  source.accent_red = static_cast<int>((accent >> 16) & 0xFF);
  source.accent_green = static_cast<int>((accent >> 8) & 0xFF);
  source.accent_blue = static_cast<int>(accent & 0xFF);
  const auto social = app->net() ? app->net()->social : nullptr;
  // The tour's party comes before a real one. With neither the property nor a social client,
  // `party` stays empty and `fill` hides the panel.
  if (dori_system::properties::get("dori.tourParty")) {
    source.party = demo_party();
  } else if (social) {
    source.party = dori_net::social::party::party_record(*social);
  }
  if (social) source.self_id = social->self_id();
  return source;
}

std::shared_ptr<dori_net::social::Social> social_client() {
  const app::AppPtr app = app::app();
  return app->net() ? app->net()->social : nullptr;
}

// Text that is empty after trimming is not sent, and the field is left as it is. Otherwise the
// field is cleared at once, before the answer is known. A failure appears as the field's prompt,
// which can be seen because the field is empty, provided the field still exists by then.
void send(Ui& ui, NodeId field) {
  const std::string text(dori_core::unicode_space::trim(ui.text(field)));
  if (text.empty()) return;
  ui.set_input_text(field, "");
  widgets::background(
      ui,
      [social = social_client(), text]() -> std::optional<std::string> {
        if (!social) return "Not connected to the Dori server";
        return social->request("/v1/party/chat", Json{{"text", text}});
      },
      [field](Ui& u, std::optional<std::string> failure) {
        if (failure && u.live(field)) u.set_input_prompt(field, *failure);
      });
}

// The Social page's Leave party is this one: one on its way.
const social::on_its_way::Request kLeaving{"/v1/party/leave", ""};

void leave(Ui& ui, NodeId button) {
  // `begin` refuses while a leave is already under way, which also covers a second press and a
  // request started from the Social page.
  if (!social::on_its_way::begin(ui, kLeaving)) return;
  ui.set_disable(button, true);
  widgets::background(
      ui,
      [social = social_client()]() -> std::optional<std::string> {
        if (!social) return "Not connected to the Dori server";
        return dori_net::social::party::act_and_refresh(*social, "/v1/party/leave", Json::object());
      },
      [button](Ui& u, std::optional<std::string> failure) {
        // The request is marked as finished before the button is checked. If the order were
        // reversed, leaving Home during the request would keep it marked as under way for good.
        social::on_its_way::end(u, kLeaving);
        if (!u.live(button)) return;
        u.set_disable(button, false);
        if (failure) widgets::toast(u, button, "warning", "#FF6B6F", *failure);
      });
}

}  // namespace

// Without a party the panel is both hidden and taken out of the layout, and the count is reset so
// that the next party starts with a full build. With one, only the last kWindow messages are
// considered, and `state` ends up describing exactly the rows that are shown.
void fill(Ui& ui, const ChatNodes& nodes, ChatState& state, const ChatSource& source) {
  ui.set_visible(nodes.panel, source.party.has_value());
  ui.set_managed(nodes.panel, source.party.has_value());
  if (!source.party) {
    ui.replace_children(nodes.list, {});
    state.shown.reset();
    return;
  }
  const Json& party = *source.party;
  const std::string id = text_of(party, "id");
  std::vector<Json> window;
  if (const auto chat = party.find("chat"); chat != party.end() && chat->is_array()) {
    const std::size_t skip = chat->size() > kWindow ? chat->size() - kWindow : 0;
    window.assign(chat->begin() + static_cast<std::ptrdiff_t>(skip), chat->end());
  }
  // Appending needs the newest row shown to sit where it was: once the
  // window is full, a new message moves it instead of raising the count.
  const bool append = state.party_id == id && state.shown && *state.shown <= window.size() &&
                      (*state.shown == 0 || window[*state.shown - 1] == state.last);
  if (!append) {
    state.party_id = id;
    state.shown = 0;
    ui.replace_children(nodes.list, {});
  }
  for (std::size_t i = *state.shown; i < window.size(); ++i) {
    const NodeId row = message_row(ui, window[i], source);
    ui.insert_child(nodes.list, Ui::kEnd, row);
    // Rows slide in only when appended; after a rebuild the whole list would move at once.
    if (append) slide_in(ui, row);
  }
  std::vector<NodeId> rows = ui.children(nodes.list);
  // The hint fills an empty list. When the first message is appended behind it, the list has two
  // children with the hint in front, and the hint is then removed.
  if (rows.empty()) {
    ui.insert_child(nodes.list, Ui::kEnd, label(ui, {"home-card-empty"}, kEmptyText));
  } else if (rows.size() >= 2 && ui.has_class(rows.front(), "home-card-empty")) {
    ui.destroy(rows.front());
  }
  state.shown = window.size();
  state.last = window.empty() ? Json() : window.back();
  const auto members = party.find("members");
  const std::size_t count = members != party.end() && members->is_array() ? members->size() : 4;
  ui.set_text(nodes.title, "Party chat \u00b7 " + std::to_string(count));
}

void fill(Ui& ui, const ChatNodes& nodes, ChatState& state) { fill(ui, nodes, state, current_source()); }

// Returns the spacer along with the panel because both go into the column, and whoever removes the
// chat has to destroy both. The draft restores unsent text and, if the old field had the focus,
// the focus as well.
std::pair<NodeId, NodeId> create(Ui& ui, NodeId column, const widgets::FieldDraft& draft) {
  const NodeId spacer = ui.region();
  // As in JavaFX, space goes first to nodes that grow Always, here the panel up to its 270 px
  // limit. The spacer takes what is left and so keeps the panel at the bottom of the column.
  ui.set_vgrow(spacer, priority(Priority::Sometimes));

  const NodeId title = label(ui, {"panel-title"}, "Party chat");
  const NodeId leave_button = ui.button("Leave");
  ui.add_class(leave_button, "danger-ghost-button");
  ui.add_class(leave_button, "party-chat-leave");
  ui.set_graphic(leave_button, ui.icon("logout", dori_ui::color::Color::parse("#FF8A8F"), 12, 2.2));
  ui.set_min_width(leave_button, kUsePref);
  // The panel may be built while a leave is still under way, so the button starts out disabled in
  // that case.
  ui.set_disable(leave_button, social::on_its_way::pending(ui, kLeaving));
  ui.set_event_handler(leave_button, EventType::Action,
                       [leave_button](Ui& u, InputEvent&) { leave(u, leave_button); });
  const NodeId gap = ui.region();
  ui.set_hgrow(gap, priority(Priority::Always));
  const NodeId header = ui.hbox({title, gap, leave_button}, 8);
  ui.set_alignment(header, Pos::CenterLeft);

  const NodeId list = ui.vbox({}, 6);
  ui.set_padding(list, {2, 2, 2, 2});
  const NodeId scroller = ui.scroll_pane(list);
  ui.add_class(scroller, "edge-to-edge");
  if (auto* pane = ui.node(scroller) ? ui.node(scroller)->kind.get<dori_ui::node::ScrollPaneData>() : nullptr) {
    pane->h_policy = 2;
    pane->v_policy = 2;
    pane->fit_to_width = true;
  }
  ui.set_pref_height(scroller, 150);
  ui.set_min_height(scroller, 54);
  ui.set_vgrow(scroller, priority(Priority::Always));
  // New rows make the list taller, and each change of height scrolls to the end, so the newest
  // message stays in view.
  ui.on(list, dori_ui::event::kHeightChanged, [scroller](Ui& u, NodeId) { u.set_vvalue(scroller, 1.0); });

  const NodeId input = widgets::draft_field(ui, draft);
  ui.add_class(input, kInputClass);
  ui.set_input_prompt(input, "Message your party...");
  ui.set_hgrow(input, priority(Priority::Always));
  ui.set_min_height(input, 34);
  ui.set_pref_height(input, 34);
  ui.set_max_height(input, 34);
  ui.set_event_handler(input, EventType::Action, [input](Ui& u, InputEvent&) { send(u, input); });
  const NodeId send_button = ui.button("");
  ui.add_class(send_button, "party-chat-send");
  ui.set_graphic(send_button, ui.icon("send", dori_ui::color::Color::parse("#FFFFFF"), 14, 2.2));
  ui.set_event_handler(send_button, EventType::Action, [input](Ui& u, InputEvent&) { send(u, input); });
  const NodeId input_row = ui.hbox({input, send_button}, 6);
  ui.set_alignment(input_row, Pos::Center);
  ui.set_min_height(input_row, 34);

  const NodeId panel = ui.vbox({header, scroller, input_row}, 8);
  ui.add_class(panel, "glass-panel");
  ui.add_class(panel, "party-chat");
  ui.set_padding(panel, {16, 16, 16, 16});
  ui.set_min_height(panel, 150);
  ui.set_max_height(panel, 270);
  ui.set_vgrow(panel, priority(Priority::Always));
  if (dori_ui::node::Node* n = ui.node(input_row)) n->fill_height = 0;
  if (dori_ui::node::Node* n = ui.node(list)) n->fill_width = 1;
  dori_ui::glass::glass_panel(ui, panel, 24);

  const ChatNodes nodes{panel, list, title};
  // The state is shared with the listener, which needs it after this function returns. The direct
  // call to `fill` below uses the same object, so the listener's first run continues from the rows
  // already there.
  auto state = std::make_shared<ChatState>();
  app::app()->add_party_chat_listener(
      ui, panel, std::make_shared<const std::function<void(Ui&)>>([nodes, state](Ui& u) { fill(u, nodes, *state); }));
  fill(ui, nodes, *state);
  ui.insert_child(column, Ui::kEnd, spacer);
  ui.insert_child(column, Ui::kEnd, panel);
  if (draft.focused) widgets::focus_when_shown(ui, input);
  return {spacer, panel};
}

// Returns an empty draft when the panel has no input field, so callers need no check of their own.
widgets::FieldDraft draft_of(const Ui& ui, NodeId panel) {
  widgets::FieldDraft draft;
  const std::vector<NodeId> fields = ui.lookup_all(panel, std::string(".") + kInputClass);
  if (!fields.empty()) (void)widgets::keep_draft(ui, fields.front(), draft);
  return draft;
}

}  // namespace dori_launcher::screens::home::party_chat
