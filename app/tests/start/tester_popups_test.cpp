// What the tester program does with the service's social events (the
// sign-in code dialogs, the badge offer, the start-up work), and the tester
// build's popups: what is new in this version and the restart offer for a
// newer tester build, with the choice of that build.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dori/core/data/badges.hpp"
#include "dori/core/files/files.hpp"
#include "dori/launcher/screens/social/events.hpp"
#include "dori/launcher/screens/store/web_code.hpp"
#include "dori/launcher/screens/tester/popups.hpp"
#include "dori/launcher/screens/tester/window.hpp"
#include "dori/system/service.hpp"
#include "dori/system/tester.hpp"
#include "dori/system/update_service/update_service.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "paint/paint_fixture.hpp"
#include "start/tester_shell.hpp"

namespace dori_launcher::testing {
namespace {

namespace fs = std::filesystem;
namespace events = screens::social_events;
namespace popups = screens::tester::popups;
namespace tw = screens::tester::window;
using dori::testsupport::Reply;
using dori_core::Json;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

struct PopupShell : TesterShell {
  // What was already shown in this run is kept globally, so an earlier test could otherwise
  // suppress an offer in this one.
  PopupShell() { events::forget_run(); }
  ~PopupShell() {
    events::forget_run();
    // The last unpacked version is global too. Left set, it would make a later test's build look
    // as if it were already downloaded.
    dori_system::tester::lock_last_unpacked().version = std::nullopt;
  }
  // The texts of the popup layers over the main window.
  std::vector<std::string> layer_texts() {
    std::vector<std::string> out;
    // A popup layer is a direct child of the window's root with the class tester-dim. With several
    // open, their texts follow one another in child order.
    for (const NodeId n : ui().children(shell.handles.window_root)) {
      if (!ui().has_class(n, "tester-dim")) continue;
      const auto t = shell.texts_under(n);
      out.insert(out.end(), t.begin(), t.end());
    }
    return out;
  }
  std::size_t layers() {
    std::size_t n = 0;
    // has_class adds 1 for a popup layer and 0 for any other child.
    for (const NodeId c : ui().children(shell.handles.window_root)) n += ui().has_class(c, "tester-dim");
    return n;
  }
};

TEST(TesterEvents, CodesOpenTheirDialogsTheBadgeIsOfferedOnceOtherKindsAreIgnored) {
  PopupShell p;
  events::on_event(p.ui(), "web_code", std::nullopt);
  EXPECT_TRUE(screens::store::web_code::open()) << "an empty code still opens the dialog";
  events::on_event(p.ui(), "staff_code", std::string("QX7-SECRET"));
  EXPECT_TRUE(screens::store::web_code::open());
  // The code may show in the dialog but must not end up in the log file.
  EXPECT_EQ(p.log_text().find("QX7-SECRET"), std::string::npos);
  // Scheme, path and query are cut off, and an address without a scheme comes back as it is.
  EXPECT_EQ(events::host_of("https://dori-client.net/store?x=1"), "dori-client.net");
  EXPECT_EQ(events::host_of("dori-client.net"), "dori-client.net");

  const std::size_t popups_before = p.ui().popups().size();
  events::on_event(p.ui(), "og_badge", std::nullopt);
  // The second event comes before the first has settled, so the offer must already be noted for
  // the run by then.
  events::on_event(p.ui(), "og_badge", std::nullopt);
  ASSERT_TRUE(p.shell.world.settle());
  EXPECT_EQ(p.ui().popups().size(), popups_before + 1) << "one offer";
  EXPECT_TRUE(dori_core::data::badges::og_thanked(p.shell.app->env().data_dir));
  // Thanked in an earlier run: never again.
  events::forget_run();
  // Forgetting the run acts like a restart: only the mark stored in the data folder is left to
  // hold the offer back.
  events::on_event(p.ui(), "og_badge", std::nullopt);
  ASSERT_TRUE(p.shell.world.settle());
  EXPECT_EQ(p.ui().popups().size(), popups_before + 1);

  // Not a tester build: "connected" opens no tester window and asks for no
  // build; a kind with a trailing blank is no kind at all.
  events::on_event(p.ui(), "connected ", std::nullopt);
  // Kinds are compared exactly, so a capital letter makes this one unknown as well. The line after
  // it sends the real kind.
  events::on_event(p.ui(), "Connected", std::nullopt);
  events::on_event(p.ui(), "connected", std::nullopt);
  // Gives a wrongly started request time to reach the server, without which the checks below would
  // pass too early.
  ASSERT_TRUE(p.shell.world.settle());
  EXPECT_FALSE(tw::state().window);
  for (const auto& r : p.shell.world.server.requests()) EXPECT_NE(r.path, "/v1/tester/builds");
}

TEST(TesterWhatsNew, OncePerVersionWithTheBuildsNotes) {
  PopupShell p;
  const std::string own = p.shell.app->env().launcher_version;
  struct Case {
    std::string notes;
    std::vector<std::string> texts;
  };
  // Notes that are plain text fall back to the default title and offer "Open Testing", as there is
  // nothing to test. A change that is no text, here 3, leaves an empty bullet. The tests are only
  // counted, so bare numbers will do, and a single one reads "1 thing".
  const std::vector<Case> cases = {
      {R"("see the forum")", {"TESTER BUILD " + own, "What's new", "Later", "Open Testing"}},
      {R"({"title":"Skins","changes":["Stage turns",3],"test":[1]})",
       {"TESTER BUILD " + own, "Skins", "•  Stage turns", "•  ", "1 thing to test in this build.", "Later",
        "Start testing"}},
      {R"({"test":[1,2,3]})", {"TESTER BUILD " + own, "What's new", "3 things to test in this build.", "Later",
                               "Start testing"}},
  };
  for (const Case& c : cases) {
    popups::show_whats_new(p.ui(), Json::parse(c.notes));
    EXPECT_EQ(p.layer_texts(), c.texts) << c.notes;
    // Closes the layer before the next case, whose texts would otherwise be appended to this
    // one's.
    p.ui().fire_action(*p.shell.find_text(p.shell.handles.window_root, "Later"));
    EXPECT_EQ(p.layers(), 0u);
  }
  // The own version appears three times: without notes, with null notes and with real ones. The
  // search passes over the first two and takes the third.
  const Json builds = Json::parse(R"([{"version":")" + own + R"("},{"version":")" + own +
                                  R"(","notes":null},{"version":")" + own + R"(","notes":{"title":"Found"}}])");
  EXPECT_EQ(popups::notes_for(builds, own), Json::parse(R"({"title":"Found"})"));
  EXPECT_EQ(popups::notes_for(builds, "0.0.1"), std::nullopt);

  p.shell.world.server.route("GET", "/v1/tester/builds",
                             Reply::json(R"({"builds":[{"version":")" + own + R"(","notes":{"title":"Found"}}]})"));
  popups::maybe_show_whats_new(p.ui(), own);
  ASSERT_TRUE(p.shell.world.settle());
  EXPECT_EQ(p.layer_texts().at(1), "Found");
  const fs::path marker = popups::seen_marker(dori_core::files::data_dir(p.shell.app->env()), own);
  // Showing the popup writes a marker file named after the version, so a later version has a
  // marker of its own and gets its popup again.
  EXPECT_EQ(dori::testsupport::read_or_empty(marker), "1");
  EXPECT_EQ(marker.filename(), "tester-seen-" + own);
  // Seen: no second popup, no request.
  p.ui().fire_action(*p.shell.find_text(p.shell.handles.window_root, "Later"));
  // Counted before the second call, so that the comparison at the end proves the marker is looked
  // at before the service is asked.
  const std::size_t asked = p.shell.world.server.requests().size();
  popups::maybe_show_whats_new(p.ui(), own);
  ASSERT_TRUE(p.shell.world.settle());
  EXPECT_EQ(p.layers(), 0u);
  EXPECT_EQ(p.shell.world.server.requests().size(), asked);
}

// A service that answers the builds list, or fails as a 404 does.
class Builds : public dori_system::Service {
 public:
  // An empty optional makes the service fail, which differs from an empty list: that would be a
  // good answer with no builds in it.
  explicit Builds(std::optional<std::vector<Json>> builds) : builds_(std::move(builds)) {}
  dori::Result<std::vector<Json>> tester_builds() const override {
    if (!builds_) return dori::Error("HTTP 404");
    return *builds_;
  }

 private:
  std::optional<std::vector<Json>> builds_;
};

TEST(TesterBuilds, OnlyANewerFirstBuildThatIsReadyOrUnpackedIsOffered) {
  PopupShell p;
  // Makes an update service on top of the fake one. The callers dereference the result within one
  // statement, and it lives until that statement ends.
  const auto us_with = [&](std::optional<std::vector<Json>> builds) {
    return dori_system::update_service::UpdateService::create(p.shell.app->env(), {},
                                                              std::make_shared<Builds>(std::move(builds)));
  };
  const auto list = [](const char* text) {
    const Json all = Json::parse(text);
    return std::vector<Json>(all.begin(), all.end());
  };
  // The first build only: older or equal ends it, a newer later one too.
  EXPECT_EQ(popups::fetch_newer_build(*us_with(list(R"([{"version":"1.6.3"},{"version":"9.0.0"}])")), "1.6.3"),
            std::nullopt);
  EXPECT_EQ(popups::fetch_newer_build(*us_with(list(R"([{"version":"1.6.2"}])")), "1.6.3"), std::nullopt);
  EXPECT_EQ(popups::fetch_newer_build(*us_with(std::nullopt), "1.6.3"), std::nullopt);
  // The version is a number and not a text, so the entry is skipped without an error.
  EXPECT_EQ(popups::fetch_newer_build(*us_with(list(R"([{"version":9}])")), "1.6.3"), std::nullopt);
  // A version that is no plain name is never a folder.
  dori_system::tester::lock_last_unpacked().version = "9.0.0/../../x";
  // The same string is set as the last unpacked version just above. Only the check of the name can
  // refuse this build, since it would otherwise count as downloaded.
  EXPECT_EQ(popups::fetch_newer_build(*us_with(list(R"([{"version":"9.0.0/../../x"}])")), "1.6.3"), std::nullopt);
  // Newer, with no package for this system: nothing.
  dori_system::tester::lock_last_unpacked().version = std::nullopt;
  EXPECT_EQ(popups::fetch_newer_build(
                *us_with(list(R"([{"version":"9.0.0","files":[{"name":"x-native-windows-x64.zip"}]}])")), "1.6.3"),
            std::nullopt);
  // Unpacked earlier in the run: offered without a download.
  dori_system::tester::lock_last_unpacked().version = "9.0.0";
  // The entry lists no files at all, so the offer can come only from the unpacked version matching
  // 9.0.0.
  const auto ready =
      popups::fetch_newer_build(*us_with(list(R"([{"version":"9.0.0","notes":{"title":"Stage"}}])")), "1.6.3");
  ASSERT_TRUE(ready);
  popups::show_restart(p.ui(), *ready);
  EXPECT_EQ(p.layer_texts(),
            (std::vector<std::string>{"NEW TESTER BUILD", "9.0.0  ·  Stage",
                                      "It's downloaded. Restart to start it - the launcher closes and opens again by "
                                      "itself.",
                                      "Later", "Restart now"}));
  // Covers the whole test: neither the failing service nor the build without a package may log a
  // failed update.
  EXPECT_EQ(p.log_text().find("Tester update failed"), std::string::npos);
}

TEST(TesterBuilds, TheRestartPopup) {
  PopupShell p;
  // Matches the version of the offered build, so the popup is drawn for one that is already
  // unpacked.
  dori_system::tester::lock_last_unpacked().version = "1.7.0";
  popups::show_restart(p.ui(), Json::parse(R"({"version":"1.7.0","notes":{"title":"The skin stage"}})"));
  p.ui().layout();
  p.ui().set_fixed_clock(0);
  EXPECT_TRUE(dori_ui::testing::matches_golden(
      dori_ui::testing::paint_surface(p.ui(), p.shell.handles.window)->snapshot(), "tester_restart_popup_x1"));
  // Lets the interface's clock run normally again once the picture is taken.
  p.ui().set_fixed_clock(std::nullopt);
}

}  // namespace
}  // namespace dori_launcher::testing
