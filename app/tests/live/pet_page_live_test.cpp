// The pet item page in the launcher's real window on an X server (run
// under Xvfb), driven with xdotool: the pet's sheet plays frame after frame
// by the real clock, and the "Store" button leaves the page, the sheet
// stopping with it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/data/pets.hpp"
#include "dori/core/env.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/store.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/anim/frame_timer.hpp"
#include "dori/ui/node/node.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

using dori::testsupport::Reply;

// 8 x 6 frames of 16 pixels, each frame a colour of its own.
std::string sheet_png() {
  std::vector<std::uint32_t> pixels(128 * 96);
  for (std::uint32_t i = 0; i < pixels.size(); ++i) {
    const std::uint32_t frame = (i / 128 / 16) * 8 + (i % 128) / 16;
    pixels[i] = 0xFF000000u | (frame * 5u) << 16 | 0x4080u;
  }
  const auto png = dori_canvas::codec::encode_png(128, 96, pixels);
  return std::string(png->begin(), png->end());
}

std::optional<dori_ui::node::Viewport> pet_frame(Ui& u) {
  const auto pages = u.children(content_host());
  if (pages.empty() || !u.live(pages.back())) return std::nullopt;
  for (const NodeId view : u.lookup_all(pages.back(), "ImageView")) {
    const auto* image = u.node(view)->kind.get<dori_ui::node::ImageViewData>();
    if (image && image->viewport && image->image && image->image->width() == 8 * 352) return image->viewport;
  }
  return std::nullopt;
}

// The sheet timers that still run.
std::size_t running_sheet_timers(Ui& u) {
  std::size_t n = 0;
  for (const auto& t : u.frame_timers()) {
    n += t.slot != dori_ui::anim::kTimerFree && t.active && std::string_view(t.name).ends_with("PetSheet::start") ? 1 : 0;
  }
  return n;
}

TEST(LivePetPage, TheSheetPlaysByTheClockAndStoreLeavesThePage) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  auto& server = shell.world().server;
  server.route("GET", "/v1/store/wallet", Reply::json(R"({"balance":5000,"owned":[]})"));
  server.route("GET", "/v1/discord/status", Reply::json(R"({"linked":false})"));
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    std::optional<dori_core::Env> env;
    std::shared_ptr<dori_net::social::store::StoreState> store;
    ASSERT_TRUE(on_ui(wake, [&](Ui&) {
      app::app()->net()->core->token->set("session-1");
      sign_in_steve();
      env = app::app()->env();
      store = app::app()->net()->store;
    }));
    // The wishlist file is read off the UI thread.
    (void)dori_net::social::wishlist::load(*store);
    const std::string sheet_id(64, 'c');
    dori::testsupport::write_file(env->data_dir / "cache" / "cosmetics" / "files" / sheet_id, sheet_png());
    dori_core::data::pets::Pet pet;
    pet.id = "pet_ember";
    pet.key = "ember";
    pet.name = "Ember Drake";
    pet.accent = "#ff3a2a";
    pet.sheet = sheet_id;
    pet.in_store = true;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { screens::store::item_pages::show_pet(app::app(), u, pet); }));
    // The player moves over the window, as the click that opened the page
    // would.
    move_over(window);

    std::set<std::pair<double, double>> seen;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      if (const auto frame = pet_frame(u)) seen.emplace(frame->x, frame->y);
      return seen.size() >= 3;
    })) << "the sheet never moved on: " << seen.size() << " frames seen";

    click_at_rest(wake, window, [](Ui& u) {
      const auto pages = u.children(content_host());
      return pages.empty() ? NodeId{} : find_text(u, pages.back(), "Store").value_or(NodeId{});
    });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return app::app()->state().borrow()->page == "store" && !pet_frame(u) && running_sheet_timers(u) == 0;
    })) << "the Store did not come back, or the sheet went on playing off the page";
  });
}

}  // namespace
}  // namespace dori_launcher::testing
