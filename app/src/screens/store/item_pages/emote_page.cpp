// The store page of one emote: the emote performed on its stage (by the
// player's own figure once signed in) and the purchase card. Owning an
// emote is having it in the wallet, wearing it is having it on one of the
// eight slots of the emote wheel, and buying one also puts it there.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/data/emotes/emotes.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/locker/worn_write.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/screens/store/item_pages/emote_page.hpp"
#include "dori/launcher/screens/store/item_pages/emote_stage.hpp"
#include "dori/launcher/screens/store/item_pages/frame.hpp"
#include "dori/launcher/screens/store/pictures.hpp"
#include "dori/launcher/widgets/badges.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::store::item_pages {

namespace {

using dori_ui::ui::Ui;
namespace emotes = dori_core::data::emotes;

constexpr double kEmoteStageWidth = 420;
constexpr double kEmoteStageHeight = 480;

const dori_core::Env& app_env() { return app::app()->env(); }

// The wheel as the kept read of the equip files has it: each slot's emote
// while the player owns it.
const std::vector<std::optional<std::string>>& kept_wheel() { return locker::view::worn_kept().wheel_slots; }

// The first slot of the kept wheel holding `held` (none: an empty slot).
std::optional<std::size_t> kept_slot(const std::optional<std::string>& held) {
  const auto& wheel = kept_wheel();
  const auto at = std::find(wheel.begin(), wheel.end(), held);
  return at == wheel.end() ? std::nullopt : std::optional(static_cast<std::size_t>(at - wheel.begin()));
}

}  // namespace

bool emote_is_owned(const std::string& id) { return emotes::is_owned(id); }

bool emote_is_equipped(const std::string& id) { return kept_slot(id).has_value(); }

// The wheel is written on the equip files' writer thread; the kept read
// shows the change at once.
void emote_equip(const std::string& id, WriteLanded landed) {
  const std::optional<std::size_t> free = emote_is_equipped(id) ? std::nullopt : kept_slot(std::nullopt);
  const auto note = free ? locker::view::wheel_note(*free, id) : nullptr;
  locker::view::write_worn(
      app_env().data_dir, note, [env = app_env(), id] { return static_cast<bool>(emotes::add_to_wheel(env, id)); },
      std::move(landed));
  if (free) locker::view::note_written(note);
}

void emote_remove(const std::string& id, WriteLanded landed) {
  const std::optional<std::size_t> slot = kept_slot(id);
  if (!slot) {
    if (landed) landed(true);
    return;
  }
  const auto note = locker::view::wheel_note(*slot, std::nullopt);
  locker::view::write_worn(
      app_env().data_dir, note,
      [env = app_env(), slot = *slot] { return static_cast<bool>(emotes::set_slot(env, slot, std::nullopt)); },
      std::move(landed));
  locker::view::note_written(note);
}

bool emote_wheel_full(const std::string& id) {
  for (const auto& held : kept_wheel()) {
    if (!held || *held == id) return false;
  }
  return true;
}

std::function<PurchaseJob()> buy_emote(std::string full_id, std::string id) {
  return [buy = buy_item(std::move(full_id)), id = std::move(id)]() -> PurchaseJob {
    return [job = buy(), id, env = app_env()]() -> std::optional<std::string> {
      std::optional<std::string> failure = job();
      // In line with the wheel's other writes.
      if (!failure) {
        (void)locker::view::write_worn_waiting(env.data_dir, nullptr, [&env, &id] {
          return static_cast<bool>(emotes::add_to_wheel(env, id));
        });
      }
      return failure;
    };
  };
}

PurchaseSpec emote_purchase(const emotes::EmoteOffer& emote, std::int64_t price) {
  PurchaseSpec spec;
  spec.full_id = "emote_" + emote.id;
  spec.is_owned = [id = emote.id] { return emote_is_owned(id); };
  spec.is_equipped = [id = emote.id] { return emote_is_equipped(id); };
  spec.equip = [id = emote.id](WriteLanded landed) { emote_equip(id, std::move(landed)); };
  spec.remove = [id = emote.id](WriteLanded landed) { emote_remove(id, std::move(landed)); };
  spec.purchase = buy_emote(spec.full_id, emote.id);
  spec.status_after_purchase = [id = emote.id] {
    return emote_wheel_full(id) ? std::string(kWheelFullStatus) : std::string();
  };
  spec.kind_key = "emote";
  spec.price = price;
  spec.in_store = emote.in_store;
  return spec;
}

void show_emote(const app::AppPtr& app, Ui& ui, const emotes::EmoteOffer& emote) {
  last_shown() = Shown{"emote", emote.id};
  const Account account = app->account();
  const NodeId stage = emote_stage(ui, account, emote, kEmoteStageWidth, kEmoteStageHeight);
  unframed_stage(ui, stage);

  const std::string full_id = "emote_" + emote.id;
  const std::int32_t price = view::store_price(full_id, static_cast<std::int32_t>(emote.price)).price;

  PageSpec spec;
  spec.features = {"Hold B in game for your emote wheel", "Its own particles and sounds",
                   "Seen by every Dori Client player"};
  spec.accent = emote.accent;
  spec.category = "Emotes";
  spec.name = emote.name;
  spec.description = emote.description;
  spec.stage = stage;
  spec.hint = player_figure_hint(account.has_value());
  spec.rarity = widgets::rarity_of(full_id, price);
  const NodeId frame = page_frame(ui, std::move(spec), emote_purchase(emote, price));

  show_page(app, ui, frame, [emote](Ui& u) { show_emote(app::app(), u, emote); });
}

}  // namespace dori_launcher::screens::store::item_pages
