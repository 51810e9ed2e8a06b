/*
 * Builds the member rows and the invite picker of the party page, and turns party records into
 * plain lists. Party members are converted to Friend values, so that the friend list's presence
 * texts and colours serve both. A member row enters its voice ring in the shared view, keyed by
 * the normalized id, and invite_picker() stores its node there for refresh_invite_picker() to find
 * and replace. Clicks on chips and leader buttons go through act(), which ends in a rebuild of the
 * page.
 */
#include "dori/launcher/screens/social/party/members.hpp"

#include <algorithm>
#include <utility>

#include "../friends/parts.hpp"
#include "dori/core/unicode_case.hpp"
#include "dori/launcher/screens/social/friends/texts.hpp"
#include "dori/launcher/screens/social/party/actions.hpp"
#include "dori/launcher/widgets/head.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/social/party.hpp"
#include "dori/net/social/social.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "pieces.hpp"

namespace dori_launcher::screens::social::party {
namespace {

using dori_core::Json;
using dori_net::social::Friend;
using dori_ui::css::Pos;
using dori_ui::ui::Ui;
using namespace friends::parts;

constexpr double kHead = 34;
// Four more than the head, so a centred ring with its border of 2 runs just outside the picture.
constexpr double kRing = 38;
constexpr const char* kChipStyle = "-fx-background-radius: 10; -fx-cursor: hand;";
// Repeats the radius and cursor of kChipStyle because the hover handlers swap one full style
// string for the other.
constexpr const char* kChipHoverStyle =
    "-fx-background-color: rgba(255,255,255,0.08); -fx-background-radius: 10; -fx-cursor: hand;";

void ellipsis(Ui& ui, NodeId label) {
  if (dori_ui::node::Node* n = ui.node(label)) n->style.edit().text_overrun = dori_ui::text::OverrunStyle::Ellipsis;
}

// The presence dot at the bottom right of a head, in the friend list's
// status colour.
NodeId online_dot(Ui& ui, const Friend& f) {
  const NodeId dot = ui.circle(5);
  ui.set_fill(dot, dori_ui::css::Paint{dori_ui::color::Color::parse(friends::status_colour(f))});
  ui.set_stroke(dot, dori_ui::css::Paint{dori_ui::color::Color::parse("#14141a")});
  if (dori_ui::node::Node* n = ui.node(dot)) n->style.edit().stroke_width = 2;
  ui.set_child_alignment(dot, Pos::BottomRight);
  return dot;
}

// The minimum size keeps the head from being squeezed when the text beside it is long.
NodeId head_stack(Ui& ui, const std::string& uuid, const std::string& name) {
  const NodeId stack = ui.stack_pane({widgets::head(ui, uuid, name, kHead)});
  ui.set_min_width(stack, kHead);
  ui.set_min_height(stack, kHead);
  return stack;
}

NodeId ring(Ui& ui, const std::string& colour, bool glowing) {
  const NodeId r = ui.region();
  ui.set_min_size(r, kRing, kRing);
  ui.set_max_size(r, kRing, kRing);
  // Keeps the ring, which covers the head, from taking the mouse events meant for what lies below
  // it.
  if (dori_ui::node::Node* n = ui.node(r)) n->mouse_transparent = true;
  ui.set_style(r, "-fx-border-color: " + colour +
                      "; -fx-border-width: 2; -fx-border-radius: 9; -fx-background-color: transparent;");
  // A null effect means no glow; the colour of the glow follows that of the border.
  ui.set_effect(r, glowing ? pieces::ring_glow(colour) : nullptr);
  return r;
}

NodeId tool_button(Ui& ui, const char* icon_name, const char* colour, std::string tooltip) {
  const NodeId b = button(ui, "", {"icon-button", "icon-button-flat"});
  ui.set_graphic(b, icon(ui, icon_name, colour, 14, 1.9));
  set_tooltip(ui, b, std::move(tooltip));
  return b;
}

// The leader's buttons of a row: hand over the lead (members only), then
// remove or cancel the invite.
void add_leader_tools(Ui& ui, NodeId row, const ViewPtr& view, const std::string& uuid, const std::string& name,
                      bool invited) {
  // Someone who is merely invited cannot be handed the lead, so such a row gets just the cancel
  // button.
  if (!invited) {
    const NodeId crown = tool_button(ui, "crown", "#FFC53D", "Make " + name + " the party leader");
    on_action(ui, crown, [view, uuid, name](Ui& u) {
      act(u, view, name + " leads the party now", "/v1/party/transfer", Json{{"uuid", uuid}});
    });
    ui.insert_child(row, Ui::kEnd, crown);
  }
  const NodeId remove = tool_button(ui, "close", "#FF8A8F",
                                    invited ? "Cancel " + name + "'s invite" : "Remove " + name + " from the party");
  on_action(ui, remove, [view, uuid, name, invited](Ui& u) {
    // Removing a member and cancelling an invite are the same request; the flag changes the
    // wording alone.
    act(u, view, invited ? std::string("Invite cancelled") : name + " was removed", "/v1/party/kick",
        Json{{"uuid", uuid}});
  });
  ui.insert_child(row, Ui::kEnd, remove);
}

}  // namespace

// Copies the fields that the presence text and dot need. Fields the record lacks are left as
// Friend has them by default or as the pieces helpers report them.
Friend as_friend(const Json& member) {
  Friend f;
  f.uuid = pieces::text(member, "uuid");
  f.username = pieces::text(member, "name");
  f.online = pieces::flag(member, "online");
  // "detail" is read only along with an "activity" string; without one the friend has no activity.
  if (const std::optional<std::string> kind = pieces::string_value(member, "activity")) {
    f.activity = dori_net::social::Activity{kind, pieces::string_value(member, "detail")};
  }
  // A "lastSeen" that is not an integer is ignored, so get() is never asked to convert another
  // type.
  if (const Json* seen = pieces::member(member, "lastSeen"); seen && seen->is_number_integer()) {
    f.last_seen = seen->get<std::int64_t>();
  }
  return f;
}

// An invited player reads "Invited" whatever presence the record holds.
std::string member_status(const Json& member, bool invited) {
  if (invited) return "Invited";
  return friends::presence_text(as_friend(member));
}

// No ring unless the voice state says connected. Then the first match decides: red for muted or
// deafened, grey for no microphone, green otherwise. A member who is both muted and without a
// microphone is therefore red.
std::optional<std::string> ring_colour(const Json& member) {
  const Json* state = pieces::object(member, "voiceState");
  if (!state || !pieces::flag(*state, "connected")) return std::nullopt;
  if (pieces::flag(*state, "muted") || pieces::flag(*state, "deafened")) return std::string("#FF6B6F");
  const Json* no_mic = pieces::member(*state, "noMic");
  if (no_mic && no_mic->is_boolean() && no_mic->get<bool>()) return std::string("#8A8486");
  return std::string("#3ECF6E");
}

// Builds one row: a head with its marks, name and status, and the leader's buttons. Besides
// returning the row it writes to view->voice_rings, so rebuild() clears that map before new rows
// are made.
NodeId member_row(Ui& ui, const ViewPtr& view, const Json& member, bool am_leader, std::string_view self_id,
                  bool invited) {
  const std::string uuid = pieces::text(member, "uuid");
  const std::string name = friends::player_name(pieces::text(member, "name"));
  const bool own = uuid == self_id;

  const NodeId title = label(ui, {"settings-row-label"}, own ? name + " (you)" : name);
  ui.set_min_width(title, 0);
  ellipsis(ui, title);
  const std::string status_text = member_status(member, invited);
  const NodeId status = wrapped_label(ui, {"settings-row-hint"}, status_text);
  ui.set_min_width(status, 0);
  // The tooltip repeats the status in full, for when the narrow column leaves it little room.
  set_tooltip(ui, status, status_text);
  const NodeId text = ui.vbox({title, status}, 2);
  ui.set_hgrow(text, kAlways);

  const NodeId stack = head_stack(ui, uuid, name);
  if (const std::optional<std::string> colour = ring_colour(member)) {
    // speaking and voice_rings are both keyed by this normalized form, so a ring and its speaker
    // meet under one id.
    const std::string id = normalized_id(uuid);
    const Json* state = pieces::object(member, "voiceState");
    // state cannot be null here, as ring_colour() gives a colour only when voiceState is an
    // object. The member glows if either the record or the view's own set says so.
    const bool glowing = pieces::flag(*state, "speaking") || view->speaking.count(id) > 0;
    const NodeId r = ring(ui, *colour, glowing);
    view->voice_rings.borrow_mut()->insert_or_assign(id, VoiceRing{r, *colour});
    ui.insert_child(stack, Ui::kEnd, r);
  }
  // An invited player gets no dot, in line with the status text, which leaves presence out as
  // well.
  if (!invited) ui.insert_child(stack, Ui::kEnd, online_dot(ui, as_friend(member)));
  if (pieces::flag(member, "leader")) {
    const NodeId crown = icon(ui, "crown", "#FFC53D", 13, 1.9);
    ui.set_child_alignment(crown, Pos::TopLeft);
    // Shifts the crown out past the top left corner, so it covers less of the face.
    ui.set_translate_x(crown, -4);
    ui.set_translate_y(crown, -7);
    ui.insert_child(stack, Ui::kEnd, crown);
    set_tooltip(ui, stack, name + " leads the party");
  }

  const NodeId row = ui.hbox({stack, text}, 10);
  ui.set_alignment(row, Pos::CenterLeft);
  // The leader's own row has no tools, so the leader can neither be removed nor handed the lead
  // from here.
  if (am_leader && !own) add_leader_tools(ui, row, view, uuid, name, invited);
  ui.add_class(row, "settings-row");
  ui.add_class(row, "party-member");
  ui.set_opacity(row, invited ? 0.65 : 1.0);
  return row;
}

// Picks the friends to offer as chips: those not in the party or invited to it, online ones first,
// then by name without regard to case. With Zed and Bob online and amy offline the order is Bob,
// Zed, amy. Without a snapshot the result is empty.
std::vector<Friend> invite_candidates(const std::optional<dori_net::social::State>& snapshot, const Json* party) {
  if (!snapshot) return {};
  std::vector<std::string> excluded;
  for (const char* key : {"members", "invited"}) {
    // Without a party both lists are null and nobody is excluded.
    const Json* list = party ? pieces::array(*party, key) : nullptr;
    if (!list) continue;
    for (const Json& entry : *list) excluded.push_back(pieces::text(entry, "uuid"));
  }
  std::vector<std::pair<std::string, const Friend*>> keyed;
  for (const Friend& f : snapshot->friends) {
    if (std::find(excluded.begin(), excluded.end(), f.uuid) != excluded.end()) continue;
    // The lowered name is made once per friend, not on every comparison. The pointer refers into
    // the snapshot, which outlives this call; copies are returned.
    keyed.emplace_back(dori_core::unicode_case::lower(f.username), &f);
  }
  // Only the first chips are shown: those are sorted out of a long list,
  // equal names in the list's order.
  const std::size_t shown = std::min(keyed.size(), kMaxChips);
  // With fewer friends than kMaxChips the middle iterator equals the end and the whole list is
  // sorted.
  std::partial_sort(keyed.begin(), keyed.begin() + static_cast<std::ptrdiff_t>(shown), keyed.end(),
                    [](const auto& a, const auto& b) {
                      if (a.second->online != b.second->online) return a.second->online;
                      if (a.first != b.first) return a.first < b.first;
                      // partial_sort is not stable, so equal names are settled by their address in
                      // the friends list.
                      return a.second < b.second;
                    });
  std::vector<Friend> out;
  for (std::size_t i = 0; i < shown; ++i) out.push_back(*keyed[i].second);
  return out;
}

NodeId invite_chip(Ui& ui, const ViewPtr& view, const Friend& f) {
  const std::string name = friends::player_name(f.username);
  const NodeId stack = ui.stack_pane({widgets::head(ui, f.uuid, name, kHead)});
  ui.insert_child(stack, Ui::kEnd, online_dot(ui, f));
  // The dot sits on the head, not at the edge of the chip.
  ui.set_max_width(stack, kHead);
  const NodeId name_label = label(ui, {}, name);
  ui.set_style(name_label, std::string("-fx-font-size: 11px; -fx-text-fill: ") + (f.online ? "#f2eeee" : "#b9b3b6") +
                               ";");
  // Narrower than the 68 of the chip, so a long name is cut with an ellipsis inside it.
  ui.set_max_width(name_label, 60);
  ui.set_alignment(name_label, Pos::Center);
  ellipsis(ui, name_label);
  const NodeId chip = ui.vbox({stack, name_label}, 4);
  ui.set_alignment(chip, Pos::TopCenter);
  // Minimum, preferred and maximum are the same, so chips line up in columns whatever the length
  // of their names.
  ui.set_min_width(chip, 68);
  ui.set_pref_width(chip, 68);
  ui.set_max_width(chip, 68);
  ui.set_min_height(chip, kUsePref);
  ui.set_style(chip, kChipStyle);
  ui.set_opacity(chip, f.online ? 1.0 : 0.7);
  set_tooltip(ui, chip, "Invite " + name);
  ui.set_event_handler(chip, dori_ui::event::EventType::Entered,
                       [](Ui& u, dori_ui::event::InputEvent& e) { u.set_style(e.source, kChipHoverStyle); });
  ui.set_event_handler(chip, dori_ui::event::EventType::Exited,
                       [](Ui& u, dori_ui::event::InputEvent& e) { u.set_style(e.source, kChipStyle); });
  on_click(ui, chip, [view, uuid = f.uuid, name](Ui& u) {
    // act() tells requests apart by this target: two different friends can be invited at once,
    // while a second click on the same chip is dropped until the first is answered.
    act(u, view, "Invited " + name, "/v1/party/invite", Json{{"target", uuid}});
  });
  return chip;
}

// Builds the hint and the rows of chips and makes the result the view's current picker, so calling
// it replaces the node the view remembers.
NodeId invite_picker(Ui& ui, const ViewPtr& view, const Json* party) {
  const NodeId hint = label(ui, {"settings-row-hint"}, "Invite friends");
  const std::shared_ptr<dori_net::social::Social> social = social_client();
  const std::optional<dori_net::social::State> snapshot = social ? social->snapshot() : std::nullopt;
  const std::vector<Friend> candidates = invite_candidates(snapshot, party);

  const NodeId rows = ui.vbox({}, 8);
  // Cuts the candidates into rows. If kChipsPerRow were 4, nine candidates would give rows of 4, 4
  // and 1; with none the loop makes no row.
  for (std::size_t first = 0; first < candidates.size(); first += kChipsPerRow) {
    const NodeId row = ui.hbox({}, 8);
    ui.set_alignment(row, Pos::TopLeft);
    ui.set_min_height(row, kUsePref);
    for (std::size_t i = first; i < candidates.size() && i < first + kChipsPerRow; ++i) {
      ui.insert_child(row, Ui::kEnd, invite_chip(ui, view, candidates[i]));
    }
    ui.insert_child(rows, Ui::kEnd, row);
  }
  if (candidates.empty()) {
    // With no candidates the hint tells two cases apart: no friends known at all, or friends who
    // are all in the party or invited already.
    ui.set_text(hint, !snapshot || snapshot->friends.empty() ? "Add friends on the Friends tab to invite them"
                                                             : "Everyone's already invited");
  }
  view->invite_picker = ui.vbox({hint, rows}, 8);
  return view->invite_picker;
}

// Swaps the picker alone for a fresh one, leaving the rest of the page and its chat field
// untouched. It does nothing when the view is null or the remembered picker is gone or has no
// parent.
void refresh_invite_picker(Ui& ui, const ViewPtr& view) {
  const dori_ui::node::Node* n = view ? ui.node(view->invite_picker) : nullptr;
  if (!n || !n->parent) return;
  // Taken before invite_picker() runs below, as that call overwrites view->invite_picker with the
  // new node.
  const NodeId old = view->invite_picker;
  const std::shared_ptr<dori_net::social::Social> social = social_client();
  const std::optional<Json> party = social ? dori_net::social::party::party_record(*social) : std::nullopt;
  widgets::put_in_place(ui, old, invite_picker(ui, view, party ? &*party : nullptr));
}

// Lists the other members in the record's order. Something other than an array gives an empty
// list.
std::vector<LobbyMember> lobby_members(const Json& members, std::string_view self_id, std::string_view leader_id) {
  std::vector<LobbyMember> out;
  if (!members.is_array()) return out;
  for (const Json& entry : members) {
    const std::optional<std::string> uuid = pieces::string_value(entry, "uuid");
    // Entries without a usable id are skipped along with the player's own, so each LobbyMember has
    // a non-empty uuid.
    if (!uuid || uuid->empty() || *uuid == self_id) continue;
    // An empty leader_id marks nobody as leader, since the uuid cannot be empty here.
    out.push_back(LobbyMember{*uuid, pieces::text(entry, "name"), pieces::flag(entry, "online"), *uuid == leader_id});
  }
  return out;
}

}  // namespace dori_launcher::screens::social::party
