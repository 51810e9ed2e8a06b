// The share link card of the MP4 viewer: the link with Copy link, a friend
// to send it to, and how long shared clips stay online.

#include <algorithm>
#include <cctype>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/clips/view.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/social.hpp"
#include "dori/ui/clipboard.hpp"
#include "dori/ui/color.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::media::view {

namespace {

using dori_ui::ui::Ui;

// Goes into the texts only; the date shown comes from the expiry handed in and isn't worked out
// from this number.
constexpr int kRetentionDays = 60;

std::string lower(std::string text) {
  // The unsigned char matters: std::tolower is undefined for negative values, which bytes of
  // non-ASCII names can be where char is signed.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

// Online friends come first, then names without regard to case: offline "anna", online "Zed" and
// online "bob" become bob, Zed, anna. The list is taken by value, so the caller's order stays as
// it was.
std::vector<dori_net::social::Friend> friends_to_send(std::vector<dori_net::social::Friend> friends) {
  std::stable_sort(friends.begin(), friends.end(), [](const auto& a, const auto& b) {
    if (a.online != b.online) return a.online;
    return lower(a.username) < lower(b.username);
  });
  return friends;
}

// A missing, zero or negative time counts as unknown and gives the general sentence without a
// date.
std::string expiry_text(std::optional<std::int64_t> expires) {
  if (expires && *expires > 0) {
    return "Online until " + format_time(*expires, "%-d %b %Y") + " - shared clips are deleted after " +
           std::to_string(kRetentionDays) + " days";
  }
  return "Shared clips stay online for " + std::to_string(kRetentionDays) + " days, then they're deleted";
}

void fill_link_card(Ui& ui, NodeId card, const std::string& link, std::optional<std::int64_t> expires,
                    const std::vector<dori_net::social::Friend>& known) {
  const NodeId field = ui.text_field(link, false, "text-field", "TextField");
  if (auto* input = ui.node(field)->kind.get<dori_ui::node::TextInputData>()) input->editable = false;
  ui.set_hgrow(field, 2);
  const NodeId copy = ui.button("Copy link");
  ui.add_class(copy, "primary-button");
  ui.set_graphic(copy, ui.icon("copy", dori_ui::color::Color::parse("#FFFFFF"), 14, 1.9));
  widgets::on_action(ui, copy, [link, copy](Ui& u) {
    dori_ui::clipboard::set_text(u.clipboard(), link);
    widgets::toast(u, copy, "check", "#3DDC97", "Link copied");
  });
  // Filled in step by step and then copied into the handlers below, so each field has to be set
  // before they are attached.
  LinkSend send;
  send.friends = friends_to_send(known);
  // Built in the order of send.friends, so names[i] belongs to friends[i]; sorting one without the
  // other would break that match.
  for (const dori_net::social::Friend& f : send.friends) send.names.push_back(f.online ? "\u25cf " + f.username : f.username);
  send.link = link;
  send.chooser = ui.combo_box(send.names);
  ui.set_prompt_text(send.chooser, send.friends.empty() ? "Add friends to send it to them" : "Send to a friend...");
  const NodeId send_button = ui.button("Send");
  ui.add_class(send_button, "glass-button");
  ui.set_graphic(send_button, ui.icon("send", dori_ui::color::Color::parse("#E4E4E8"), 14, 1.9));
  send.anchor = send_button;
  send_card_shown(ui, send);
  ui.on(send.chooser, dori_ui::event::kValueChanged, [send](Ui& u, NodeId) { refresh_send(u, send); });
  widgets::on_action(ui, send_button, [send](Ui& u) { send_link(u, send); });
  const NodeId row = ui.hbox({ui.icon("link", dori_ui::color::Color::parse("#A9A9B3"), 16, 1.9), field, copy, send.chooser,
                              send_button},
                             10);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  const NodeId until = ui.label(dori_ui::node::kLabel, "Label", {"t-muted"}, expiry_text(expires));
  // Replaces what the card held, so filling it again for another link leaves no old row behind.
  ui.replace_children(card, {row, until});
  ui.set_visible(card, true);
}

void show_link(Ui& ui, NodeId card, const std::string& link, std::optional<std::int64_t> expires) {
  std::vector<dori_net::social::Friend> known;
  // Without an app, a network or a snapshot the friends list stays empty: the card still shows the
  // link, and the chooser's prompt asks to add friends.
  if (const app::AppPtr a = app::detail::installed_app(); a && a->net() && a->net()->social) {
    if (const auto state = a->net()->social->snapshot()) known = state->friends;
  }
  fill_link_card(ui, card, link, expires, known);
}

}  // namespace dori_launcher::screens::media::view
