/*
 * Draws the party page under the view's root and sends its chat lines. rebuild() reads the party
 * record and the invites afresh, then fills a new column with invite cards, one of three bodies
 * (sign-in hint, empty state or chat column) and the status line. The shared view carries the chat
 * draft, voice line and status line from one rebuild to the next, while the relayout function is
 * replaced. Buttons here go through act(), whose completion leads back to rebuild(); send_chat()
 * does its own background call and does not rebuild.
 */
#include "dori/launcher/screens/social/party/column.hpp"

#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "../friends/parts.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/kit/kit.hpp"
#include "dori/launcher/screens/social/friends/texts.hpp"
#include "dori/launcher/screens/social/party/actions.hpp"
#include "dori/launcher/screens/social/party/members.hpp"
#include "dori/launcher/screens/social/party/voice_card.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/field_draft.hpp"
#include "dori/launcher/widgets/head.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/party.hpp"
#include "dori/net/social/social.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "card_stack.hpp"
#include "pieces.hpp"

namespace dori_launcher::screens::social::party {
namespace {

using dori_core::Json;
using dori_ui::css::Pos;
using dori_ui::ui::Ui;
using namespace friends::parts;

constexpr const char* kInviteCardStyle =
    "-fx-background-color: linear-gradient(to right, rgba(120,140,255,0.22), rgba(120,140,255,0.06)); "
    "-fx-background-radius: 14; -fx-border-color: rgba(140,160,255,0.45); -fx-border-radius: 14;";
constexpr const char* kEmptyText =
    "Start a party and invite friends: chat from the launcher, play with the leader's mods and launch together. "
    "In game, ping spots for your party (Party Ping module) and share waypoints from the world map.";

// An empty region that takes the free width and so pushes what follows it to the right end of a
// row.
NodeId spacer(Ui& ui) {
  const NodeId r = ui.region();
  ui.set_hgrow(r, kAlways);
  return r;
}

// Without a party the row is still returned, empty and hidden, so rebuild() can place it without a
// case of its own.
NodeId top_row(Ui& ui, const ViewPtr& view, const std::optional<Json>& party) {
  const NodeId row = ui.hbox({}, 10);
  ui.set_alignment(row, Pos::CenterLeft);
  if (!party) {
    ui.set_visible(row, false);
    return row;
  }
  const NodeId title = label(ui, {"settings-card-title"}, party_title(*party));
  // Lets a long title shrink when the row gets narrow.
  ui.set_min_width(title, 0);
  const NodeId leave = button(ui, "Leave party", {"danger-ghost-button"});
  ui.set_graphic(leave, icon(ui, "logout", "#FF8A8F", 12, 2.2));
  on_action(ui, leave, [view](Ui& u) {
    act(u, view, "You left the party", "/v1/party/leave", Json::object());
  });
  ui.set_children(row, {title, spacer(ui), leave});
  return row;
}

// The arrangement of the two cards for the root's width: stacked below
// kSideBySideWidth (card_stack), side by side otherwise (and before the
// first layout).
Relayout layout_callback(NodeId root, NodeId stack, NodeId voice, NodeId chat) {
  // The arrangement last shown. It sits behind a pointer because the closure is const and still
  // has to change it between calls.
  auto narrow_shown = std::make_shared<bool>(false);
  return std::make_shared<const std::function<void(Ui&)>>([root, stack, voice, chat, narrow_shown](Ui& ui) {
    if (!ui.live(stack)) return;
    const dori_ui::node::Node* r = ui.node(root);
    const bool now_narrow = narrow(r ? r->width : 0);
    // The test for an empty stack matters on the first run: a wide page equals the initial false,
    // and without the test no box would ever be built.
    if (now_narrow == *narrow_shown && !ui.children(stack).empty()) return;
    *narrow_shown = now_narrow;
    // Both cards are taken out first, so that replacing the old box below does not take them with
    // it.
    ui.detach(voice);
    ui.detach(chat);
    NodeId box;
    if (now_narrow) {
      // Undoes the 320 and 360 of the side-by-side arrangement, which would otherwise stay on the
      // card after the page has become narrow.
      ui.set_min_width(voice, 0);
      ui.set_pref_width(voice, -1);
      box = card_stack(ui, voice, chat);
    } else {
      ui.set_min_width(voice, 320);
      ui.set_pref_width(voice, 360);
      box = ui.hbox({voice, chat}, 16);
      ui.set_hgrow(chat, kAlways);
    }
    ui.replace_children(stack, {box});
  });
}

// The old column's chat field as the player left it, into the record; off
// screen the last decision on the focus stands.
void keep_chat_draft(const Ui& ui, PartyView& view) {
  (void)widgets::keep_draft(ui, std::exchange(view.chat_field, NodeId{}), view.chat_draft);
}

}  // namespace

// Three entries in "members" give "Your party · 3/8"; a record without that array counts as 0.
std::string party_title(const Json& party) {
  const Json* members = pieces::array(party, "members");
  return "Your party \u00b7 " + std::to_string(members ? members->size() : 0) + "/8";
}

// A count of 1 ends in "1 player"; other counts, 0 included, take the plural.
std::string invite_line(const Json& invite) {
  const std::int64_t members = pieces::count(invite, "members");
  return friends::player_name(pieces::text(invite, "leaderName")) + "'s party \u00b7 " + std::to_string(members) +
         (members == 1 ? " player" : " players");
}

// Moves each colour channel two fifths of the way to 255 and drops the alpha. For 0xFF7800FF, 120
// becomes 120 + 270 / 5 = 174, 0 becomes 102 and 255 stays, which gives "#AE66FF". The buffer
// holds exactly the seven characters and the terminator.
std::string lightened(std::uint32_t argb) {
  char out[8];
  const auto channel = [argb](int shift) {
    const unsigned c = (argb >> shift) & 0xFFu;
    return std::min(255u, c + (2 * (255 - c)) / 5);
  };
  std::snprintf(out, sizeof out, "#%02X%02X%02X", channel(16), channel(8), channel(0));
  return out;
}

// A width of 0, as before the first layout, does not count as narrow; a width equal to the limit
// is side by side as well.
bool narrow(double width) { return width > 0 && width < kSideBySideWidth; }

// Replaces what stands under the root; a missing view or a root that is gone makes it a no-op. The
// order matters: the draft is read while the old field still exists, the old relayout function and
// rings are dropped before new ones are stored, and the nodes to be kept are detached before the
// old column goes.
void rebuild(Ui& ui, const ViewPtr& view) {
  if (!view || !ui.live(view->root)) return;
  const std::shared_ptr<dori_net::social::Social> social = social_client();
  std::optional<Json> party = social ? dori_net::social::party::party_record(*social) : std::nullopt;
  const std::vector<Json> invites = social ? dori_net::social::party::invites(*social) : std::vector<Json>{};
  // This also empties chat_field, so after the build it names a live field only if chat_column()
  // has made one.
  keep_chat_draft(ui, *view);
  *view->relayout.borrow_mut() = nullptr;
  // The entries name ring nodes of the old column; member_row() enters the new ones as it builds
  // its rows.
  view->voice_rings.borrow_mut()->clear();
  // The voice line is placed again by the voice card, or kept out of the old
  // column that goes below.
  ui.detach(view->voice_line);

  const NodeId top = top_row(ui, view, party);
  const NodeId column = ui.vbox({}, 14);
  for (const Json& invite : invites) ui.insert_child(column, Ui::kEnd, invite_card(ui, view, invite));
  // A token or the client's flag is enough to count as a session. Without a client this is false,
  // and the hint is shown with no status after it.
  const bool session = social && (social->context().token->get().has_value() || social->flag());
  if (!session) {
    // The connection's status follows the hint, unless it only repeats it.
    std::string status = social ? social->status_text() : std::string();
    if (status == "Not signed in") status.clear();
    const NodeId hint = wrapped_label(ui, {"settings-row-hint"},
                                      "Sign in and connect to the Dori server to use parties." +
                                          (status.empty() ? std::string() : " " + status));
    ui.insert_child(column, Ui::kEnd, hint);
  } else if (!party) {
    ui.insert_child(column, Ui::kEnd, empty_state(ui, view));
  } else {
    // The record can be given away here because top_row() has already read it and nothing below
    // does.
    ui.insert_child(column, Ui::kEnd, chat_column(ui, view, std::move(*party)));
  }
  // The same status node moves into the new column, so the text that action_done() set just before
  // the rebuild stays visible.
  ui.detach(view->status_line);
  ui.insert_child(column, Ui::kEnd, view->status_line);
  ui.set_vgrow(column, kAlways);
  ui.replace_children(view->root, {top, column});
  // Without a chat field there is no focus to keep for a later one.
  if (!ui.live(view->chat_field)) {
    view->chat_draft.focused = false;
  } else if (view->chat_draft.focused) {
    // Focus is given after replace_children(), once the field belongs to the page.
    ui.focus(view->chat_field);
  }
}

NodeId invite_card(Ui& ui, const ViewPtr& view, const Json& invite) {
  const std::string from = pieces::text(invite, "from");
  const NodeId title = label(ui, {}, friends::player_name(pieces::text(invite, "fromName")) + " invited you to a party");
  ui.set_style(title, "-fx-font-size: 15px; -fx-font-weight: bold;");
  const NodeId text = ui.vbox({title, label(ui, {"settings-row-hint"}, invite_line(invite))}, 3);
  const NodeId decline = button(ui, "Decline", {"glass-button"});
  const NodeId join = button(ui, "Join party", {"primary-button"});
  const std::string party_id = pieces::text(invite, "party");
  // One loop wires both buttons: they send the same path and party and differ in the accept flag
  // and the success line.
  for (const auto& [b, accept] : {std::pair{join, true}, std::pair{decline, false}}) {
    // accept = accept makes a copy in the closure, as the loop's binding is gone by the time the
    // button fires.
    on_action(ui, b, [view, party_id, accept = accept](Ui& u) {
      act(u, view, accept ? "You joined the party" : "Invite declined", "/v1/party/respond",
          Json{{"party", party_id}, {"accept", accept}});
    });
  }
  const NodeId card = ui.hbox({widgets::head(ui, from, from, 44), text, spacer(ui), decline, join}, 14);
  ui.set_alignment(card, Pos::CenterLeft);
  ui.set_padding(card, {14, 14, 14, 14});
  ui.set_style(card, kInviteCardStyle);
  return card;
}

// The picker gets a null party here, so no friend is left out as a member or as already invited.
NodeId empty_state(Ui& ui, const ViewPtr& view) {
  const NodeId start = button(ui, "Start a party", {"primary-button"});
  on_action(ui, start, [view](Ui& u) {
    act(u, view, "Party started - invite your friends", "/v1/party/create", Json::object());
  });
  const NodeId card = ui.vbox({label(ui, {"settings-card-title"}, "Play together"),
                               wrapped_label(ui, {"settings-row-hint"}, kEmptyText), invite_picker(ui, view, nullptr), start},
                              10);
  ui.add_class(card, "settings-card");
  return card;
}

// Builds one chat line. A "system" message becomes a single italic line with its clock and returns
// early, with no head or name; other kinds get a head, a name and the text, and "waypoint" differs
// by its text colour alone.
NodeId message_row(Ui& ui, const Json& message, const std::string& self_id) {
  const std::string text = friends::message_text(pieces::text(message, "text"));
  const Json* time = pieces::member(message, "time");
  const std::string clock =
      widgets::local_clock_text(time && time->is_number_integer() ? pieces::count(message, "time") : 0);
  const std::string kind = pieces::text(message, "kind");
  if (kind == "system") {
    const NodeId line = wrapped_label(ui, {}, clock + "  " + text);
    ui.set_style(line, "-fx-text-fill: #B4B9C6; -fx-font-style: italic;");
    return line;
  }
  const std::string from = pieces::text(message, "from");
  // The sender may be written as "me" or as the player's own id. Without the check for an empty
  // self_id, a message lacking "from" would match an unknown own id and be shown as "You".
  const bool own = from == "me" || (!self_id.empty() && from == self_id);
  const std::string name = friends::player_name(pieces::text(message, "name"));
  const std::string colour =
      own ? lightened(static_cast<std::uint32_t>(app::app()->theme().accent_start)) : std::string("#F2EEEE");
  const NodeId name_label = label(ui, {}, own ? std::string("You") : name);
  ui.set_style(name_label, "-fx-font-weight: bold; -fx-text-fill: " + colour + ";");
  const NodeId text_label = wrapped_label(ui, {}, text);
  ui.set_min_width(text_label, 0);
  ui.set_style(text_label, kind == "waypoint" ? "-fx-text-fill: #8fb8ff;" : "-fx-text-fill: #ECE8E8;");
  const NodeId top = ui.hbox({name_label, label(ui, {"settings-row-hint"}, clock)}, 6);
  const NodeId body = ui.vbox({top, text_label}, 1);
  ui.set_min_width(body, 0);
  ui.set_hgrow(body, kAlways);
  const NodeId row = ui.hbox({widgets::head(ui, from, name, 22), body}, 8);
  ui.set_alignment(row, Pos::TopLeft);
  return row;
}

NodeId chat_column(Ui& ui, const ViewPtr& view, Json party) {
  // Must come before the chat array is moved out of party further down, so that the voice card is
  // built from the whole record.
  const NodeId voice = voice_card(ui, view, party);

  const std::shared_ptr<dori_net::social::Social> social = social_client();
  const std::string self = pieces::self_id(social.get());
  const NodeId list = ui.vbox({}, 6);
  ui.set_padding(list, {6, 6, 6, 6});
  // The is_object() test guards find(): a record of another type yields end() and leaves the list
  // empty.
  if (const auto chat = party.is_object() ? party.find("chat") : party.end(); chat != party.end() && chat->is_array()) {
    // From the newest line up: the open builds the lines its frame shows
    // (the pane stands at the bottom), the older ones grow above them over
    // the frames after.
    const auto lines = std::make_shared<const Json>(std::move(*chat));
    std::vector<kit::RowBuilder> rows;
    rows.reserve(lines->size());
    // The index is tested before it is lowered, so three lines give 2, 1, 0 and an empty chat
    // gives none. The builders share the array through lines, which keeps it alive until the last
    // of them is gone.
    for (std::size_t i = lines->size(); i-- > 0;) {
      rows.push_back([lines, i, self](Ui& u) -> std::optional<NodeId> { return message_row(u, (*lines)[i], self); });
    }
    kit::fill(ui, list, std::move(rows), kit::Entrance::none, kit::FirstRows::shown,
              kit::above_earlier_rows(list));
  }
  const NodeId pane = ui.scroll_pane(list);
  ui.add_class(pane, "scroll-pane");
  ui.set_fit_to_width(pane);
  ui.set_hbar_policy(pane);
  ui.set_vgrow(pane, kAlways);
  ui.set_vvalue(pane, 1.0);
  // The pane is not in the page yet when the value is first set above, so the bottom position is
  // asked for again from a task.
  ui.post_task([pane](Ui& u) { u.set_vvalue(pane, 1.0); },
               "dori_launcher::screens::social::party::chat_column::{{closure}}");
  ui.wake();

  // Starts from the draft that rebuild() saved out of the previous field, so half-typed text
  // survives a rebuild.
  const NodeId field = widgets::draft_field(ui, view->chat_draft);
  view->chat_field = field;
  ui.set_input_prompt(field, "Message your party...");
  ui.set_hgrow(field, kAlways);
  const NodeId send = button(ui, "Send", {"primary-button"});
  // The button and the field's own action lead to the same send.
  for (const NodeId trigger : {send, field}) on_action(ui, trigger, [view, field](Ui& u) { send_chat(u, view, field); });
  const NodeId input = ui.hbox({field, send}, 8);

  const NodeId chat = ui.vbox({label(ui, {"settings-card-title"}, "Party chat"), pane, input}, 8);
  ui.add_class(chat, "settings-card");

  const NodeId stack = ui.stack_pane({});
  ui.set_vgrow(stack, kAlways);
  // Run once right away, since the stack is still empty, and then kept in the view so that the
  // arrangement can follow later widths.
  const Relayout relayout = layout_callback(view->root, stack, voice, chat);
  (*relayout)(ui);
  *view->relayout.borrow_mut() = relayout;
  return stack;
}

// Does not go through act(): there is no claim in on_its_way, so the same text can be sent twice
// in a row, and success leaves the status line as it was.
void send_chat(Ui& ui, const ViewPtr& view, NodeId field) {
  const std::string message(dori::unicode_space::trim(ui.text(field)));
  // Text of nothing but white space is not sent, and it stays in the field.
  if (message.empty()) return;
  ui.set_input_text(field, "");
  widgets::background(
      ui,
      [social = social_client(), message]() -> Outcome {
        if (!social) return std::string(kNotConnected);
        return social->request("/v1/party/chat", Json{{"text", message}});
      },
      [view](Ui& u, Outcome outcome) {
        if (outcome) set_status(u, view, *outcome);
      });
}

}  // namespace dori_launcher::screens::social::party
