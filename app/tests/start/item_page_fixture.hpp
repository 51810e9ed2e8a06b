#pragma once
// A signed-in player in the main window's shell, headless at 1240 x 790,
// with a wallet and the launcher's own service on the loopback fixture
// server, opening store item pages of a test item.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/store/item_pages/frame.hpp"
#include "dori/launcher/screens/store/item_pages/look_writer.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/launcher/screens/locker/worn_write.hpp"
#include "dori/launcher/screens/store/item_pages/purchase_card.hpp"
#include "dori/net/social/store.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/textinput/dispatch.hpp"
#include "dori/ui/ui/ui.hpp"
#include "start/locker_open.hpp"
#include "start/primary_click.hpp"
#include "start/shell_fixture.hpp"
#include "start/worn_read.hpp"

namespace dori_launcher::testing {

namespace item_pages = screens::store::item_pages;
namespace social_store = dori_net::social::store;
using dori::testsupport::Reply;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// The item's own state as the page's operations see it.
struct Item {
  bool owned = false;
  bool equipped = false;
  int equips = 0;
  int removes = 0;
};

struct ItemWorld {
  BuiltShell shell{true};
  std::shared_ptr<Item> item = std::make_shared<Item>();
  NodeId page;

  // As after a Store page was built, a read of the equip files is kept (the
  // new folder holds none: nothing is worn); without `worn_read`, none is.
  explicit ItemWorld(std::int32_t balance = 5000, bool worn_read = true) {
    shell.app->net()->core->token->set("session-1");
    shell.sign_in();
    set_wallet(balance, {});
    if (worn_read) screens::locker::view::keep_worn_files(shell.data_dir(), {});
  }
  void read_worn() { testing::read_worn(shell); }

  Ui& ui() { return shell.ui(); }
  // Frames until every look the panels queued is written and reported: a
  // last write queued behind them reports after theirs.
  bool looks_written() {
    const auto done = std::make_shared<bool>(false);
    item_pages::look_writer::write(ui(), [] { return true; }, [done](Ui&, bool) { *done = true; });
    return shell.world.pulse_until([done] { return *done; });
  }
  // Waits until every pick queued for the equip files is written.
  static void worn_written() { screens::locker::view::worn_writes().flush(); }
  dori::testsupport::FixtureServer& server() { return shell.world.server; }
  social_store::StoreState& store() { return *shell.app->net()->store; }

  void set_wallet(std::int32_t balance, std::vector<std::string> owned, bool gift = false) {
    store().change_fields([&](social_store::StoreState::Fields& f) {
      f.balance = balance;
      f.owned = {owned.begin(), owned.end()};
      f.wallet_loaded = true;
      f.welcome_gift = gift;
    });
  }

  item_pages::PurchaseSpec purchase(std::string full_id = "wings_x", std::int64_t price = 1500) {
    item_pages::PurchaseSpec spec;
    spec.full_id = full_id;
    spec.is_owned = [item = item] { return item->owned; };
    spec.is_equipped = [item = item] { return item->equipped; };
    spec.equip = [item = item](const item_pages::WriteLanded& landed) {
      item->equipped = true;
      ++item->equips;
      landed(true);
    };
    spec.remove = [item = item](const item_pages::WriteLanded& landed) {
      item->equipped = false;
      ++item->removes;
      landed(true);
    };
    spec.purchase = item_pages::buy_item(full_id);
    spec.kind_key = "wings";
    spec.price = price;
    return spec;
  }

  item_pages::PageSpec page_spec(bool features = true) {
    item_pages::PageSpec spec;
    if (features) spec.features = {"Seen by every Dori Client player", "Flaps as you fly"};
    spec.accent = "#7DBBFF";
    spec.category = "Wings";
    spec.name = "Sky Wings";
    spec.description = "Feathered wings that catch the light.";
    spec.stage = ui().stack_pane({});
    ui().set_pref_size(spec.stage, 320, 320);
    spec.rarity = widgets::Rarity::Epic;
    return spec;
  }

  // The page shown, without waiting for the work on its way.
  void show(item_pages::PageSpec spec, const item_pages::PurchaseSpec& purchase) {
    page = item_pages::page_frame(ui(), std::move(spec), purchase);
    shell.app->set_content(ui(), page);
  }
  void open(item_pages::PageSpec spec, const item_pages::PurchaseSpec& purchase) {
    show(std::move(spec), purchase);
    EXPECT_TRUE(shell.settle_motion());
    ui().layout();
  }
  void open(std::string full_id = "wings_x", std::int64_t price = 1500) { open(page_spec(), purchase(full_id, price)); }

  // The results of the work queued so far landed on the UI thread; toasts
  // are still up.
  void settle() {
    EXPECT_TRUE(shell.world.settle());
    ui().layout();
  }
  std::optional<NodeId> find(const std::string& text) { return shell.find_text(page, text); }
  // Nobody signed in: a stage shows no player of its own.
  void sign_out() { shell.app->state().borrow_mut()->account.reset(); }
  // The signed-in account's skin in the one-entry skin cache, so that a
  // stage builds the player's figure at once.
  void cache_skin() {
    const std::string png = skin_png();
    screens::figure::Skin skin;
    skin.png = std::make_shared<const std::vector<std::uint8_t>>(png.begin(), png.end());
    screens::cosmetic_ui::set_cached_skin(shell.app->account()->uuid, skin);
  }
  // The stage as the page shows it: of its kind's size, its own frame off.
  void expect_unframed(NodeId stage, double width, double height) {
    EXPECT_FALSE(ui().has_class(stage, "cape-stage")) << "the page takes the stage's frame off";
    EXPECT_FALSE(ui().has_class(stage, "showcase-stage"));
    const auto* node = ui().node(stage);
    EXPECT_DOUBLE_EQ(node->width, width);
    EXPECT_DOUBLE_EQ(node->height, height);
  }
  // The page's stage: the StackPane that carries a `State`.
  template <class State>
  NodeId stage_with() {
    for (const NodeId n : ui().lookup_all(page, "StackPane")) {
      if (ui().data_of<State>(n)) return n;
    }
    ADD_FAILURE() << "no stage on the page";
    return NodeId{};
  }
  // The primary button let go over a slider, as at the end of a drag.
  void release(NodeId slider) { primary_release(ui(), slider); }
  NodeId card() { return ui().lookup_all(page, ".card-2").at(0); }
  NodeId main_button() { return ui().children(card()).at(1); }
  NodeId status() { return ui().children(card()).back(); }
  NodeId gift_button() { return ui().children(ui().children(card()).at(2)).at(0); }
  NodeId wishlist_button() { return ui().children(ui().children(card()).at(2)).at(1); }
  std::vector<NodeId> fields() { return ui().lookup_all(page, "TextField"); }
  bool toasted(const std::string& text) {
    for (const NodeId t : ui().lookup_all(ui().windows()[shell.handles.window].root, ".toast")) {
      if (ui().text(ui().children(t).back()) == text) return true;
    }
    return false;
  }
  std::vector<dori::testsupport::RecordedRequest> posts(const std::string& path) {
    std::vector<dori::testsupport::RecordedRequest> out;
    for (auto& r : server().requests()) {
      if (r.method == "POST" && r.path == path) out.push_back(r);
    }
    return out;
  }
};

}  // namespace dori_launcher::testing
