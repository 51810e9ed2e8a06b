// The Players section's tools: the player page, the single-player runner
// with its wallet refresh, the bulk runner and the buttons that start them.

#include "dori/launcher/screens/owner/players.hpp"

#include <algorithm>
#include <utility>

#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/data/catalog/refresh.hpp"
#include "dori/core/env.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/screens/owner/previews.hpp"
#include "dori/launcher/screens/owner/view.hpp"
#include "dori/launcher/screens/store/coins/checkout.hpp"
#include "dori/launcher/screens/store/coins/owner.hpp"
#include "dori/launcher/screens/store/format.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/launcher/widgets/head.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::owner::players {
namespace {

using dori_core::Json;
using dori_ui::ui::Ui;
using widgets::json_string_or;
using widgets::text_label;
namespace social_store = dori_net::social::store;

// Drives the row of quick buttons in coins_section. The sign picks both the label and the style,
// so a new entry needs no other change: -500 comes out as a danger button and 500 as a ghost
// button labelled with a leading plus.
constexpr std::int32_t kQuickAmounts[] = {-1000, -500, -100, 100, 500, 1000, 5000};
// An upper limit on activity lines. The entries are taken from the front of the ledger in the
// order the reply holds them, with no sorting here.
constexpr std::size_t kLedgerShown = 8;

NodeId hint(Ui& ui, std::string_view text) { return text_label(ui, "settings-row-hint", text, true); }

// A button whose action is told which button it is.
NodeId button(Ui& ui, std::string_view text, std::string_view cls, std::function<void(Ui&, NodeId)> action) {
  const NodeId b = ui.button(text);
  ui.add_class(b, cls);
  // The handler keeps its own copy of the id and owns the action, since it runs long after this
  // function has returned. The id it passes on is what perform and each need to hold the button
  // during a request.
  widgets::on_action(ui, b, [b, action = std::move(action)](Ui& u) { action(u, b); });
  return b;
}

// Used by the player page and by the bulk giveaway, so the target can be a uuid from a reply or an
// entry typed by the owner. A negative amount takes coins away.
Reply coins(social_store::StoreState& store, const std::string& target, std::int32_t amount, const std::string& note) {
  return social_store::admin_grant_coins(store, target, amount, note);
}

// One request serves both directions: grant true gives the item, false takes it away.
Reply give_item(social_store::StoreState& store, const std::string& target, const std::string& id, bool grant) {
  return social_store::admin_grant_item(store, target, id, grant);
}

// Sends only the target. Which cosmetics are handed out is decided by the service, not by the item
// map held in the panel.
Reply give_all(social_store::StoreState& store, const std::string& target) {
  return store::coins::target_request(store, "/v1/admin/store/grant-all", target);
}

NodeId header(Ui& ui, const std::string& uuid, const std::string& name) {
  const NodeId names =
      ui.vbox({widgets::classed_label(ui, {"label", "profile-name"}, name),
               widgets::classed_label(ui, {"label", "profile-uuid"}, uuid)},
              3);
  ui.set_alignment(names, dori_ui::css::Pos::CenterLeft);
  const NodeId row = ui.hbox({widgets::head(ui, uuid, name, 64), names}, 14);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  return row;
}

// Both ways of changing the balance, the quick buttons and the custom row, end in perform with a
// coins action. On success perform rebuilds the page, so these fields are replaced by empty ones;
// on failure they stay with what was typed.
NodeId coins_section(Ui& ui, const std::shared_ptr<Panel>& panel, const std::string& uuid) {
  const NodeId quick = ui.flow_pane({}, 6, 6);
  for (const std::int32_t amount : kQuickAmounts) {
    // Only positive amounts get a sign here; for negative ones the sign is left to
    // format_thousands.
    const std::string text = (amount > 0 ? "+" : "") + store::format_thousands(amount);
    ui.insert_child(quick, Ui::kEnd,
                    button(ui, text, amount < 0 ? "danger-ghost-button" : "ghost-button",
                           [panel, uuid, amount](Ui& u, NodeId pressed) {
                             perform(u, panel, [uuid, amount](social_store::StoreState& s) {
                               return coins(s, uuid, amount, "owner panel");
                             }, true, pressed);
                           }));
  }
  const NodeId amount = ui.text_field("", false, "text-field", "TextField");
  ui.set_input_prompt(amount, "Custom, e.g. 750 or -200");
  ui.set_pref_width(amount, 180);
  const NodeId note = ui.text_field("", false, "text-field", "TextField");
  ui.set_input_prompt(note, "Note (shown in their history)");
  ui.set_hgrow(note, dori_ui::layout::kGrowAlways);
  const NodeId apply = button(ui, "Apply", "primary-button", [panel, uuid, amount, note](Ui& u, NodeId pressed) {
    // The field is parsed before perform is reached. When it holds no usable amount the press ends
    // here: no request goes out, the button is not held, and the typed text stays in place to be
    // corrected.
    const std::optional<std::int32_t> value = store::coins::owner_amount(u.text(amount));
    if (!value) {
      u.set_text(panel->status_label, "Coins: a whole number, e.g. 500 or -200");
      return;
    }
    // The note is read now and copied into the action, because the action runs on a background
    // thread and is given only the store, not the Ui.
    perform(u, panel, [uuid, value = *value, text = view::trimmed_text(u, note)](social_store::StoreState& s) {
      return coins(s, uuid, value, text);
    }, true, pressed);
  });
  const NodeId row = ui.hbox({amount, note, apply}, 8);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  return section_card(ui, "Coins", ui.vbox({quick, row}, 8));
}

// Everything the Remove handler needs is captured by value, so it does not depend on the reply
// that this page was built from.
NodeId owned_card(Ui& ui, const std::shared_ptr<Panel>& panel, const std::string& uuid, const std::string& id) {
  const auto found = panel->item_map.find(id);
  // An owned id can be absent from the item map. It still gets a card, built from an object
  // holding just the id: "cape_x" then shows "cape_x" as both title and id line, and the preview
  // falls back to the picture for the kind "cape". That way it can still be removed.
  const Json item = found != panel->item_map.end() ? found->second : Json({{"id", id}});
  const std::string name = json_string_or(item, "name", id);
  const NodeId title = text_label(ui, "settings-card-title", name);
  ui.set_max_width(title, 132);
  const NodeId id_label = hint(ui, id);
  ui.set_max_width(id_label, 132);
  // Pressing Remove only opens the dialog; the request is sent from the dialog's callback. The
  // pressed button is not handed to perform, so it is not held while the request runs.
  const NodeId remove = button(ui, "Remove", "danger-ghost-button", [panel, uuid, id, name](Ui& u, NodeId) {
    app::confirm(u, "Remove " + name + "?", "Remove " + name + "?",
                 "It is taken away from this player (they can buy or be given it again).", [panel, uuid, id](Ui& v) {
                   perform(v, panel, [uuid, id](social_store::StoreState& s) { return give_item(s, uuid, id, false); },
                           true);
                 });
  });
  ui.set_max_width(remove, dori_ui::layout::kUnbounded);
  const NodeId card = ui.vbox({previews::load(ui, item, 132, 100), title, id_label, remove}, 6);
  ui.set_pref_width(card, 150);
  ui.set_padding(card, {9, 9, 9, 9});
  ui.set_style(card, "-fx-background-color: rgba(255,255,255,0.04); -fx-background-radius: 12;");
  return card;
}

// The upper row gives items and the cards below take them away. Each of these requests goes
// through perform with the refresh switched on, and its reply redraws the whole page, which is how
// the choices and the cards come to match the new ownership.
NodeId cosmetics_section(Ui& ui, const std::shared_ptr<Panel>& panel, const std::string& uuid,
                         const std::vector<std::string>& owned) {
  std::vector<std::string> giveable;
  for (const auto& [id, item] : panel->item_map) {
    // Offers the item map minus what is owned: with cape_a and cape_b in the map and cape_b owned,
    // only cape_a is listed. An owned id that the map lacks has no entry here but does get a card
    // below.
    if (std::find(owned.begin(), owned.end(), id) == owned.end()) giveable.push_back(id);
  }
  const NodeId combo = ui.combo_box(giveable);
  ui.set_prompt_text(combo, "Give a cosmetic...");
  ui.set_pref_width(combo, 260);
  const NodeId give = button(ui, "Give", "primary-button", [panel, uuid, combo](Ui& u, NodeId pressed) {
    const auto value = u.combo_value(combo);
    // With nothing chosen the press is ignored, and the status text is left as it was.
    if (!value) return;
    // The chosen id is turned into a string of its own before the work leaves this thread, so the
    // action does not rely on the combo box afterwards.
    perform(u, panel, [uuid, id = std::string(*value)](social_store::StoreState& s) {
      return give_item(s, uuid, id, true);
    }, true, pressed);
  });
  const NodeId everything = button(ui, "Give everything", "ghost-button", [panel, uuid](Ui& u, NodeId) {
    app::confirm(u, "Give every cosmetic?", "Give every cosmetic?",
                 "This player gets every cosmetic that isn't hidden - testing ones too. Ones they own stay as they "
                 "are.",
                 [panel, uuid](Ui& v) {
                   perform(v, panel, [uuid](social_store::StoreState& s) { return give_all(s, uuid); }, true);
                 });
  });
  const NodeId row = ui.hbox({combo, give, everything}, 8);
  ui.set_alignment(row, dori_ui::css::Pos::CenterLeft);
  NodeId below;
  if (owned.empty()) {
    below = hint(ui, "This player doesn't own any cosmetics.");
  } else {
    below = ui.flow_pane({}, 10, 10);
    for (const std::string& id : owned) ui.insert_child(below, Ui::kEnd, owned_card(ui, panel, uuid, id));
  }
  // Counts the ids page kept, which are the string entries of the reply's list, so the number
  // matches the cards drawn below.
  return section_card(ui, "Cosmetics (" + std::to_string(owned.size()) + ")", ui.vbox({row, below}, 10));
}

NodeId activity_section(Ui& ui, const Json& player) {
  const Json& ledger = view::array_of(player, "ledger");
  if (ledger.empty()) return section_card(ui, "Recent activity", hint(ui, "Nothing yet."));
  const NodeId lines = ui.vbox({}, 3);
  // Stops at whichever comes first, the end of the ledger or the display limit, so a short ledger
  // is never read past its end.
  for (std::size_t i = 0; i < ledger.size() && i < kLedgerShown; ++i) {
    ui.insert_child(lines, Ui::kEnd, hint(ui, ledger_line(ledger[i])));
  }
  return section_card(ui, "Recent activity", lines);
}

}  // namespace

// Joins the change, the reason and an optional reference. A delta of 500 with reason "giveaway"
// and ref "abc" reads "+500   giveaway   (abc)". Zero counts as non-negative and shows as "+0"; a
// negative number brings its own minus sign.
std::string ledger_line(const Json& entry) {
  const std::int64_t delta = view::whole_number(entry, "delta");
  std::string line = (delta >= 0 ? "+" : "") + std::to_string(delta) + "   " + json_string_or(entry, "reason", "");
  // The order of the tests matters: the entry must be an object and hold the key before it is
  // indexed, because indexing a const object does not add a missing key. A null ref is treated
  // like an absent one, so no empty brackets appear.
  if (entry.is_object() && entry.contains("ref") && !entry["ref"].is_null()) {
    line += "   (" + json_string_or(entry, "ref", "") + ")";
  }
  return line;
}

NodeId stat_card(Ui& ui, std::string_view caption, std::string_view value, std::string_view hint_text) {
  const NodeId number = text_label(ui, "settings-card-title", value);
  ui.set_style(number, "-fx-font-size: 20px;");
  const NodeId card = ui.vbox({hint(ui, caption), number, hint(ui, hint_text)}, 2);
  ui.set_min_width(card, 190);
  ui.set_padding(card, {10, 14, 10, 14});
  ui.set_style(card, "-fx-background-color: rgba(255,255,255,0.05); -fx-background-radius: 10;");
  return card;
}

NodeId section_card(Ui& ui, std::string_view title, NodeId content) {
  const NodeId card = ui.vbox({text_label(ui, "settings-card-title", title), content}, 8);
  ui.set_padding(card, {12, 14, 12, 14});
  ui.set_style(card, "-fx-background-color: rgba(255,255,255,0.03); -fx-background-radius: 12;");
  return card;
}

// Builds the page from one reply alone, apart from the item map in the panel. Because perform
// calls it for each successful action, lookups, coin changes and item changes all have to answer
// with the same player object: uuid, username, balance, owned and ledger.
NodeId page(Ui& ui, const std::shared_ptr<Panel>& panel, const Json& player) {
  const std::string uuid = json_string_or(player, "uuid", "");
  const std::string name = json_string_or(player, "username", "");
  const Json& owned_all = view::array_of(player, "owned");
  std::vector<std::string> owned;
  for (const Json& id : owned_all) {
    // Entries that are not strings are dropped, as asking one for a string would throw. The rest
    // become plain ids for the combo box and the cards.
    if (id.is_string()) owned.push_back(id.get<std::string>());
  }
  const NodeId stats = ui.flow_pane(
      {stat_card(ui, "Coins", store::format_thousands(view::whole_number(player, "balance")), "balance"),
       stat_card(ui, "Cosmetics", std::to_string(owned_all.size()), owned_all.empty() ? "owns nothing" : "owned")},
      12, 12);
  const NodeId root = ui.vbox({header(ui, uuid, name), stats, coins_section(ui, panel, uuid),
                               cosmetics_section(ui, panel, uuid, owned), activity_section(ui, player)},
                              14);
  ui.add_class(root, "settings-card");
  return root;
}

// The common path for single-player requests: hold the button, show that work is going on, run the
// action in the background, then draw either the error text or a new page. The action must not
// touch the Ui, since it runs off the UI thread.
void perform(Ui& ui, const std::shared_ptr<Panel>& panel, Action action, bool refresh_after,
             std::optional<NodeId> pressed) {
  // When the hold is refused the press is dropped before the status text changes, so one button
  // does not start a second request on top of its first. Callers that pass no button skip this
  // step.
  if (pressed && !widgets::hold_until_reply(ui, *pressed)) return;
  ui.set_text(panel->status_label, "Working...");
  widgets::background(
      ui,
      [store = store::coins::store_of_app(), env = app::app()->env(), action = std::move(action),
       refresh_after]() -> Reply {
        // The store and a copy of the environment are taken when the job is created, so the worker
        // does not go through the app object. With no store, the action is not run and the job
        // produces an error reply that follows the normal failure path.
        if (!store) return dori_net::social::api::StoreError{store::coins::or_went_wrong(""), 0};
        Reply reply = action(*store);
        // Refreshing happens only after a successful change, and before the reply is handed back,
        // so the new page appears once it has finished. The results are discarded on purpose: a
        // failed refresh does not turn a completed grant into an error.
        if (reply && refresh_after) {
          (void)social_store::fetch_wallet(*store);
          dori_core::data::cape_library::entries(env);
          (void)dori_core::data::catalog::refresh(env);
        }
        return reply;
      },
      [panel, pressed](Ui& u, const Reply& reply) {
        // The button is released ahead of the early returns, so it is let go on failure and when
        // the page has been left. It also has to precede the redraw, which may remove the very
        // button that was pressed.
        if (pressed) widgets::let_go(u, *pressed);
        // The owner may have moved to another screen while the request ran. The label stands for
        // the whole panel here: if it is gone, the results box is not touched either.
        if (!u.live(panel->status_label)) return;
        if (!reply) {
          u.set_text(panel->status_label, store::coins::or_went_wrong(reply.error().message));
          return;
        }
        u.set_text(panel->status_label, "");
        u.replace_children(panel->results_box, {page(u, panel, *reply)});
      });
}

// Splits on commas and Unicode spaces, so names can be pasted in a row or one per line. For "a, b"
// the comma cuts out "a", the space right after it yields nothing, and the end of the text yields
// "b". Order and duplicates are kept, so a name listed twice is handled twice.
std::vector<std::string> entries(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Reads start by reference, so it has to run before start moves on. An empty stretch, as between
  // two separators, adds nothing.
  const auto cut = [&](std::size_t end) {
    if (end > start) out.emplace_back(text.substr(start, end - start));
  };
  for (std::size_t i = 0; i < text.size();) {
    // The result is the length of the separator in bytes, with 0 meaning none. A space of several
    // bytes is thus skipped whole, and no part of it ends up in the next name.
    const std::size_t space = text[i] == ',' ? 1 : dori::unicode_space::space_at(text, i);
    if (space == 0) {
      ++i;
      continue;
    }
    cut(i);
    i += space;
    start = i;
  }
  // The last name has no separator after it, so it needs a cut of its own.
  cut(text.size());
  return out;
}

// The bulk counterpart of perform. One background job works through the players in order and
// gathers a line for each; a failure becomes a line of the report and does not stop the others. It
// neither refreshes the wallet nor draws a player page.
void each(Ui& ui, NodeId pressed, NodeId list_field, BulkAction bulk_action, NodeId status_label) {
  std::vector<std::string> list = entries(ui.text(list_field));
  // Checked before the button is held. Returning after the hold would leave it held with no reply
  // coming to release it.
  if (list.empty()) {
    ui.set_text(status_label, "Enter at least one player");
    return;
  }
  if (!widgets::hold_until_reply(ui, pressed)) return;
  ui.set_text(status_label, "Working...");
  widgets::background(
      ui,
      [store = store::coins::store_of_app(), list = std::move(list), bulk_action = std::move(bulk_action)] {
        std::string report;
        for (const std::string& entry : list) {
          // The action is shared through a pointer, hence the dereference. Without a store the
          // loop still runs, and each player gets the same failure line.
          const Reply reply = store ? (*bulk_action)(*store, entry)
                                    : Reply(dori_net::social::api::StoreError{store::coins::or_went_wrong(""), 0});
          if (reply) {
            // A success is reported under the name from the reply, a failure under the text as
            // typed, since an error carries no player.
            report += json_string_or(*reply, "username", "") + ": ok, " +
                      store::format_thousands(view::whole_number(*reply, "balance")) + " coins\n";
          } else {
            report += entry + ": " + reply.error().message + "\n";
          }
        }
        // Trimming removes the line break after the last entry. The result is made into its own
        // string because report ends with this function.
        return std::string(dori::unicode_space::trim(report));
      },
      [pressed, status_label](Ui& u, const std::string& report) {
        // Released first and without regard to the label, as the button must be let go even if
        // there is nowhere to show the report.
        widgets::let_go(u, pressed);
        if (u.live(status_label)) u.set_text(status_label, report);
      });
}

void look_up(Ui& ui, const std::shared_ptr<Panel>& panel) {
  const std::string target = view::trimmed_text(ui, panel->query_field);
  if (target.empty()) {
    ui.set_text(panel->status_label, "Enter a player name or UUID");
    return;
  }
  // A lookup changes nothing, so the refresh is switched off; otherwise it is an ordinary perform,
  // and a match replaces the results with that player's page.
  perform(ui, panel, [target](social_store::StoreState& s) {
    return store::coins::target_request(s, "/v1/admin/store/lookup", target);
  }, false);
}

// The amount is checked before the player list, so with both fields wrong the message is about the
// amount. Once parsed it is fixed for the run, and later edits to the field do not reach players
// still waiting their turn.
void give_coins(Ui& ui, NodeId pressed, NodeId amount_field, NodeId list_field, NodeId report) {
  const std::optional<std::int32_t> amount = store::coins::owner_amount(ui.text(amount_field));
  if (!amount) {
    ui.set_text(report, "Coins: a whole number");
    return;
  }
  each(ui, pressed, list_field,
       std::make_shared<const std::function<Reply(social_store::StoreState&, const std::string&)>>(
           [amount = *amount](social_store::StoreState& s, const std::string& entry) {
             return coins(s, entry, amount, "giveaway");
           }),
       report);
}

void give_cosmetic(Ui& ui, NodeId pressed, NodeId item_combo, NodeId list_field, NodeId report) {
  const auto value = ui.combo_value(item_combo);
  if (!value) return;
  each(ui, pressed, list_field,
       std::make_shared<const std::function<Reply(social_store::StoreState&, const std::string&)>>(
           [id = std::string(*value)](social_store::StoreState& s, const std::string& entry) {
             return give_item(s, entry, id, true);
           }),
       report);
}

void give_every_cosmetic(Ui& ui, NodeId pressed, NodeId list_field, NodeId report) {
  app::confirm(ui, "Give every cosmetic?", "Give every cosmetic?",
               "Each of these players gets every cosmetic that isn't hidden - testing ones too.",
               [pressed, list_field, report](Ui& u) {
                 // The list is read here, once the dialog is confirmed, not when the button was
                 // pressed. An empty list is therefore reported only after the confirmation.
                 each(u, pressed, list_field,
                      std::make_shared<const std::function<Reply(social_store::StoreState&, const std::string&)>>(
                          [](social_store::StoreState& s, const std::string& entry) { return give_all(s, entry); }),
                      report);
               });
}

}  // namespace dori_launcher::screens::owner::players
