// The gift prompt inside the purchase card: a friend's name, "Send gift", a
// close button and the cost; the service's reply brings the new balance.

#include <memory>
#include <optional>
#include <string>

#include "../view/parts.hpp"
#include "card_state.hpp"
#include "dori/core/json.hpp"
#include "dori/core/unicode_space.hpp"
#include "dori/launcher/screens/store/format.hpp"
#include "dori/launcher/screens/store/item_pages/sending.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/net/social/api.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/event/key.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::item_pages::gift_prompt {

namespace {

using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
namespace social_store = dori_net::social::store;

// The prompt's rows and the card they sit in.
struct Prompt {
  Card card;
  NodeId row;
  NodeId note;
  NodeId field;
  NodeId send;
};

void close(Ui& ui, const Prompt& prompt) {
  prompt.card->gift_open = false;
  for (const NodeId part : {prompt.row, prompt.note}) {
    const dori_ui::node::Node* n = ui.node(part);
    if (n && n->parent == prompt.card->card) ui.destroy(part);
  }
}

// POST /v1/store/gift; a balance in the reply becomes the wallet's.
std::optional<std::string> gift_job(const std::shared_ptr<social_store::StoreState>& state, const std::string& item_id,
                                    const std::string& name) {
  if (!state) return std::string("Something went wrong");
  dori_core::Json body = dori_core::Json::object();
  body["itemId"] = item_id;
  body["to"] = name;
  body["note"] = "";
  auto sent = dori_net::social::api::post_json(*state, "/v1/store/gift", body);
  if (!sent) return shown_failure(sent.error().message);
  social_store::apply_balance(*state, std::move(*sent));
  return std::nullopt;
}

// The answer in a prompt of the item's card still shown: Send back and the
// status line; the prompt the gift went from closes with its toast.
void gift_done(Ui& ui, const Prompt& prompt, const std::optional<std::string>& sent_to,
               const std::optional<std::string>& failure) {
  if (!ui.live(prompt.card->card)) return;
  ui.set_disable(prompt.send, false);
  if (failure) {
    ui.set_text(prompt.card->status, *failure);
    return;
  }
  ui.set_text(prompt.card->status, "");
  if (sent_to) {
    close(ui, prompt);
    widgets::toast(ui, prompt.card->gift, "gift", "#F7C04A", "Gift sent to " + *sent_to);
  }
  purchase_card_actions::refresh(ui, *prompt.card);
}

// One gift of the item on its way, whether Send, Enter in the name field, a
// prompt opened again or a page built again while it flies asked.
void send(Ui& ui, const std::shared_ptr<const Prompt>& prompt) {
  const std::string name(dori_core::unicode_space::trim(ui.text(prompt->field)));
  const std::string& id = prompt->card->spec.full_id;
  if (name.empty()) return;
  const bool started = sending::start(
      ui, sending::Request::Gift, id,
      [state = view::store_state(), id, name] { return gift_job(state, id, name); }, nullptr);
  if (!started) return;
  sending::hold(ui, sending::Request::Gift, id, prompt->send,
                [prompt, name](Ui& u, const std::optional<std::string>& failure) {
                  gift_done(u, *prompt, name, failure);
                });
  ui.set_text(prompt->card->status, "Sending...");
}

// The actions row's place among the card's children, else none.
std::optional<std::size_t> index_of(const Ui& ui, NodeId parent, NodeId child) {
  const std::vector<NodeId> kids = ui.children(parent);
  for (std::size_t i = 0; i < kids.size(); ++i) {
    if (kids[i] == child) return i;
  }
  return std::nullopt;
}

}  // namespace

void open(Ui& ui, const Card& card) {
  if (card->gift_open) return;
  card->gift_open = true;
  auto prompt = std::make_shared<Prompt>();
  prompt->card = card;
  prompt->field = ui.text_field("", false, "text-field", "TextField");
  ui.set_input_prompt(prompt->field, "Friend's Minecraft name");
  ui.set_hgrow(prompt->field, dori_ui::layout::kGrowAlways);
  prompt->send = ui.label(dori_ui::node::kButton, "Button", {"button", "buy-button"}, "Send gift");
  const NodeId close_button = ui.label(dori_ui::node::kButton, "Button", {"button", "ghost-button", "icon-button"}, "");
  ui.set_graphic(close_button, ui.icon("close", dori_ui::color::Color::parse("#A9A9B3"), 14, 1.9));
  prompt->row = ui.hbox({prompt->field, prompt->send, close_button}, 8);
  ui.set_alignment(prompt->row, dori_ui::css::Pos::CenterLeft);
  prompt->note = widgets::classed_label(
      ui, {"label", "t-muted"},
      "Costs " + format_thousands(card->spec.price) + " coins. They get it straight away, with a message from you.",
      true);
  const std::optional<std::size_t> actions = index_of(ui, card->card, card->actions);
  const std::size_t at = actions ? *actions + 1 : 0;
  ui.insert_child(card->card, at, prompt->row);
  ui.insert_child(card->card, at + 1, prompt->note);
  ui.focus(prompt->field);
  const std::shared_ptr<const Prompt> shared = prompt;
  widgets::on_action(ui, close_button, [shared](Ui& u) { close(u, *shared); });
  widgets::on_action(ui, prompt->send, [shared](Ui& u) { send(u, shared); });
  widgets::on_action(ui, prompt->field, [shared](Ui& u) { send(u, shared); });
  ui.add_event_handler(prompt->row, dori_ui::event::EventType::KeyPressed,
                       [shared](Ui& u, dori_ui::event::InputEvent& e) {
                         if (e.key != dori_ui::event::key::kEscape) return;
                         e.consumed = true;
                         close(u, *shared);
                       });
  const bool held = sending::hold(ui, sending::Request::Gift, card->spec.full_id, prompt->send,
                                  [shared](Ui& u, const std::optional<std::string>& failure) {
                                    gift_done(u, *shared, std::nullopt, failure);
                                  });
  if (held) ui.set_text(card->status, "Sending...");
}

}  // namespace dori_launcher::screens::store::item_pages::gift_prompt
