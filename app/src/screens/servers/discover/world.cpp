/*
 * Builds the cards for friends' and public worlds and sends the requests a public card can make.
 * friend_card and public_card turn a world's JSON into texts and a button, and world_card lays
 * both sorts out alike. Joining goes through the caller's shared actions; asking to join and
 * reporting go through post, which works in the background and comes back to the UI. A card may be
 * gone by then, so both completions check that their node is live before they touch it.
 */
#include "dori/launcher/screens/servers/discover/world.hpp"

#include <memory>
#include <utility>
#include <vector>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/profile/tabs.hpp"
#include "dori/launcher/screens/servers/discover/partner.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/api.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/menu_item.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"
#include "../parts.hpp"

namespace dori_launcher::screens::discover {
namespace {

using dori_core::Json;
using dori_ui::css::Pos;
using dori_ui::ui::Ui;

using servers::parts::label;

NodeId action_button(Ui& ui, std::string_view text, std::string_view cls) {
  const NodeId button = ui.button(text);
  ui.add_class(button, cls);
  return button;
}

// The key is sent to the service as the report's category; the label is only what the menu shows,
// so it can be reworded freely.
struct ReportReason {
  const char* key;
  const char* label;
};
// The menu lists the reasons in this order.
constexpr ReportReason kReasons[] = {{"inappropriate", "Inappropriate"}, {"harassment", "Harassment or hate"},
                                     {"cheating", "Cheating"},           {"scam", "Scam"},
                                     {"spam", "Spam"},                   {"other", "Something else"}};

// A POST to the service on a background thread; the reply, or the failure's
// text.
template <class Done>
void post(Ui& ui, std::string path, Json body, Done done) {
  const app::AppPtr owner = app::app();
  auto store = owner->net() ? owner->net()->store : nullptr;
  widgets::background(
      ui,
      [store, path = std::move(path), body = std::move(body)]() -> std::pair<std::optional<Json>, std::string> {
        // No store means networking is off. The worker answers with a text of its own, so callers
        // handle this like a failed request.
        if (!store) return {std::nullopt, "The Dori server is turned off"};
        auto reply = dori_net::social::api::post_json(*store, path, body);
        if (!reply) return {std::nullopt, reply.error().message};
        // The first half tells success from failure; the text is only meant to be read when there
        // is no reply.
        return {std::move(reply).value(), ""};
      },
      std::move(done));
}

// The button is disabled before the request goes out, so a second press can't send another while
// the first is under way. Its text then carries the whole exchange: "Asking..." first, then what
// ask_result_text makes of the reply or failure.
void ask_to_join(Ui& ui, NodeId button, const std::string& world) {
  ui.set_disable(button, true);
  ui.set_text(button, "Asking...");
  Json body = Json::object();
  body["world"] = world;
  post(ui, "/v1/worlds/ask", std::move(body), [button](Ui& u, std::pair<std::optional<Json>, std::string> reply) {
    if (u.live(button)) u.set_text(button, ask_result_text(reply.first, reply.second));
  });
}

// One report a card: the flag is disabled as the report goes, and a reason
// picked from a menu opened before that sends nothing.
void report(Ui& ui, const std::shared_ptr<NodeId>& menu, const Json& world, std::string_view category) {
  // The cell holds the card's flag button. It is read only now, when a reason is picked, since
  // public_card fills it after the menu's items are made.
  const dori_ui::node::Node* flag = ui.node(*menu);
  // The disabled flag is the only record that a report was sent, so it has to be tested before it
  // is set on the next line.
  if (!flag || flag->disabled) return;
  ui.set_disable(*menu, true);
  post(ui, "/v1/worlds/report", report_body(world, category),
       [menu](Ui& u, std::pair<std::optional<Json>, std::string> reply) {
         if (!u.live(*menu)) return;
         widgets::toast(u, *menu, "check", "#3DDC97",
                        reply.first ? std::string("Reported - staff will take a look") : reply.second);
       });
}

}  // namespace

// Returns the card and its bottom row. The row is handed out so that public_card can put its flag
// beside the button; friend_card takes only the card.
std::pair<NodeId, NodeId> world_card(Ui& ui, std::string_view tag, std::string_view colour, std::string_view name,
                                     std::string_view subtitle, std::string_view meta, NodeId button) {
  const NodeId tag_label = label(ui, {}, tag);
  const std::string c(colour);
  // Appending 33 to a six-digit hex colour adds an alpha of 0x33, a fifth: "#3ddc97" becomes
  // "#3ddc9733", a faint fill behind text of the full colour. The colour must therefore come in as
  // # and six digits; a name or a short form would not make a valid colour here.
  ui.set_style(tag_label, "-fx-background-color: " + c + "33; -fx-text-fill: " + c +
                              "; -fx-background-radius: 6; -fx-padding: 2 7 2 7; -fx-font-size: 10px; "
                              "-fx-font-weight: 900;");
  const NodeId title = label(ui, {"t-strong"}, name);
  ui.set_style(title, "-fx-font-size: 15px;");
  const NodeId sub = label(ui, {"t-muted"}, subtitle);
  ui.set_wrap_text(sub, true);
  // Caps a long wrapped description, so it can't push the bottom row out of the card.
  ui.set_max_height(sub, 36);
  const NodeId push = ui.region();
  // This empty region takes up the spare height, which keeps the bottom row at the card's foot
  // when the subtitle is short.
  ui.set_vgrow(push, instance::kGrowAlways);
  const NodeId meta_label = label(ui, {}, meta);
  ui.set_style(meta_label, "-fx-text-fill: -dori-text-3; -fx-font-size: 11px;");
  const NodeId bottom = ui.hbox({meta_label, instance::spacer(ui), button}, 0);
  ui.set_alignment(bottom, Pos::CenterLeft);
  const NodeId card = ui.vbox({tag_label, title, sub, push, bottom}, 8);
  ui.set_padding(card, {14, 14, 14, 14});
  ui.add_class(card, "partner-card");
  ui.set_pref_size(card, 300, 150);
  ui.set_min_width(card, 280);
  return {card, bottom};
}

NodeId friend_card(Ui& ui, const Json& world, const JoinActions& actions) {
  const NodeId join = action_button(ui, "Join", "primary-button");
  // Id and version are copied because the world's JSON does not outlive the building of the cards.
  widgets::on_action(ui, join, [actions, join, id = text_of(world, "id"), version = text_of(world, "version")](Ui& u) {
    actions->join_world(u, id, version, join);
  });
  return world_card(ui, "FRIEND", "#3ddc97", text_of(world, "name"), "Hosted by " + text_of(world, "hostName"),
                    text_of(world, "version") + "  \u00b7  " + std::to_string(integer_of(world, "guests")) + " playing",
                    join)
      .first;
}

// Being full wins over asking for the text and disables the button, while the style follows asking
// alone. With 8 guests of 8 and ask set, the result is "Full", "ghost-button", disabled; with 3 of
// 8 it is "Ask to join", enabled.
PublicButton public_button(const Json& world) {
  const bool ask = flag_of(world, "ask");
  const bool full = integer_of(world, "guests") >= integer_of(world, "maxPlayers");
  return {full ? "Full" : ask ? "Ask to join" : "Join", ask ? "ghost-button" : "primary-button", full};
}

// The description when content_of finds one, else the host's name, so the line under the title is
// never left without words.
std::string public_subtitle(const Json& world) {
  return content_of(world, "description").value_or("Hosted by " + text_of(world, "hostName"));
}

// For version 1.21 with 3 guests of 8 this reads "1.21", a middle dot, then "3/8 playing".
std::string public_meta(const Json& world) {
  return text_of(world, "version") + "  \u00b7  " + std::to_string(integer_of(world, "guests")) + "/" +
         std::to_string(integer_of(world, "maxPlayers")) + " playing";
}

// The world is named by its id, not by the name on the card.
Json report_body(const Json& world, std::string_view category) {
  Json body = Json::object();
  body["world"] = text_of(world, "id");
  body["category"] = std::string(category);
  body["reason"] = "";
  return body;
}

// The failure's text is shown as it came. With a reply, the "allowed" flag decides between being
// let in already and having to wait for the host.
std::string ask_result_text(const std::optional<Json>& reply, const std::string& failure) {
  if (!reply) return failure;
  return flag_of(*reply, "allowed") ? "Let in - press Join" : "Asked the host";
}

NodeId public_card(Ui& ui, const Json& world, const JoinActions& actions) {
  const PublicButton look = public_button(world);
  const NodeId button = action_button(ui, look.text, look.cls);
  ui.set_disable(button, look.disabled);
  const std::string id = text_of(world, "id");
  // The handler is chosen once, when the card is built, by the same flag that public_button used
  // for the text, so what the button says and what it does agree.
  if (flag_of(world, "ask")) {
    widgets::on_action(ui, button, [button, id](Ui& u) { ask_to_join(u, button, id); });
  } else {
    widgets::on_action(ui, button, [actions, button, id, version = text_of(world, "version")](Ui& u) {
      actions->join_world(u, id, version, button);
    });
  }
  const auto [card, bottom] =
      world_card(ui, "PUBLIC", "#5aa9ff", text_of(world, "name"), public_subtitle(world), public_meta(world), button);

  // The items need the menu button's id, but the button can only be made from finished items. They
  // share this cell instead, which is filled once the button exists and read when an item is
  // picked.
  auto menu_cell = std::make_shared<NodeId>();
  std::vector<dori_ui::ui::MenuItem> items;
  for (const ReportReason& reason : kReasons) {
    dori_ui::ui::MenuItem item = dori_ui::ui::MenuItem::make(reason.label);
    // Each item keeps its own copy of the world, from which report_body takes the id when the item
    // is picked.
    item.action = std::make_shared<const std::function<void(Ui&)>>(
        [menu_cell, world, key = std::string(reason.key)](Ui& u) { report(u, menu_cell, world, key); });
    items.push_back(std::move(item));
  }
  const NodeId menu = ui.menu_button("", std::move(items));
  ui.set_graphic(menu, ui.icon("flag", dori_ui::color::Color::parse("#A9A9B3"), 14, 1.9));
  ui.add_class(menu, "ghost-button");
  ui.set_tooltip(menu, dori_ui::ui::Tooltip::make("Report this world"));
  *menu_cell = menu;
  if (dori_ui::node::Node* n = ui.node(menu)) n->margin = dori_ui::css::Insets{0, 6, 0, 0};
  const std::size_t count = ui.children(bottom).size();
  // Puts the flag just before the last child. The row holds the meta text, a spacer and the
  // button, so a count of 3 gives index 2 and the button stays at the right end. The test for 0
  // keeps the unsigned subtraction from wrapping.
  ui.insert_child(bottom, count == 0 ? 0 : count - 1, menu);
  return card;
}

}  // namespace dori_launcher::screens::discover
