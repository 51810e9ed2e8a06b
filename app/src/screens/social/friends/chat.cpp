/*
 * Builds the chat side of the friends page and sends what is typed there. build_chat() reads the
 * selected friend and the draft from the page's ViewCell, lays out the conversation, and records
 * in the cell which list it made, for whom, and up to which message. append_messages() relies on
 * that record to add later messages without a rebuild. chat_drawer() puts the chat in a panel that
 * slides open when first shown, and close_drawer() slides it shut before the conversation is
 * closed. send_chat() empties the input at once and sends in the background; after an error
 * chat_sent() puts the text back.
 */
#include "dori/launcher/screens/social/friends/chat.hpp"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/social/friends/actions.hpp"
#include "dori/launcher/screens/social/friends/page.hpp"
#include "dori/launcher/screens/social/friends/texts.hpp"
#include "dori/launcher/screens/social/report_dialog.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/head.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/social/social.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/release.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/layout/fixed_size.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "parts.hpp"

namespace dori_launcher::screens::social::friends {
namespace {

using dori_net::social::Friend;
using dori_net::social::Message;
using dori_ui::css::Pos;
using dori_ui::ui::Ui;
using namespace parts;
namespace anim = dori_ui::anim;

constexpr double kDrawerWidth = 400;
// The least width of the open drawer beside a friend list that asks for more.
constexpr double kDrawerMinWidth = 320;
constexpr double kOpenMs = 300;
constexpr double kCloseMs = 240;
constexpr double kBubbleWidth = 420;
constexpr double kStickAt = 0.98;  // the scroll value counted as the bottom

anim::Interpolator drawer_easing() { return anim::Interpolator::spline_of(0.2, 0.8, 0.25, 1.0); }

NodeId themed(Ui& ui, NodeId label) {
  ui.set_text_fill(label, theme_text());
  return label;
}

// Width and opacity of the drawer from where they stand to the targets.
// While it moves the drawer is as wide as the motion stands; opened, it
// keeps kDrawerMinWidth.
void animate_drawer(Ui& ui, NodeId drawer, double width, double opacity, double ms, std::function<void(Ui&)> done) {
  // With the node gone nothing runs, `done` included.
  const dori_ui::node::Node* n = ui.node(drawer);
  if (!n) return;
  // The drawer's usual minimum of 320 would hold it there; with the minimum following the
  // preferred width it can pass through 100 or reach 0.
  ui.set_min_width(drawer, kUsePref);
  // Only opening restores the minimum. After closing to 0 it would push the drawer back out to 320
  // before close_conversation() has run.
  if (width > 0) {
    done = [drawer, then = std::move(done)](Ui& u) {
      u.set_min_width(drawer, kDrawerMinWidth);
      if (then) then(u);
    };
  }
  using Target = anim::Target;
  const auto value = [&](double v, anim::Interpolator easing, Target::Kind kind) {
    return anim::KeyValue{v, std::move(easing), Target::of(kind, drawer)};
  };
  const std::size_t index = ui.timeline({
      anim::KeyFrame{0,
                     {value(n->pref_width, anim::Interpolator::linear(), Target::Kind::PrefWidth),
                      value(n->opacity, anim::Interpolator::linear(), Target::Kind::Opacity)},
                     nullptr},
      anim::KeyFrame{ms,
                     {value(width, drawer_easing(), Target::Kind::PrefWidth),
                      value(opacity, anim::Interpolator::linear(), Target::Kind::Opacity)},
                     nullptr},
  });
  // The finished animation is removed before `done`, which on closing ends the conversation and so
  // comes last.
  ui.animation(index)->set_on_finished(
      anim::make_action([done = std::move(done), release = anim::remove_animation_action(ui, index)](Ui& u) {
        (*release)(u);
        if (done) done(u);
      }));
  ui.play(index);
}

NodeId header(Ui& ui, const Friend& f) {
  const NodeId name = themed(ui, label(ui, {}, player_name(f.username)));
  dori_ui::css::Font font = dori_ui::css::Font::make("Geist", 16);
  font.weight = 700;
  ui.set_font(name, font);
  const NodeId status = themed(ui, label(ui, {"friend-status"}, presence_text(f)));
  const NodeId dot = ui.circle(4);
  ui.set_fill(dot, dori_ui::css::Paint{dori_ui::color::Color::parse(status_colour(f))});
  ui.set_graphic(status, dot);
  const NodeId names = ui.vbox({name, status}, 2);
  ui.set_min_width(names, 0);
  const NodeId row = ui.hbox({widgets::head(ui, f.uuid, f.username, 40), names}, 10);
  ui.set_alignment(row, Pos::CenterLeft);
  return row;
}

NodeId actions(Ui& ui, NodeId host, const Friend& f) {
  const NodeId box = ui.flow_pane({}, 8, 8);
  if (const std::optional<std::string> address = join_address(f)) {
    const NodeId join = button(ui, "Join " + player_name(f.username), {"button-compact", "button-positive"});
    set_tooltip(ui, join, "Launch your last profile straight into " + *address);
    on_action(ui, join, [address = *address](Ui& u) { app::app()->play_selected_into(u, address); });
    ui.insert_child(box, Ui::kEnd, join);
  }
  // The handlers copy the uuid and the name: `f` refers to a local of build_chat() that is gone by
  // the time a button is pressed.
  const NodeId unfriend = confirm_button(ui, "Unfriend", [host, uuid = f.uuid, name = f.username](Ui& u) {
    remove_friend(u, host, uuid, name);
  });
  const NodeId block_button = confirm_button(ui, "Block", [host, uuid = f.uuid, name = f.username](Ui& u) {
    block(u, host, uuid, name);
  });
  const NodeId report = button(ui, "Report", {"button-compact", "danger-ghost-button"});
  on_action(ui, report, [uuid = f.uuid, name = f.username](Ui& u) { report_dialog::show(u, uuid, name, "dm"); });
  for (const NodeId b : {unfriend, block_button}) ui.add_class(b, "button-compact");
  for (const NodeId b : {unfriend, block_button, report}) ui.insert_child(box, Ui::kEnd, b);
  return box;
}

// Copies under the state lock, which ends with this function, so the rows are built without
// holding it. An unknown player gives an empty list, the same as a conversation without messages.
std::vector<Message> conversation_of(dori_net::social::Social& social, const std::string& uuid) {
  const auto shared = social.lock_state();
  const auto found = shared->conversations.find(uuid);
  if (found == shared->conversations.end()) return {};
  std::vector<Message> copy;
  copy.reserve(found->second.size());
  for (const Message& m : found->second) copy.push_back(m.clone());
  return copy;
}

// Empty while the state has no `me`; message_row() then matches no sender that has a uuid, and
// such messages stand on the left.
std::string my_uuid(const dori_net::social::State& snapshot) { return snapshot.me ? snapshot.me->uuid : std::string(); }

// The messages after the one with id `after`, copied; none when that one is
// no longer in the conversation.
std::optional<std::vector<Message>> messages_after(dori_net::social::Social& social, const std::string& uuid,
                                                   std::int64_t after) {
  const auto shared = social.lock_state();
  const auto found = shared->conversations.find(uuid);
  if (found == shared->conversations.end()) return std::nullopt;
  const std::vector<Message>& all = found->second;
  // Searched from the back, where the newest shown message is expected. base() of the match is the
  // element after it: with ids 4, 7, 9 and `after` 7 the loop copies 9, and with `after` 9 it
  // copies nothing and returns an empty list, which differs from nullopt.
  const auto last = std::find_if(all.rbegin(), all.rend(), [after](const Message& m) { return m.id == after; });
  if (last == all.rend()) return std::nullopt;
  std::vector<Message> newer;
  for (auto it = last.base(); it != all.end(); ++it) newer.push_back(it->clone());
  return newer;
}

// The pane at the bottom, kept there while the list or the pane changes
// size, until the user scrolls up.
NodeId message_scroll(Ui& ui, NodeId list) {
  const NodeId pane = ui.scroll_pane(list);
  ui.set_fit_to_width(pane);
  ui.set_vgrow(pane, kAlways);
  ui.set_vvalue(pane, 1.0);
  auto stick = std::make_shared<bool>(true);
  ui.on(pane, dori_ui::event::kVScrollChanged, [stick](Ui& u, NodeId self) { *stick = scroll_value(u, self) >= kStickAt; });
  const auto keep = [stick, pane](Ui& u, NodeId) {
    if (*stick) u.set_vvalue(pane, 1.0);
  };
  ui.on(list, dori_ui::event::kHeightChanged, keep);
  ui.on(pane, dori_ui::event::kHeightChanged, keep);
  // Width counts too, because the messages wrap and a narrower pane makes them taller.
  ui.on(pane, dori_ui::event::kWidthChanged, keep);
  return pane;
}

NodeId message_input(Ui& ui, NodeId host, const Friend& f, const std::string& draft) {
  const NodeId input = ui.text_field(draft, false, "text-field", "TextField");
  ui.set_input_prompt(input, "Message " + player_name(f.username) + "...");
  ui.set_hgrow(input, kAlways);
  // The draft follows the typing, so a rebuild of the page finds the unsent text in the cell.
  ui.on(input, dori_ui::event::kTextChanged, [host](Ui& u, NodeId self) {
    if (const std::shared_ptr<ViewCell> view = view_of(u, host)) view->borrow_mut()->chat_draft = u.text(self);
  });
  return input;
}

}  // namespace

NodeId empty_card(Ui& ui, std::string_view title, std::optional<std::string> text, std::optional<CardButton> card_button) {
  const NodeId mark = icon(ui, "message", "#C9C9D1", 22, 1.9);
  const NodeId tile = ui.stack_pane({mark});
  dori_ui::layout::set_fixed_size(ui, tile, 52, 52);
  ui.set_style(tile, "-fx-background-color: rgba(255,255,255,0.05); -fx-background-radius: 16;");
  const NodeId body = wrapped_label(ui, {"t-muted"}, text.value_or(""));
  ui.set_max_width(body, 420);
  ui.set_style(body, "-fx-text-alignment: center; -fx-alignment: center;");
  const NodeId card = ui.vbox({tile, label(ui, {"t-heading"}, title), body}, 10);
  ui.set_alignment(card, Pos::Center);
  if (card_button) {
    const NodeId b = button(ui, card_button->first, {"primary-button"});
    on_action(ui, b, std::move(card_button->second));
    ui.insert_child(card, Ui::kEnd, b);
  }
  return card;
}

NodeId message_row(Ui& ui, const Message& message, std::string_view own_uuid) {
  const bool mine = message.from == own_uuid;
  NodeId content;
  // Both the kind and a payload are needed; a waypoint message without a payload is shown as a
  // text bubble.
  if (message.kind == "waypoint" && message.waypoint) {
    // A payload that is no object is replaced with an empty one, so the lookups below meet a
    // missing field rather than a wrong type.
    const dori_core::Json payload = message.waypoint->is_object() ? *message.waypoint : dori_core::Json::object();
    const auto name = payload.find("name");
    const NodeId title = label(ui, {}, message_text(json_text(name == payload.end() ? nullptr : &*name)));
    dori_ui::css::Font font = dori_ui::css::Font::make("Geist", 13);
    font.weight = 700;
    ui.set_font(title, font);
    ui.set_text_fill(title, waypoint_colour(payload).value_or(theme_text()));
    const NodeId place = themed(ui, label(ui, {"friend-status"}, waypoint_place(payload)));
    const NodeId hint =
        themed(ui, wrapped_label(ui, {"chat-time"}, "Shared waypoint - add it from the Friends menu in game"));
    content = ui.vbox({title, place, hint}, 2);
    ui.add_class(content, "waypoint-card");
  } else {
    content = wrapped_label(ui, {mine ? "chat-bubble-mine" : "chat-bubble-theirs"},
                            message_text(message.text.value_or("")));
    ui.set_max_width(content, kBubbleWidth);
  }
  const NodeId time = themed(ui, label(ui, {"chat-time"}, widgets::local_clock_text(message.time)));
  const Pos side = mine ? Pos::CenterRight : Pos::CenterLeft;
  const NodeId column = ui.vbox({content, time}, 2);
  ui.set_alignment(column, side);
  const NodeId row = ui.hbox({column}, 0);
  ui.set_alignment(row, side);
  return row;
}

// Extends the list that build_chat() made, without a rebuild. False means that the rows on show
// could not be carried on, and is returned before any of them changes; true also covers the case
// with nothing new.
bool append_messages(Ui& ui, NodeId host, const dori_net::social::State& snapshot) {
  const std::shared_ptr<ViewCell> view = view_of(ui, host);
  const std::shared_ptr<dori_net::social::Social> social = social_client();
  if (!view || !social) return false;
  std::optional<NodeId> list;
  std::string with;
  std::optional<std::int64_t> newest;
  {
    const auto v = view->borrow();
    if (v->selected != v->messages_with) return false;
    list = v->messages;
    with = v->messages_with;
    newest = v->newest;
  }
  // `newest` is empty for a list built from no messages. That list holds the greeting or the load
  // error, under which new rows would be added, so it is not extended.
  if (!list || !ui.live(*list) || !newest) return false;
  const std::optional<std::vector<Message>> newer = messages_after(*social, with, *newest);
  if (!newer) return false;
  for (const Message& m : *newer) ui.insert_child(*list, Ui::kEnd, message_row(ui, m, my_uuid(snapshot)));
  std::vector<NodeId> rows = ui.children(*list);
  // Drops the oldest rows beyond the window: if the window were 50, then 53 rows would lose 0 to
  // 2. Adding on the left avoids the unsigned wrap that subtracting the window from a smaller size
  // would give, and `rows` is a copy, so destroying nodes shifts no index.
  for (std::size_t i = 0; i + dori_net::social::kConversationWindow < rows.size(); ++i) ui.destroy(rows[i]);
  // With nothing new, back() has no element to read, and the old id still marks the end.
  if (!newer->empty()) view->borrow_mut()->newest = newer->back().id;
  return true;
}

NodeId build_chat(Ui& ui, NodeId host, const dori_net::social::State& snapshot) {
  const std::shared_ptr<ViewCell> view = view_of(ui, host);
  const std::shared_ptr<dori_net::social::Social> social = social_client();
  std::optional<std::string> selected;
  std::string draft;
  bool keep_focus = false;
  bool load_failed = false;
  // Copied out in a short borrow, since the same cell is borrowed for writing further down.
  if (view) {
    const auto v = view->borrow();
    selected = v->selected;
    draft = v->chat_draft;
    keep_focus = v->add_field_focused;
    load_failed = selected && v->load_failed.count(*selected) > 0;
  }
  // Once `f` is known to hold a friend, `social` is known to be set as well, which the code below
  // relies on when it dereferences it.
  const std::optional<Friend> f = selected && social ? social->find_friend(*selected) : std::nullopt;
  if (!f) {
    if (snapshot.friends.empty()) {
      return empty_card(ui, "No one to chat with yet", "Add friends on the left by their Minecraft username.",
                        std::nullopt);
    }
    return empty_card(ui, "Pick a friend to chat", "Messages also pop up in game.", std::nullopt);
  }

  const NodeId list = ui.vbox({}, 6);
  ui.set_padding(list, {6, 4, 6, 4});
  const std::vector<Message> messages = conversation_of(*social, f->uuid);
  if (messages.empty()) {
    const std::string name = player_name(f->username);
    const NodeId line =
        load_failed ? wrapped_label(ui, {"section-subtitle"},
                                    "Your messages with " + name + " couldn't be loaded. Open the chat again to retry.")
                    : label(ui, {"section-subtitle"}, "Say hi to " + name + "!");
    ui.insert_child(list, Ui::kEnd, themed(ui, line));
  }
  for (const Message& m : messages) ui.insert_child(list, Ui::kEnd, message_row(ui, m, my_uuid(snapshot)));
  // append_messages() works from these three, so they are set together on each build that shows a
  // friend. Messages with ids 3 and 8 record 8; an empty conversation records nullopt.
  if (view) {
    auto v = view->borrow_mut();
    v->messages = list;
    v->messages_with = f->uuid;
    v->newest = messages.empty() ? std::nullopt : std::optional<std::int64_t>(messages.back().id);
  }

  const NodeId input = message_input(ui, host, *f, draft);
  const NodeId send = button(ui, "Send", {"title-menu-button-primary", "button-compact"});
  for (const NodeId trigger : {send, input}) {
    on_action(ui, trigger, [uuid = f->uuid, input, host](Ui& u) { send_chat(u, uuid, input, host); });
  }
  const NodeId column = ui.vbox({header(ui, *f), actions(ui, host, *f), message_scroll(ui, list), ui.hbox({input, send}, 6)}, 10);
  // A rebuild while the user types in the add-friend field must not take the focus from it.
  if (!keep_focus) focus_at_end_later(ui, input, "dori_launcher::screens::social::friends::build_chat::{{closure}}");
  return column;
}

NodeId chat_drawer(Ui& ui, NodeId host, const dori_net::social::State& snapshot) {
  const NodeId close = button(ui, "", {"icon-button", "icon-button-flat"});
  ui.set_graphic(close, icon(ui, "close", "#F4EFEE", 14, 2.2));
  set_tooltip(ui, close, "Close the chat");
  const NodeId column = build_chat(ui, host, snapshot);
  ui.set_vgrow(column, kAlways);
  const NodeId close_row = ui.hbox({close}, 0);
  ui.set_alignment(close_row, Pos::CenterRight);
  const NodeId drawer = ui.vbox({close_row, column}, 4);
  ui.add_class(drawer, "chat-drawer");
  ui.set_min_width(drawer, kDrawerMinWidth);
  ui.set_pref_width(drawer, kDrawerWidth);
  ui.set_max_width(drawer, kDrawerWidth);

  // The clip cuts the content to the drawer's rounded outline, also while the drawer is narrower
  // than what it holds. It starts at 0 by 0 and gets its size from the two bindings, so both axes
  // are needed.
  const NodeId clip = ui.rectangle(0, 0);
  ui.set_arc_size(clip, 44, 44);
  ui.set_clip(drawer, clip);
  ui.bind_size_to(drawer, dori_ui::event::kWidthChanged, clip);
  ui.bind_size_to(drawer, dori_ui::event::kHeightChanged, clip);

  on_action(ui, close, [drawer, host](Ui& u) { close_drawer(u, drawer, host); });
  ui.add_event_handler(drawer, dori_ui::event::EventType::KeyPressed,
                       [drawer, host](Ui& u, dori_ui::event::InputEvent& e) {
                         if (e.key != dori_ui::event::key::kEscape) return;
                         // Consumed, so that the Escape that closes the chat is not also handled
                         // further on.
                         e.consumed = true;
                         close_drawer(u, drawer, host);
                       });

  // The drawer is built anew with the page. exchange() hands back the earlier flag: false gives
  // the opening slide, true leaves a drawer that was already in view at full width. Without a view
  // there is no slide either.
  bool opening = false;
  if (const std::shared_ptr<ViewCell> view = view_of(ui, host)) {
    auto v = view->borrow_mut();
    opening = !std::exchange(v->drawer_shown, true);
  }
  if (opening) {
    // Set before the call, because animate_drawer() takes the start of the motion from the node.
    ui.set_pref_width(drawer, 0);
    ui.set_opacity(drawer, 0);
    animate_drawer(ui, drawer, kDrawerWidth, 1.0, kOpenMs, nullptr);
  }
  return drawer;
}

// The conversation is closed when the motion has finished, 240 ms later, so the drawer keeps its
// content while it shrinks.
void close_drawer(Ui& ui, NodeId drawer, NodeId host) {
  animate_drawer(ui, drawer, 0, 0, kCloseMs, [host](Ui& u) { close_conversation(u, host); });
}

void send_chat(Ui& ui, const std::string& uuid, NodeId input, NodeId host) {
  const std::string text(dori::unicode_space::trim(ui.text(input)));
  if (text.empty()) return;
  // Emptied before the answer is in, so a rebuild in the meantime does not bring back the sent
  // text.
  if (const std::shared_ptr<ViewCell> view = view_of(ui, host)) view->borrow_mut()->chat_draft.clear();
  ui.set_input_text(input, "");
  // The completion gets the text and the host rather than the input, because a rebuild may have
  // replaced that field by then.
  widgets::background(
      ui,
      [social = social_client(), uuid, text]() -> ActionResult {
        if (!social) return std::string("Not connected to the Dori server");
        return dori_net::social::send_message(*social, uuid, text);
      },
      [host, text](Ui& u, ActionResult result) { chat_sent(u, host, text, result); });
}

}  // namespace dori_launcher::screens::social::friends
