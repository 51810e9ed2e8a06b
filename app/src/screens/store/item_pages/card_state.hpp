#pragma once
// The purchase card's nodes and state, shared by its handlers and the gift
// prompt.

#include <memory>
#include <string>

#include "dori/launcher/screens/store/item_pages/purchase_card.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens::store::item_pages {

struct CardState {
  PurchaseSpec spec;
  dori_ui::node::NodeId price_row;
  dori_ui::node::NodeId balance;
  dori_ui::node::NodeId main;
  dori_ui::node::NodeId gift;
  dori_ui::node::NodeId wishlist;
  dori_ui::node::NodeId actions;
  dori_ui::node::NodeId status;
  dori_ui::node::NodeId card;
  bool gift_open = false;  // the gift prompt is in the card
  bool wishlist_saving = false;  // the list's change is being written: no other starts
};
using Card = std::shared_ptr<CardState>;

// A service failure as the card shows it: its text, or "Something went
// wrong" for an empty one.
inline std::string shown_failure(std::string text) { return text.empty() ? "Something went wrong" : text; }

namespace purchase_card_actions {

// Redraws the price row, the balance line and the main button.
void refresh(dori_ui::ui::Ui& ui, const CardState& card);

}  // namespace purchase_card_actions

namespace gift_prompt {

// The Gift button's action: opens the prompt once.
void open(dori_ui::ui::Ui& ui, const Card& card);

}  // namespace gift_prompt

}  // namespace dori_launcher::screens::store::item_pages
