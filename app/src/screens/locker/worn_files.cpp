// What the equip files say for the Locker's kind tabs, read on a worker:
// each kind keeps its worn item in a small file of its own, and a frame
// that reads a dozen of them stalls on a slow disk. The picks are written
// by one writer thread of their own here too.

#include <atomic>
#include <exception>
#include <future>
#include <memory>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/badges.hpp"
#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/data/pets.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/env.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/screens/locker/stage.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/locker/worn_write.hpp"
#include "dori/launcher/widgets/badges.hpp"

namespace dori_launcher::screens::locker::view {

namespace data = dori_core::data;

namespace {

// What the files hold, without the names that follow from the picks.
WornFiles worn_stored(const dori_core::Env& env) {
  const auto& dir = env.data_dir;
  WornFiles files;
  files.cloak_stored = data::cape_library::equipped(dir);
  for (auto& cape : data::cape_library::wearable(env)) {
    if (cape.id == files.cloak_stored) files.cloak = cape;
    auto source = data::cape_library::source_item_id(cape);
    files.wearable.emplace_back(std::move(cape), std::move(source));
  }
  files.wings_stored = data::wings::equipped(dir);
  files.aura_stored = data::auras::equipped(dir);
  const auto wings = data::wings::list(env);  // held: the catalogue may be read again meanwhile
  for (const data::wings::Wing& wing : *wings) {
    if (data::wings::WingLook look = data::wings::look(dir, wing.id); !look.is_default()) {
      files.wing_looks.emplace(wing.id, look);
    }
  }
  for (const data::auras::Aura& aura : data::auras::all(env)) {
    if (data::auras::AuraLook look = data::auras::look(dir, aura.id); !(look == data::auras::AuraLook{})) {
      files.aura_looks.emplace(aura.id, look);
    }
  }
  for (std::size_t slot = 0; slot < data::emotes::kWheelSlots; ++slot) {
    files.wheel_slots.push_back(data::emotes::slot(dir, slot));
    if (const auto& emote = files.wheel_slots.back()) files.wheel.push_back(*emote);
  }
  files.kill_effect = data::kill_fx::equipped(dir);
  files.kill_volume = data::kill_fx::volume(dir);
  files.kill_free_colour = data::kill_fx::free_color(dir);
  for (const data::kill_fx::KillEffect& effect : data::kill_fx::all(env)) {
    if (const std::uint32_t colour = data::kill_fx::colors(dir, effect.id)) files.kill_colours.emplace(effect.id, colour);
  }
  files.wear_looks = data::wear::load_settings(dir);
  for (const std::string_view slot : data::wear::kSlots) {
    auto item = data::wear::slot_value(dir, slot);
    if (!item || !counts_as_worn(*item)) continue;
    ++(data::wear::is_head_slot(slot) ? files.headwear : files.bodywear);
    files.wear_items.emplace(slot, std::move(*item));
  }
  files.limb_effects = worn_limb_effects(env);
  files.pet = data::pets::equipped(dir);
  files.shield = data::shields::equipped(dir);
  files.own_badge = widgets::own_badge(dir);
  files.og_eligible = data::badges::og_eligible(dir);
  return files;
}

}  // namespace

WornFiles read_worn_files(const dori_core::Env& env) {
  dori::thread::note_blocking("locker::read_worn_files", env.data_dir.native());
  // The picks still waiting for the writer come before their names.
  WornFiles files = worn_writes().read(env.data_dir, [&env] { return worn_stored(env); });
  if (const auto& id = files.wings_stored) {
    if (const auto wing = data::wings::find(env, *id)) {
      files.wings_id = wing->id;
      files.wings_name = wing->name;
    }
  }
  if (const auto& id = files.aura_stored) {
    if (const auto aura = data::auras::find(env, *id)) {
      files.aura_id = aura->id;
      files.aura_name = aura->name;
    }
  }
  files.pet_name = data::pets::display_name(files.pet);
  files.shield_name = data::shields::display_name(env, files.shield);
  return files;
}

widgets::QueuedEdits<WornFiles>& worn_writes() {
  static widgets::QueuedEdits<WornFiles> writes("dori-worn-save");
  return writes;
}

void write_worn(const std::filesystem::path& data_dir, std::function<void(WornFiles&)> note,
                std::function<bool()> write, std::function<void(bool worked)> landed) {
  if (!note) note = [](WornFiles&) {};
  const auto worked = std::make_shared<std::atomic<bool>>(false);
  worn_writes().queue(
      data_dir, std::move(note),
      [worked, write = std::move(write)] {
        // The writer is a pool thread: a throw stays here.
        try {
          worked->store(write());
        } catch (const std::exception&) {
        }
      },
      landed ? std::function<void()>([worked, landed = std::move(landed)] { landed(worked->load()); }) : nullptr);
}

bool write_worn_waiting(const std::filesystem::path& data_dir, std::function<void(WornFiles&)> note,
                        std::function<bool()> write) {
  // Its own landing: the writes queued before it have run too.
  const auto landed = std::make_shared<std::promise<bool>>();
  std::future<bool> worked = landed->get_future();
  write_worn(data_dir, std::move(note), std::move(write), [landed](bool w) { landed->set_value(w); });
  return worked.get();
}

}  // namespace dori_launcher::screens::locker::view
