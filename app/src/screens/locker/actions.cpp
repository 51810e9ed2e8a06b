// The Locker's equip actions. Each changes the page's state record first,
// then puts its write in the line of the page's writes (run on a worker),
// shows its toast on the page's window and rebuilds the page with the
// change shown at once; a page that is gone gets its stores and toast all
// the same, and no rebuild.

#include "dori/launcher/screens/locker/actions.hpp"

#include <cstdio>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/badges.hpp"
#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/data/pets.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/launcher/screens/cosmetics/kill_fx_card.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/locker/worn_write.hpp"
#include "dori/launcher/shell/scroll_keeper.hpp"
#include "dori/launcher/widgets/toast.hpp"
#include "dori/ui/aura_fx/kill_fx_card.hpp"
#include "dori/ui/effects/kill.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::locker::view {
namespace {

using dori_ui::ui::Ui;
namespace data = dori_core::data;

// Builds the click handlers for choosing and wearing items: each factory captures its ids by value
// and returns an Action that does its work only once it is run with a Ui. A wings, aura, pet,
// shield or kill effect choice records the pick in the shared state and stores only when the id is
// empty, while the matching equip handler stores the id. A store travels as a WornWrite with a
// note that edits the kept WornFiles, next to a function that writes the files from an Env. State
// changes come before rebuild, so the new page is built from them.
constexpr const char* kToastGreen = "#3DDC97";
constexpr const char* kToastAmber = "#E9C65A";

// The function sits behind a shared pointer to const, so copies of an Action share one set of
// captures. It is called as (*action)(ui).
template <class F>
Action make(F f) {
  return std::make_shared<const std::function<void(Ui&)>>(std::move(f));
}

void success(Ui& ui, NodeId page, std::string_view text) { widgets::toast(ui, page, "check", kToastGreen, text); }

// Gives the value a store expects: an ordinary id comes back as it is, while an empty id or
// take_off gives none, which the stores take as "wear nothing".
std::optional<std::string> id_or_none(const std::string& id, bool take_off = false) {
  if (take_off || id.empty()) return std::nullopt;
  return id;
}

// A "None" cell wears nothing after its build.
void forget_click() { state()->cell_clicked = false; }

// What a write made here changes in the kept read of the equip files.
using Note = std::function<void(WornFiles&)>;

// Writes in the line of the page's writes: the page shows the note at once,
// and what the files say once the write is read back. A failed write shows
// what was worn before it. The Store writes the same files on the equip
// files' writer thread: the write goes there too, and the worker reads back
// once it has run.
template <class W, class D>
void store_worn(Ui& ui, NodeId page, WornWrite what, W write, D done) {
  // Callers leave the page out of the braces they pass; it is filled in here for them all.
  what.page = page;
  write_worn_then_read(ui, std::move(what), std::move(write), std::move(done));
}
// For writes that need no follow-up of their own once they are done.
template <class W>
void store_worn(Ui& ui, NodeId page, WornWrite what, W write) {
  store_worn(ui, page, std::move(what), std::move(write), [](Ui&, bool) {});
}

// A store that sets one item of its kind (none: takes it off).
using ItemStore = dori::Status (*)(const dori_core::Env&, const std::optional<std::string>&);

// The same value goes three ways: as the text of the WornWrite (empty for none), into the note
// that sets the kept field, and into the function that writes the file. That keeps what is shown
// at once in step with what is written. The store's Status is reduced to a bool for success.
void store_item(Ui& ui, NodeId page, std::string_view kind, std::optional<std::string> WornFiles::*worn,
                ItemStore store, const std::optional<std::string>& stored) {
  store_worn(ui, page, {std::string(kind), stored.value_or(""), stored_note(worn, stored)},
             [store, stored](const dori_core::Env& env) { return static_cast<bool>(store(env, stored)); });
}

// The wings and aura choices: the pick, and for "None" the kind taken off.
Action look_choice(NodeId page, std::string id, std::optional<std::string> LockerState::*field, std::string_view kind,
                   std::optional<std::string> WornFiles::*worn, ItemStore store) {
  // The two member pointers let one handler serve both kinds: field is the pick in the page's
  // state, worn is the value in the kept files.
  return make([page, id = std::move(id), field, kind, worn, store](Ui& ui) {
    {
      auto s = state();
      (*s).*field = id;
      // Both traces of the click are dropped under the same hold of the state that sets the pick.
      if (id.empty()) {
        s->cell_clicked = false;
        s->pending_click.reset();
      }
    }
    // A real id is only picked here and nothing is written; look_equip does the storing.
    if (id.empty()) store_item(ui, page, kind, worn, store, std::nullopt);
    rebuild(ui, page);
  });
}

// The wings, aura and kill-effect equips: the id stored or taken off, and
// the toast only when an id is stored.
Action look_equip(NodeId page, std::string id, bool take_off, std::string_view kind,
                  std::optional<std::string> WornFiles::*worn, ItemStore store, std::string_view toast) {
  // kind and toast are captured as views, so the text behind them must outlive the handler. The
  // callers pass string literals.
  return make([page, id = std::move(id), take_off, kind, worn, store, toast](Ui& ui) {
    // take_off wins over the id: a filled id with take_off set still stores none, and so shows no
    // toast.
    const std::optional<std::string> stored = id_or_none(id, take_off);
    store_item(ui, page, kind, worn, store, stored);
    // This toast follows the queued write directly and does not wait for its result, unlike the
    // one in store_shield.
    if (stored) success(ui, page, toast);
    rebuild(ui, page);
  });
}

// Pets need a helper of their own because their store takes the data folder, while ItemStore
// expects a function that takes the whole Env.
void store_pet(Ui& ui, NodeId page, const std::optional<std::string>& stored) {
  store_worn(ui, page, {"pet", stored.value_or(""), stored_note(&WornFiles::pet, stored)},
             [stored](const dori_core::Env& env) {
               return static_cast<bool>(data::pets::set_equipped(env.data_dir, stored));
             });
}

// The shield's toasts come once its write is known to have worked; a failed
// one is told only when `report_failure`.
void store_shield(Ui& ui, NodeId page, const std::optional<std::string>& stored, bool report_failure) {
  store_worn(
      ui, page, {"shield", stored.value_or(""), stored_note(&WornFiles::shield, stored)},
      [stored](const dori_core::Env& env) { return static_cast<bool>(data::shields::set_equipped(env, stored)); },
      [page, wearing = stored.has_value(), report_failure](Ui& u, bool saved) {
        // wearing was fixed when the write was queued, so the text tells about this write even if
        // another shield has been picked since.
        if (saved) {
          success(u, page, wearing ? "Shield skin equipped" : "Shield skin taken off");
        } else if (report_failure) {
          widgets::toast(u, page, "info", kToastAmber, "Couldn't save the shield");
        }
      });
}

// The slot and the emote are both part of the kind text: emote "wave" on slot 2 gives "wheel 2
// wave", and clearing that slot gives "wheel 2 ". Putting the same emote on slot 3 therefore
// counts as a different write.
void store_wheel(Ui& ui, NodeId page, std::uint32_t slot, const std::optional<std::string>& emote) {
  // Moves between slots depend on their order: only the same move again gives way.
  store_worn(ui, page, {"wheel " + std::to_string(slot) + " " + emote.value_or(""), "", wheel_note(slot, emote)},
             [slot, emote](const dori_core::Env& env) { return static_cast<bool>(data::emotes::set_slot(env, slot, emote)); });
}

}  // namespace

// An effect has sound exactly when kind_from_id knows its id.
bool kill_fx_has_sound(std::string_view effect_id) { return dori_ui::effects::kill::kind_from_id(effect_id).has_value(); }

Action wings_choice(NodeId page, std::string id) {
  return look_choice(page, std::move(id), &LockerState::chosen_wings, "wings", &WornFiles::wings_stored,
                     &data::wings::set_equipped);
}

Action aura_choice(NodeId page, std::string id) {
  return look_choice(page, std::move(id), &LockerState::chosen_aura, "aura", &WornFiles::aura_stored,
                     &data::auras::set_equipped);
}

// Does not go through look_choice because a kill effect also sets the sound flag. That flag is
// written through its shared pointer, so whoever holds the same pointer sees the new value too.
Action kill_fx_choice(NodeId page, std::string id) {
  return make([page, id = std::move(id)](Ui& ui) {
    {
      auto s = state();
      s->chosen_kill_effect = id;
      *s->kill_fx_sound = kill_fx_has_sound(id);
      if (id.empty()) s->cell_clicked = false;
    }
    // Each pick, "None" included, moves the counter on by one, and only after the sound flag has
    // its new value.
    dori_ui::aura_fx::sound_generation().fetch_add(1);
    if (id.empty()) store_item(ui, page, "kill effect", &WornFiles::kill_effect, &data::kill_fx::set_equipped, std::nullopt);
    rebuild(ui, page);
  });
}

Action pet_choice(NodeId page, std::string id) {
  return make([page, id = std::move(id)](Ui& ui) {
    state()->chosen_pet = id;
    // Only "None" writes and shows a toast. A picked pet stays a choice in the state until
    // pet_equip stores it.
    if (id.empty()) {
      forget_click();
      store_pet(ui, page, std::nullopt);
      success(ui, page, "Pet put away");
    }
    rebuild(ui, page);
  });
}

Action shield_choice(NodeId page, std::string id) {
  return make([page, id = std::move(id)](Ui& ui) {
    state()->chosen_shield = id;
    if (id.empty()) {
      forget_click();
      // A failed take-off stays silent.
      store_shield(ui, page, std::nullopt, false);
    }
    rebuild(ui, page);
  });
}

Action wear_choice(NodeId page, std::string slot, std::string id) {
  return make([page, slot = std::move(slot), id = std::move(id)](Ui& ui) {
    if (!id.empty()) {
      state()->chosen_wear_item = id;
    } else {
      forget_click();
      store_worn(ui, page, {"wear " + slot, "", wear_note(slot, std::nullopt)}, [slot](const dori_core::Env& env) {
        // The settings are loaded inside the write, not at the click, so the slot is taken out of
        // what the file holds when the write runs. The other slots are saved back as they were
        // loaded.
        data::wear::WearSettings settings = data::wear::load_settings(env.data_dir);
        std::erase_if(settings.slots, [&](const auto& entry) { return entry.first == slot; });
        return static_cast<bool>(data::wear::save_settings(env.data_dir, settings));
      });
      // Dropped right away rather than in the write, so the rebuild below no longer finds the
      // try-on.
      data::wear::clear_try_on();
    }
    rebuild(ui, page);
  });
}

Action wear_slot_chip(NodeId page, std::string slot, bool hand_fx) {
  return make([page, slot = std::move(slot), hand_fx](Ui& ui) {
    data::wear::clear_try_on();
    {
      auto s = state();
      s->wear_slot_shown = slot;
      s->wear_slot_flag = hand_fx;
      // An item chosen under the slot shown before must not carry over to the new one.
      s->chosen_wear_item.reset();
    }
    shell::scroll_keeper::restore(ui, page);
    rebuild(ui, page);
  });
}

// Differs from aura_equip and kill_fx_equip only in the kind, the kept field, the store and the
// toast text; the steps are in look_equip.
Action wings_equip(NodeId page, std::string id, bool take_off) {
  return look_equip(page, std::move(id), take_off, "wings", &WornFiles::wings_stored, &data::wings::set_equipped,
                    "Wings equipped - they show in your next game");
}

Action aura_equip(NodeId page, std::string id, bool take_off) {
  return look_equip(page, std::move(id), take_off, "aura", &WornFiles::aura_stored, &data::auras::set_equipped,
                    "Aura equipped - it shows in your next game");
}

Action kill_fx_equip(NodeId page, std::string id, bool take_off) {
  return look_equip(page, std::move(id), take_off, "kill effect", &WornFiles::kill_effect, &data::kill_fx::set_equipped,
                    "Kill effect equipped - it plays in your next game");
}

// There is no take_off flag here: an empty id puts the pet away. Unlike look_equip, this shows a
// toast both ways.
Action pet_equip(NodeId page, std::string id) {
  return make([page, id = std::move(id)](Ui& ui) {
    const std::optional<std::string> stored = id_or_none(id);
    store_pet(ui, page, stored);
    success(ui, page, stored ? "Pet picked - it joins you in your next game" : "Pet put away");
    rebuild(ui, page);
  });
}

// Passes true so that a failed write is told, which shield_choice leaves out. The toasts come from
// store_shield, so none is shown here.
Action shield_equip(NodeId page, std::string id) {
  return make([page, id = std::move(id)](Ui& ui) {
    store_shield(ui, page, id_or_none(id), true);
    rebuild(ui, page);
  });
}

Action wear_equip(NodeId page, std::string slot, std::string id, bool take_off) {
  return make([page, slot = std::move(slot), id = std::move(id), take_off](Ui& ui) {
    // Taking off needs no ownership check: without an item the condition below is already true,
    // is_owned is not called, and the note clears the slot at once.
    const std::optional<std::string> item = id_or_none(id, take_off);
    // Only an owned item goes on: the read that follows tells.
    Note note = !item || data::wear::is_owned(*item) ? wear_note(slot, item) : Note{};
    // With an empty note the page shows no change yet, but the write is sent all the same.
    store_worn(ui, page, {"wear " + slot, item.value_or(""), std::move(note)}, [slot, item](const dori_core::Env& env) {
      return static_cast<bool>(data::wear::equip(env.data_dir, slot, item));
    });
    data::wear::clear_try_on();
    state()->chosen_wear_item.reset();
    rebuild(ui, page);
  });
}

Action emote_clear(NodeId page) {
  return make([page](Ui& ui) {
    // The slot is read when the action runs, not when it is built, so it clears the slot chosen at
    // that moment.
    const std::uint32_t slot = state()->chosen_wheel_slot;
    store_wheel(ui, page, slot, std::nullopt);
    rebuild(ui, page);
  });
}

Action wheel_slot(NodeId page, std::uint32_t slot, std::string emote) {
  return make([page, slot, emote = std::move(emote)](Ui& ui) {
    {
      auto s = state();
      s->chosen_wheel_slot = slot;
      // Clicking an empty slot keeps the emote chosen before, so only the slot changes.
      if (!emote.empty()) s->chosen_emote = emote;
    }
    rebuild(ui, page);
  });
}

Action emote_to_slot(NodeId page, std::string id, std::string name) {
  return make([page, id = std::move(id), name = std::move(name)](Ui& ui) {
    std::uint32_t slot = 0;
    {
      auto s = state();
      s->chosen_emote = id;
      slot = s->chosen_wheel_slot;
    }
    store_wheel(ui, page, slot, id);
    // Slots count from 0 in the state and from 1 in the text: slot 0 reads "slot 1".
    success(ui, page, name + " is on slot " + std::to_string(slot + 1) + " - in your next game");
    rebuild(ui, page);
  });
}

Action badge_choice(NodeId page, std::string id) {
  return make([page, id = std::move(id)](Ui& ui) {
    // The id comes down to one bool: "og" gives true, and anything else means the "dori" badge.
    const bool use = id == "og";
    // The note groups as (og_eligible && use), so for a player who is not eligible the kept badge
    // stays "dori" even when use is true.
    store_worn(
        ui, page,
        {"badge", use ? "og" : "dori",
         [use](WornFiles& files) { files.own_badge = files.og_eligible && use ? "og" : "dori"; }},
        [use](const dori_core::Env& env) { return static_cast<bool>(data::badges::save_og(env.data_dir, "use", use)); });
    rebuild(ui, page);
  });
}

Action play_with_sound() {
  return make([](Ui& ui) {
    std::optional<NodeId> card;
    std::shared_ptr<bool> sound;
    {
      // Both values are copied out so that the state handle is gone before the card plays. The
      // shared pointer keeps the flag alive meanwhile.
      auto s = state();
      card = s->kill_fx_card_node;
      sound = s->kill_fx_sound;
    }
    cosmetic_ui::play_with_sound(ui, card, *sound);
  });
}

std::string swatch_style(std::uint32_t colour, bool chosen) {
  // Room for six digits and the closing zero. The mask below keeps the value under 0x1000000, so
  // %06x cannot print more than six: 0xFF00FF00 becomes "00ff00".
  char hex[8];
  std::snprintf(hex, sizeof hex, "%06x", colour & 0xFFFFFFu);
  // The border is 2 wide whether chosen or not and only its colour changes, so a swatch keeps its
  // size when picked.
  return std::string("-fx-background-color: #") + hex +
         "; -fx-background-radius: 6; -fx-border-radius: 6; -fx-border-width: 2; -fx-cursor: hand; "
         "-fx-border-color: " +
         (chosen ? "white" : "transparent") + ";";
}

// Sets the top byte to FF and reads the 32 bits as a signed number, which makes the result
// negative: 0x00FF00 becomes 0xFF00FF00, that is -16711936.
std::int64_t free_color_value(std::uint32_t colour) {
  return static_cast<std::int32_t>(0xFF000000u | (colour & 0xFFFFFFu));
}

Action free_colour(std::uint32_t colour, Swatches swatches) {
  return make([colour, swatches = std::move(swatches)](Ui& ui) {
    const std::int64_t value = free_color_value(colour);
    // Goes to write_worn_then_read directly because there is no page node here to pass to
    // store_worn.
    write_worn_then_read(
        ui,
        {"free colour", std::to_string(value),
         [value](WornFiles& files) { files.kill_free_colour = static_cast<std::int32_t>(value); }},
        [value](const dori_core::Env& env) {
          return static_cast<bool>(data::kill_fx::set_free_color(env, static_cast<std::int32_t>(value)));
        },
        [](Ui&, bool) {});
    // The write is already queued at this point; a null list only means there is nothing to
    // restyle.
    if (!swatches) return;
    // Goes through the whole list, not just the clicked swatch, because the one chosen before has
    // to lose its white border. Nodes that are gone are skipped.
    for (const Swatch& swatch : *swatches) {
      if (ui.live(swatch.node)) ui.set_style(swatch.node, swatch_style(swatch.colour, swatch.colour == colour));
    }
  });
}

// The note owns its copy of the value and names the field by member pointer, so it can run later
// on whichever WornFiles it is given.
Note stored_note(std::optional<std::string> WornFiles::*field, std::optional<std::string> stored) {
  return [field, stored = std::move(stored)](WornFiles& files) { files.*field = stored; };
}

// As the wheel's store does it.
Note wheel_note(std::size_t slot, std::optional<std::string> emote) {
  return [slot, emote = std::move(emote)](WornFiles& files) {
    std::vector<std::optional<std::string>>& slots = files.wheel_slots;
    // A slot past the end grows the list with empty slots: slot 7 in a list of 5 makes it 8 long.
    if (slots.size() <= slot) slots.resize(slot + 1);
    if (emote) {
      // An emote already on the wheel trades places with the one it displaces. With slots a, b, c,
      // putting c on slot 0 first turns the old c into a, then sets slot 0, giving c, b, a. If
      // slot 0 was empty, the old place of c becomes empty instead.
      const std::optional<std::string> displaced = slots[slot];
      for (std::optional<std::string>& held : slots) {
        if (held == *emote) held = displaced;
      }
    }
    slots[slot] = emote;
    // The wheel list is made anew from the slots, in slot order and without gaps: c, empty, a
    // gives c, a.
    files.wheel.clear();
    for (const std::optional<std::string>& held : slots) {
      if (held) files.wheel.push_back(*held);
    }
  };
}

Note wear_note(std::string slot, std::optional<std::string> item) {
  return [slot = std::move(slot), item = std::move(item)](WornFiles& files) {
    // The old entry goes first, because emplace on a map leaves an entry that is already there
    // unchanged.
    const auto held = files.wear_items.find(slot);
    if (held != files.wear_items.end()) files.wear_items.erase(held);
    // An item that does not count as worn leaves the slot empty, just as no item does.
    if (item && counts_as_worn(*item)) files.wear_items.emplace(slot, *item);
    // Both counts are taken again from the whole map, so replacing an item in a slot cannot count
    // it twice.
    files.headwear = files.bodywear = 0;
    for (const auto& [part, _] : files.wear_items) ++(data::wear::is_head_slot(part) ? files.headwear : files.bodywear);
  };
}

}  // namespace dori_launcher::screens::locker::view
