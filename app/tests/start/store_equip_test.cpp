// The Store's equip and take-off of each kind headless in the main window's
// shell: the pick goes to the equip files' writer thread, so the UI thread
// writes no file, the card shows it at once, a page built before it is
// written shows it too, and the file has it once written.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/data/equip_file.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/json.hpp"
#include "dori/guards.hpp"
#include "dori/launcher/screens/locker/worn_write.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/screens/store/item_pages/cloak_page.hpp"
#include "dori/refuse_allowances.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "held_look_writer.hpp"
#include "start/emote_world.hpp"
#include "start/item_page_fixture.hpp"
#include "start/wing_fixture.hpp"

namespace dori_launcher::testing {
namespace {

namespace data = dori_core::data;
using Dir = std::filesystem::path;

struct Kind {
  const char* name;
  std::string owned;  // the wallet's item
  // Puts the item where the page finds it, then shows its page.
  std::function<void(ItemWorld&)> show;
  // What the kind's equip file holds.
  std::function<std::optional<std::string>(const Dir&)> stored;
  std::string worn;  // what it holds once equipped
  const char* equip_text;
  const char* off_text;
};

const dori_core::Env& env_of(ItemWorld& w) { return w.shell.app->env(); }

template <class Item>
std::optional<Item> found(std::optional<Item> item, const char* id) {
  EXPECT_TRUE(item) << id;
  return item;
}

// The page of a wear item with nothing to fetch but its picture.
std::function<void(ItemWorld&)> wear_page(std::string key, std::string slot) {
  return [key = std::move(key), slot = std::move(slot)](ItemWorld& w) {
    data::wear::WearItem item;
    item.key = key;
    item.slot = slot;
    item.name = "Test " + key;
    item.files.emplace_back("preview", std::string(64, 'b'));
    item.price = 800;
    item.in_store = true;
    item_pages::show_wear(w.shell.app, w.ui(), item);
  };
}

std::vector<Kind> kinds() {
  return {
      {"shield", "shield_fern",
       [](ItemWorld& w) {
         data::catalog::install(
             env_of(w), dori_core::Json{{"items",
                                         {{{"id", "shield_fern"},
                                           {"type", "shield"},
                                           {"name", "Fern Guard"},
                                           {"price", 1200},
                                           {"inStore", true}}}}});
         item_pages::show_shield(w.shell.app, w.ui(),
                                 found(data::shields::find(env_of(w), "fern"), "fern").value_or(data::shields::Shield{}));
       },
       [](const Dir& d) { return data::shields::equipped(d); }, "fern", "Equip shield", "Take it off"},
      {"aura", "aura_orbit",
       [](ItemWorld& w) {
         item_pages::show_aura(w.shell.app, w.ui(),
                               found(data::auras::find(env_of(w), "orbit"), "orbit").value_or(data::auras::Aura{}));
       },
       [](const Dir& d) { return data::auras::equipped(d); }, "orbit", "Equip aura", "Take it off"},
      {"wings", "wings_prism",
       [](ItemWorld& w) {
         data::catalog::install(env_of(w),
                                dori_core::Json{{"items", {wing_item(w.shell.data_dir(), "prism", "Prism")}}});
         item_pages::show_wings(w.shell.app, w.ui(),
                                found(data::wings::find(env_of(w), "prism"), "prism").value_or(data::wings::Wing{}));
       },
       [](const Dir& d) { return data::wings::equipped(d); }, "prism", "Equip wings", "Take them off"},
      {"kill effect", "killfx_phoenix",
       [](ItemWorld& w) {
         item_pages::show_kill_fx(
             w.shell.app, w.ui(),
             found(data::kill_fx::find(env_of(w), "phoenix"), "phoenix").value_or(data::kill_fx::KillEffect{}));
       },
       [](const Dir& d) { return data::kill_fx::equipped(d); }, "phoenix", "Equip kill effect", "Take it off"},
      {"headwear", "wear_top_hat", wear_page("top_hat", "head"),
       [](const Dir& d) { return data::wear::slot_value(d, "head"); }, "top_hat", "Equip headwear", "Take it off"},
      {"bodywear", "wear_sash", wear_page("sash", "back"),
       [](const Dir& d) { return data::wear::slot_value(d, "back"); }, "sash", "Equip bodywear", "Take it off"},
      {"emote", "emote_wave",
       [](ItemWorld& w) {
         (void)write_emote_files(w.shell.data_dir(), w.server(), {});
         auto wave = found(data::emotes::find(env_of(w), "wave"), "wave").value_or(data::emotes::EmoteOffer{});
         wave.price = 300;
         wave.in_store = true;
         item_pages::show_emote(w.shell.app, w.ui(), wave);
       },
       [](const Dir& d) { return data::emotes::slot(d, 0); }, "wave", "Equip emote", "Take it off"},
  };
}

// The library cloak the Store's "Dusk" stands for, made once a folder.
std::optional<std::string>& dusk_id() {
  static std::optional<std::string> id;
  return id;
}

// The cloak is left out of kinds(): its page looks for the cloak in the
// library as the card is clicked.
Kind cloak_kind() {
  return {"cloak", "cape_dusk",
          [](ItemWorld& w) {
            const dori_core::Env& env = env_of(w);
            if (!item_pages::wearable_cloak_id(env, "Dusk")) {
              const auto made = data::cape_library::create_animated(env, "Dusk", "GIF89a", {}, std::nullopt);
              dusk_id() = found(made ? std::optional(made->id) : std::nullopt, "Dusk");
            }
            data::catalog::install(env, dori_core::Json{{"items",
                                                         {{{"id", "cape_dusk"},
                                                           {"type", "cape"},
                                                           {"name", "Dusk"},
                                                           {"price", 700},
                                                           {"inStore", true}}}}});
            data::catalog::CapeOffer dusk;
            for (const auto& offer : data::catalog::load(env)) {
              if (offer.id == "cape_dusk") dusk = offer;
            }
            item_pages::show_cape(w.shell.app, w.ui(), dusk);
          },
          [](const Dir& d) -> std::optional<std::string> {
            const std::optional<std::string> id = data::cape_library::equipped(d);
            return id && id == dusk_id() ? std::optional<std::string>("dusk") : id;
          },
          "dusk", "Equip cape", "Take it off"};
}

void show_kind(ItemWorld& w, const Kind& kind) {
  kind.show(w);
  w.page = w.shell.shown_page();
  EXPECT_TRUE(w.shell.settle_motion());
  w.ui().layout();
}

TEST(StoreEquip, EachKindIsWrittenOnTheEquipFilesWriter) {
  for (const Kind& kind : kinds()) {
    ItemWorld w;
    w.set_wallet(5000, {kind.owned});
    const Dir dir = w.shell.data_dir();
    const auto show = [&] { show_kind(w, kind); };
    show();
    w.settle();  // the page's first read of the equip files
    ASSERT_EQ(w.ui().text(w.main_button()), kind.equip_text) << kind.name;
    const struct {
      const char* shown;
      std::optional<std::string> stored;
    } steps[] = {{kind.off_text, kind.worn}, {kind.equip_text, std::nullopt}};
    for (const auto& step : steps) {
      const std::string what = std::string(kind.name) + ", " + step.shown;
      {
        HeldWriter held([&dir](std::function<void()> hold) {
          screens::locker::view::worn_writes().queue(dir, [](screens::locker::view::WornFiles&) {}, std::move(hold));
        });
        {
          const dori::thread::RefuseAllowances strict;
          const auto on_ui = dori::thread::mark_ui_thread();
          w.ui().fire_action(w.main_button());
        }
        EXPECT_EQ(w.ui().text(w.main_button()), step.shown) << what << ": at once";
        EXPECT_NE(kind.stored(dir), step.stored) << what << ": written only by the writer";
        show();
        w.settle();
        EXPECT_EQ(w.ui().text(w.main_button()), step.shown) << what << ": once the page's read is in";
      }
      screens::locker::view::worn_writes().flush();
      EXPECT_EQ(kind.stored(dir), step.stored) << what;
    }
    w.settle();
  }
}

// A pick whose write fails is told on the card, and the card and the page
// show again what the file holds.
TEST(StoreEquip, APickWhoseWriteFailsIsToldAndTheFileShownAsItIs) {
  const std::map<std::string, std::string> files = {
      {"shield", "cosmetics-shield.json"}, {"aura", "cosmetics-aura.json"},
      {"wings", "cosmetics-wings.json"},   {"kill effect", "cosmetics-killfx.json"},
      {"headwear", "cosmetics-wear.json"}, {"bodywear", "cosmetics-wear.json"},
      {"emote", "cosmetics-emotes.json"},  {"cloak", "cosmetics-cape.json"}};
  std::vector<Kind> all = kinds();
  all.push_back(cloak_kind());
  for (const Kind& kind : all) {
    ItemWorld w;
    w.set_wallet(5000, {kind.owned});
    const Dir dir = w.shell.data_dir();
    show_kind(w, kind);
    w.settle();
    ASSERT_EQ(w.ui().text(w.main_button()), kind.equip_text) << kind.name;
    // A folder in the file's place: its write cannot land.
    const Dir file = data::equip_file::path(dir, files.at(kind.name));
    std::filesystem::remove(file);
    std::filesystem::create_directories(file);
    w.ui().fire_action(w.main_button());
    EXPECT_EQ(w.ui().text(w.main_button()), kind.off_text) << kind.name << ": at once";
    EXPECT_TRUE(w.shell.world.pulse_until([&] { return w.ui().text(w.status()) == "Couldn't equip it - try again"; }))
        << kind.name << ": " << w.ui().text(w.status());
    EXPECT_TRUE(w.toasted("Couldn't equip it - try again")) << kind.name;
    w.settle();
    EXPECT_EQ(w.ui().text(w.main_button()), kind.equip_text) << kind.name << ": what the file holds";
    EXPECT_EQ(kind.stored(dir), std::nullopt) << kind.name;
    std::filesystem::remove(file);
  }
}

// A cloak picked in the Store lands after the cloak a write queued before
// it wears (a look worn in the Locker): that older cloak never comes back
// over the pick.
TEST(StoreEquip, ACloakPickedLandsAfterTheWritesQueuedBeforeIt) {
  namespace view = screens::locker::view;
  const Kind cloak = cloak_kind();
  ItemWorld w;
  w.set_wallet(5000, {cloak.owned});
  const Dir dir = w.shell.data_dir();
  show_kind(w, cloak);
  w.settle();
  const auto older = data::cape_library::create_animated(env_of(w), "Older", "GIF89a", {}, std::nullopt);
  ASSERT_TRUE(older);
  {
    HeldWriter held([&dir](std::function<void()> hold) {
      view::worn_writes().queue(dir, [](view::WornFiles&) {}, std::move(hold));
    });
    view::write_worn(dir, view::stored_note(&view::WornFiles::cloak_stored, older->id),
                     [env = env_of(w), id = older->id] { return static_cast<bool>(data::cape_library::set_equipped(env, id)); });
    w.ui().fire_action(w.main_button());
    // The pick is in the file already or waits for the writer.
    const auto picked = [&] {
      return data::cape_library::equipped(dir) == dusk_id() ||
             view::worn_writes().read(dir, [] { return view::WornFiles{}; }).cloak_stored == dusk_id();
    };
    ASSERT_TRUE(dori::testsupport::eventually(picked));
  }
  view::worn_writes().flush();
  EXPECT_EQ(cloak.stored(dir), cloak.worn) << "the last pick stays";
  w.settle();
  EXPECT_EQ(w.ui().text(w.main_button()), cloak.off_text);
}

}  // namespace
}  // namespace dori_launcher::testing
