// The Locker's equip actions in the launcher's real window on an X server
// (run under Xvfb), driven with xdotool: a click wears an owned pet with its
// toast and "WORN" mark, and a right click opens the item's menu at the
// pointer.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dori/core/data/pets.hpp"
#include "dori/launcher/screens/locker/view.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/store.hpp"
#include "dori/testsupport/wait.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

namespace locker = screens::locker::view;

constexpr const char* kWallet = R"({"balance":500,"owned":["pet_ember","pet_frost"]})";

NodeId pet_cell(Ui& ui, const std::string& name) { return locker_cell(ui, name); }

bool toast_shows(Ui& ui, const std::string& text) {
  const NodeId root = ui.windows()[app::app()->shell_handles().window].root;
  for (const NodeId toast : ui.lookup_all(root, ".toast")) {
    if (find_text(ui, toast, text)) return true;
  }
  return false;
}

TEST(LiveLockerEquip, AClickWearsAPetAndARightClickOpensItsMenuAtThePointer) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  shell.world().server.route("GET", "/v1/store/wallet", dori::testsupport::Reply::json(kWallet));
  dori::testsupport::write_file(shell.world().home.data_dir() / "cache" / "cosmetics" / "launcher-catalog.json",
                                R"({"items":[{"id":"pet_ember","type":"pet","name":"Ember Drake"},)"
                                R"({"id":"pet_frost","type":"pet","name":"Frost Drake"}]})");
  const std::filesystem::path pets = shell.world().home.data_dir() / "config" / "pets.json";
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      sign_in_steve();
      app::app()->net()->core->token->set("session-1");
      ASSERT_TRUE(dori_net::social::store::apply_wallet(*app::app()->net()->store, dori_core::Json::parse(kWallet)));
      *locker::state() = locker::LockerState{};
      locker::state()->selected_kind = locker::kPets;
      app::app()->navigate(u, "locker");
    }));
    click_at_rest(wake, window, [](Ui& u) { return pet_cell(u, "Ember Drake"); });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return toast_shows(u, "Pet picked - it joins you in your next game") &&
             u.has_class(pet_cell(u, "Ember Drake"), "locker-cell-worn") &&
             find_text(u, pet_cell(u, "Ember Drake"), "WORN");
    })) << "the click wore the pet";
    // The pet is written on a worker.
    EXPECT_TRUE(dori::testsupport::eventually(
        [&] { return dori_core::data::pets::equipped(shell.world().home.data_dir()) == "ember"; }))
        << "the pet was never written";
    EXPECT_TRUE(std::filesystem::exists(pets));

    // The right click: the menu opens where the pointer is.
    right_click_menu_at(wake, window, [](Ui& u) { return pet_cell(u, "Frost Drake"); }, {"Wear Frost Drake"});
    EXPECT_TRUE(on_ui(wake, [](Ui& u) {
      for (const auto& popup : u.popups()) EXPECT_FALSE(find_text(u, popup.content, "Edit properties")) << "not for pets";
      EXPECT_EQ(locker::state()->chosen_pet, "frost");
    }));
    xdotool({"key", "--window", window, "Escape"});
  });
}

}  // namespace
}  // namespace dori_launcher::testing
