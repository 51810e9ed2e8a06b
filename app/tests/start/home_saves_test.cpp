// Home shown while a save elsewhere changes what it shows: each save path
// over a real data folder, then Home read once the UI's work has settled
// (the play card's version, graphics API, mod count and icon, the chips,
// the switcher's profiles, the Friends card), on the same page where the
// save leaves Home standing.

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <vector>

#include "dori/launcher/launch/launch.hpp"
#include "dori/launcher/profiles/record_writer.hpp"
#include "dori/launcher/screens/home/page.hpp"
#include "dori/launcher/screens/profile/edit/instance_edit.hpp"
#include "dori/launcher/screens/profile/settings.hpp"
#include "dori/launcher/screens/profile/settings/parts.hpp"
#include "dori/launcher/screens/settings/version_migration.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "dori/net/social/presence.hpp"
#include "dori/net/social/social.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/kind.hpp"
#include "start/play_fixture.hpp"
#include "start/primary_click.hpp"
#include "start/profile_page_fixture.hpp"
#include "start/settings_card.hpp"

namespace dori_launcher::screens::home {
namespace {

using dori_core::instance::Instance;
using dori_ui::node::NodeId;
namespace version_migration = screens::version_migration;

// The shell ready for Play (a script as the game), "Survival" on 1.21.4
// with two mods, Home shown and settled.
struct HomeAfterSave {
  testing::PlayShell play;
  instance::FreshPageState fresh;

  testing::BuiltShell& shell() { return play.shell; }
  dori_ui::ui::Ui& ui() { return play.ui(); }
  const shell::launch_bar::LaunchBar& bar() { return *shell().handles.launch_bar; }
  NodeId root() { return shell().app->state().borrow()->home->root; }

  // The profile with two whole mods: the start's checks find nothing to stop it.
  void store(const Instance& profile) {
    for (const char* id : {"a", "b"}) {
      const dori_core::Json meta = {{"schemaVersion", 1}, {"id", id}, {"version", "1.0"}};
      const auto jar = dori_core::instance::mods_dir(shell().data_dir(), "survival") / (std::string(id) + ".jar");
      dori::testsupport::write_zip(jar, {{"fabric.mod.json", meta.dump()}});
    }
    shell().add_profile(profile);
  }
  bool show_home() {
    shell().app->navigate(ui(), "home");
    return shell().settle_motion();
  }
  bool on_home() { return shell().app->state().borrow()->page == "home"; }

  // The texts of the side card with that title.
  std::string card_texts(const std::string& title) {
    for (const NodeId card : ui().children(shell().app->state().borrow()->home->right_column)) {
      if (!shell().find_text(card, title)) continue;
      std::string out;
      for (const std::string& t : shell().texts_under(card)) out += (out.empty() ? "" : " | ") + t;
      return out;
    }
    return "no " + title + " card";
  }
  // The servers with a chip under Play, by the second line of their tooltips.
  std::string chip_keys() {
    std::string out;
    for (const NodeId chip : ui().lookup_all(root(), ".home-chip")) {
      const auto& tip = ui().node(chip)->tooltip;
      if (!tip || !tip->text || tip->text->find('\n') == std::string::npos) continue;
      out += (out.empty() ? "" : " ") + tip->text->substr(tip->text->find('\n') + 1);
    }
    return out;
  }
  // The profile names the switcher lists, from the App's Play data.
  std::string switcher_profiles() {
    std::string out;
    const auto data = shell().app->play_data();
    for (const app::PlayTarget& target : data->targets) {
      out += (out.empty() ? "" : " | ") + target.profile.name.value_or("");
    }
    return out;
  }
  // Whether the switcher shows the profile's own picture.
  std::string switcher_icon() {
    for (const NodeId pane : ui().lookup_all(bar().icon_holder, ".instance-icon-custom")) {
      const auto* view = ui().node(ui().children(pane).at(0))->kind.get<dori_ui::node::ImageViewData>();
      if (view && view->image) return "its picture";
    }
    return "a built-in icon";
  }

  // The social client's state: Steve with Maple, online or not.
  void maple(bool online) {
    dori_net::social::Social& social = *shell().app->net()->social;
    dori_net::social::State state;
    state.me = dori_net::social::Me{"0123456789abcdef0123456789abcdef", "Steve", false};
    dori_net::social::Friend f;
    f.uuid = std::string(31, 'f') + "0";
    f.username = "Maple";
    f.online = online;
    f.activity = dori_net::social::Activity{"server", "play.maple.localhost"};
    state.friends.push_back(f);
    social.lock_state()->state = std::move(state);
    dori_net::social::post_event(social, dori_net::social::Event::make("state"));
  }

  // The version change card's run to `target` and its Done.
  void change_version(bool copy) {
    const NodeId host = shell().handles.content_host;
    instance_settings::open_version_change(ui(), play.profile, nullptr, host);
    ASSERT_TRUE(shell().settle_motion());
    const NodeId card = ui().lookup_all(host, ".migrate-card").at(0);
    const auto close = [host](dori_ui::ui::Ui& u) {
      for (const NodeId backdrop : u.lookup_all(host, ".modal-backdrop")) u.destroy(backdrop);
    };
    const auto state =
        std::make_shared<version_migration::State>(version_migration::State{play.profile, close, nullptr, card, false});
    const NodeId copy_button = ui().radio_button("copy");
    ui().set_selected(copy_button, copy);
    version_migration::run_step(ui(), state, version_migration::Plan{"1.21.10", {}, {}}, copy_button,
                                ui().check_box("worlds"));
    ASSERT_TRUE(shell().world.pulse_until([&] { return shell().find_text(card, "Done").has_value(); }));
    ui().fire_action(*shell().find_text(card, "Done"));
  }

  // The graphics API switched to the segment not chosen, in the profile's
  // settings card over Home.
  void switch_renderer() {
    instance_settings::show(ui(), play.profile, nullptr);
    ASSERT_TRUE(shell().settle_motion());
    testing::SettingsCard card{shell()};
    card.section("Game");
    const NodeId pill = card.control("Graphics API");
    const NodeId gl = *shell().find_text(pill, "OpenGL");
    const NodeId vulkan = *shell().find_text(pill, "Vulkan");
    testing::primary_click(ui(), ui().has_class(gl, "gapi-on") ? vulkan : gl);
  }

  // A mod removed in the profile's Mods tab, then back to Home.
  void remove_mod() {
    instance::last_tab()["survival"] = "Mods";
    shell().app->navigate(ui(), "profile");
    ASSERT_TRUE(shell().settle_motion());
    const std::vector<NodeId> removes = ui().lookup_all(shell().handles.content_host, ".row-remove");
    ASSERT_EQ(removes.size(), 2u);
    ui().fire_action(removes.front());
    ASSERT_TRUE(shell().settle_motion());
    ASSERT_TRUE(show_home());
  }

  // The edit dialog's save with a custom picture, the picture's write held
  // on the record writer until every other piece of the UI's work is done.
  void save_custom_icon() {
    const auto picture = dori_ui::image::Image::from_rgba(16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 0x80));
    const std::optional<std::vector<std::uint8_t>> png = picture->encode_png();
    const std::filesystem::path file = shell().world.home.path() / "icon.png";
    dori::testsupport::write_file(file, std::string(png->begin(), png->end()));
    dori_core::instance::Icon icon;
    icon.kind = "CUSTOM";
    icon.value = file.string();
    const NodeId before = root();
    instance_edit::save_profile(ui(), play.profile, {"Survival", "1.21.4", icon});
    // Behind the record's write: the picture's comes after this.
    std::promise<void> release;
    profiles::record_writer().submit([held = release.get_future().share()] { held.wait(); });
    // The save's completion has shown Home again; only the held write waits.
    const bool held = shell().world.pulse_until([&] {
      return root() != before && widgets::completions::waiting_after(shell().world.first_job) == 1;
    });
    release.set_value();
    ASSERT_TRUE(held);
  }
};

TEST(HomeAfterASave, ShowsWhatTheSaveWrote) {
  const struct {
    const char* name;
    const char* version;  // of the stored profile
    std::function<void(HomeAfterSave&)> save;
    std::function<std::string(HomeAfterSave&)> shown;
    std::string before;
    std::string after;
    bool same_page;  // the save leaves Home standing
  } cases[] = {
      {"a friend comes online", "1.21.4",
       [](HomeAfterSave& h) {
         h.maple(false);
         ASSERT_TRUE(h.shell().world.pulse_until([&] {
           return h.card_texts("Friends").ends_with("No friends online right now.");
         }));
         h.maple(true);
       },
       [](HomeAfterSave& h) { return h.card_texts("Friends"); }, "Friends | Sign in to see your friends.",
       "Friends | M | Maple | Playing on play.maple.localhost | Join", true},
      {"the version changed", "1.21.4", [](HomeAfterSave& h) { h.change_version(false); },
       [](HomeAfterSave& h) { return h.ui().text(h.bar().sub); }, "1.21.4 \u00b7 Fabric", "1.21.10 \u00b7 Fabric",
       true},
      {"a copy on another version", "1.21.4", [](HomeAfterSave& h) { h.change_version(true); },
       [](HomeAfterSave& h) { return h.switcher_profiles(); }, "Survival", "Survival (1.21.10) | Survival", true},
      {"the graphics API switched", "26.2", [](HomeAfterSave& h) { h.switch_renderer(); },
       [](HomeAfterSave& h) { return h.ui().text(h.bar().sub); }, "26.2 \u00b7 Fabric \u00b7 OpenGL",
       "26.2 \u00b7 Fabric \u00b7 Vulkan", true},
      {"a mod removed", "1.21.4", [](HomeAfterSave& h) { h.remove_mod(); },
       [](HomeAfterSave& h) { return h.ui().text(h.bar().mods); }, "2 mods", "1 mod", false},
      {"a server joined", "1.21.4",
       [](HomeAfterSave& h) {
         launch::play_selected(h.shell().app, h.ui(), h.play.profile, std::string("play.dori.localhost"));
         ASSERT_TRUE(h.play.wait_started());
         ASSERT_TRUE(h.play.wait_exited(1));
       },
       [](HomeAfterSave& h) { return h.chip_keys(); }, "", "play.dori.localhost", true},
      {"a custom icon", "1.21.4", [](HomeAfterSave& h) { h.save_custom_icon(); },
       [](HomeAfterSave& h) { return h.switcher_icon(); }, "a built-in icon", "its picture", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HomeAfterSave h;
    h.play.profile.mc_version = c.version;
    h.store(h.play.profile);
    ASSERT_TRUE(h.show_home());
    EXPECT_EQ(c.shown(h), c.before);
    const NodeId root = h.root();
    c.save(h);
    ASSERT_TRUE(h.shell().settle_motion());
    ASSERT_TRUE(h.on_home());
    EXPECT_EQ(c.shown(h), c.after);
    if (c.same_page) {
      EXPECT_EQ(h.root(), root) << "Home refreshed in place";
    }
  }
}

}  // namespace
}  // namespace dori_launcher::screens::home
