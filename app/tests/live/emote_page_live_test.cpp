// The emote item page in the launcher's real window on an X server (run
// under Xvfb), driven with xdotool: with the player's skin cached, the
// player's own figure takes the flat figure's place on the frame after the
// page's build, performs the emote, and a drag across the stage turns it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/env.hpp"
#include "dori/launcher/screens/cosmetics/cosmetic_ui.hpp"
#include "dori/launcher/screens/store/item_pages.hpp"
#include "dori/launcher/screens/store/item_pages/emote_stage.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/social/store.hpp"
#include "dori/ui/scene3d/view.hpp"
#include "dori/ui/skin3d/emote.hpp"
#include "live/live_shell.hpp"
#include "start/emote_world.hpp"
#include "start/locker_open.hpp"

namespace dori_launcher::testing {
namespace {

using dori::testsupport::Reply;
using screens::store::item_pages::EmoteStageState;

std::shared_ptr<EmoteStageState> emote_stage_shown(Ui& u) {
  for (const NodeId n : u.lookup_all(app::app()->shell_handles().window_root, "StackPane")) {
    if (auto state = u.data_of<EmoteStageState>(n)) return state;
  }
  return nullptr;
}

// What the task posted after the page's build saw.
struct FirstLook {
  std::shared_ptr<EmoteStageState> stage;
  std::uint64_t painted_at_show = 0;
  std::optional<std::uint64_t> placed_at;
};

TEST(LiveEmotePage, TheCachedSkinsFigureShowsOnceBuiltThenOnTheNextFrameAndADragTurnsIt) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  auto& server = shell.world().server;
  server.route("GET", "/v1/store/wallet", Reply::json(R"({"balance":5000,"owned":["emote_wave"]})"));
  server.route("GET", "/v1/discord/status", Reply::json(R"({"linked":false})"));
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    std::optional<dori_core::Env> env;
    std::shared_ptr<dori_net::social::store::StoreState> store;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      app::app()->net()->core->token->set("session-1");
      sign_in_steve();
      env = app::app()->env();
      store = app::app()->net()->store;
      const std::string png = skin_png();
      screens::figure::Skin skin;
      skin.png = std::make_shared<const std::vector<std::uint8_t>>(png.begin(), png.end());
      screens::cosmetic_ui::set_cached_skin(app::app()->account()->uuid, skin);
      (void)u;
    }));
    // The catalogue and the wishlist file are written and read off the UI thread.
    (void)write_emote_files(env->data_dir, server, {});
    (void)dori_net::social::wishlist::load(*store);
    const auto wave = dori_core::data::emotes::find(*env, "wave");
    ASSERT_TRUE(wave);

    // The skin's first figure is built on a worker and takes the flat
    // figure's place once it comes.
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { screens::store::item_pages::show_emote(app::app(), u, *wave); }));
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto s = emote_stage_shown(u);
      return s && s->viewer && u.live(*s->viewer) && !u.live(s->flat);
    })) << "the worker's figure never came";

    // Opened again, a task posted right after the page's build runs after
    // the figure's placement (a kept copy of the skin's figure): at most the
    // one frame the build's own pulse paints comes between them.
    const auto look = std::make_shared<FirstLook>();
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      screens::store::item_pages::show_emote(app::app(), u, *wave);
      look->painted_at_show = u.paint_frames();
      u.post_task([look](Ui& v) {
        look->stage = emote_stage_shown(v);
        const auto& s = look->stage;
        if (s && s->viewer && v.live(*s->viewer) && !v.live(s->flat)) look->placed_at = v.paint_frames();
      }, "emote page live test");
    }));
    ASSERT_TRUE(until_on_ui(wake, [&](Ui&) { return look->stage != nullptr; })) << "no emote stage";
    ASSERT_TRUE(look->placed_at) << "the figure was not in place";
    EXPECT_LE(*look->placed_at, look->painted_at_show + 1) << "in place by the first frame after the build";

    const auto stage = look->stage;
    const NodeId viewer = *stage->viewer;
    // The player moves over the window, as the click that opened the page
    // would.
    move_over(window);
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto s = u.data_of<dori_ui::skin3d::emote::EmoteViewerState>(viewer);
      return s && s->shown && s->frames > 10;
    })) << "the figure never performed the wave in the window";

    ASSERT_NO_FATAL_FAILURE(drag_turns(wake, window, viewer));

    // Leaving the page ends the figure's frames with its node.
    std::weak_ptr<dori_ui::skin3d::emote::EmoteViewerState> left;
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) {
      left = u.data_of<dori_ui::skin3d::emote::EmoteViewerState>(viewer);
      app::app()->navigate(u, "home");
    }));
    ASSERT_TRUE(until_on_ui(wake, [&](Ui&) { return left.expired(); })) << "the figure outlived its page";
  });
}

}  // namespace
}  // namespace dori_launcher::testing
