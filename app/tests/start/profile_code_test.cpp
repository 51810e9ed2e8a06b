// Profile codes in the started shell with the launcher's service and the
// catalogue on a loopback server: a code made for a profile with files the
// catalogue doesn't know, a looked-up code previewed (described and
// pictured; DORI_UPDATE_GOLDEN=1 writes the picture anew) and added as a new
// profile with its progress, and the failures shown inline.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dori/core/download/detail.hpp"
#include "dori/core/download/download.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/json.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/launcher/screens/profile/profile_code.hpp"
#include "dori/testsupport/player_text.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/ui/event/keyboard.hpp"
#include "paint/paint_fixture.hpp"
#include "start/held_replies.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::screens::profile_code {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::Reply;
using dori_core::Json;
using dori_ui::node::NodeId;

// A service session with a fixed token, for one test.
class SignedInBackend final : public dori_core::network::NoBackend {
 public:
  // The token is fixed so that a test can compare the whole Authorization header, "Bearer tok-9".
  std::optional<std::string> session_token() const override { return "tok-9"; }
};

// Tests here may install a backend of their own, which is shared by the whole process. The fixture
// remembers the one in place after the shell was built and puts it back when the test ends.
class ProfileCodes : public ::testing::Test {
 protected:
  ProfileCodes() {
    // Files remembered as verified would outlast a test, so they are forgotten both before and
    // after. Neither an earlier test nor this one can then spare a later one its check of a file.
    dori_core::download::detail::forget_verified_files_for_tests();
    before_ = dori_core::network::backend();
  }
  ~ProfileCodes() override {
    // Runs in the destructor body, before the members are destroyed, so the earlier backend is
    // back while the shell still exists.
    dori_core::network::install(before_);
    dori_core::download::detail::forget_verified_files_for_tests();
  }

  dori_ui::ui::Ui& ui() { return w_.ui(); }
  dori::testsupport::FixtureServer& server() { return w_.world.server; }
  // The newest popup's content once one shows.
  NodeId dialog() {
    // This has to be an EXPECT, because ASSERT needs a function returning void. If no popup comes,
    // the failure is recorded and an empty NodeId is returned below.
    EXPECT_TRUE(w_.world.pulse_until([&] { return !ui().popups().empty(); }));
    w_.world.pulses(2);
    return ui().popups().empty() ? NodeId{} : ui().popups().back().content;
  }
  NodeId in(NodeId root, const std::string& text) {
    const auto hit = w_.find_text(root, text);
    EXPECT_TRUE(hit) << text;
    // A missing text is recorded as a failure and yields an empty NodeId, so the test goes on with
    // a node that isn't there.
    return hit.value_or(NodeId{});
  }
  bool comes(const std::string& text) {
    // Looks through the texts of the whole shell, toasts included, on each pulse. One text has to
    // equal the wanted one entirely; a part of it isn't enough. When the wait runs out the result
    // is false, so callers must check it.
    return w_.world.pulse_until([&] {
      const auto all = w_.texts();
      return std::find(all.begin(), all.end(), text) != all.end();
    });
  }
  // Opens the join dialog and looks the typed code up.
  NodeId look_up(const std::string& typed, Added added = nullptr) {
    show_join(ui(), std::move(added));
    const NodeId box = dialog();
    const NodeId button = in(box, "Look up");
    // The code field is found by its place, as the first child of the button's parent. Putting
    // anything before it in that row would break this helper.
    const NodeId field = ui().children(*ui().node(button)->parent).front();
    ui().set_input_text(field, typed);
    ui().fire_action(button);
    // The button being enabled again marks the end of the lookup, whether it succeeded or failed.
    // This counts on fire_action having disabled it already; otherwise the wait would end at once.
    EXPECT_TRUE(w_.world.pulse_until([&] { return ui().live(button) && !ui().node(button)->disabled; }));
    EXPECT_TRUE(w_.settle_motion());
    return box;
  }

  testing::BuiltShell w_{true};
  // Declared after the shell because its value is read from the shell's server. Members are built
  // in order of declaration and destroyed in reverse, so the variable is also restored before that
  // server goes.
  dori::testsupport::ScopedEnv service_{"DORI_SERVER_URL", w_.world.server.base_url()};
  std::shared_ptr<dori_core::network::Backend> before_;
};

TEST_F(ProfileCodes, MakingACodeNotesTheFilesLeftOut) {
  // Four jars go in, but the note and the sent "skipped" field both say 3, so one of them isn't
  // counted among the files left out.
  w_.add_profile(testing::survival_profile(), {"one.jar", "two.jar", "three.jar", "dado-divovu-1.0.jar"});
  server().route("POST", "/v1/profiles/share", Reply::json(R"({"code":"7XK2Q9"})"));
  dori_core::network::install(std::make_shared<SignedInBackend>());
  show_share(ui(), testing::survival_profile());
  const NodeId box = dialog();
  ui().fire_action(in(box, "Make code"));
  EXPECT_TRUE(comes("3 files aren't on Modrinth, so they're not in the code. The code works for 180 days."));
  EXPECT_TRUE(w_.find_text(box, "7XK2Q9"));
  const auto sent = server().requests();
  // The share request must be the only one in the server's log, which also makes sent[0] certain
  // to be it.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer tok-9");
  EXPECT_EQ(Json::parse(sent[0].body)["skipped"], 3);
}

// Share chosen again while the profile's code is being made, the first
// dialog closed or still under the new one: Make code is held in the new
// dialog, the service makes one code and the new dialog shows it.
TEST_F(ProfileCodes, ACodeOnItsWayIsMadeOnceWhicheverDialogAsks) {
  dori_core::network::install(std::make_shared<SignedInBackend>());
  for (const bool close_first : {true, false}) {
    SCOPED_TRACE(close_first ? "first dialog closed" : "first dialog open");
    // Shared with the route's handler, which stays registered on the server after this pass and so
    // needs its own hold on the object.
    const auto held = std::make_shared<testing::HeldReplies>();
    held->body = R"({"code":"7XK2Q9"})";
    // A shared_ptr runs its deleter even for a null pointer, so this releases the held reply on
    // leaving the pass. Without it, a failed ASSERT below would leave the service's answer
    // waiting.
    const std::shared_ptr<void> let_go(nullptr, [&](void*) { held->release(); });
    server().route("POST", "/v1/profiles/share", [held](const dori::testsupport::RecordedRequest&) { return held->answer(); });
    // The log carries over between passes. Cleared here, the count of share requests near the end
    // covers this pass alone.
    server().clear_log();
    show_share(ui(), testing::survival_profile());
    const NodeId first = dialog();
    ui().fire_action(in(first, "Make code"));
    // The request must have reached the service before the first dialog is closed or covered; only
    // then is a code really on its way.
    ASSERT_TRUE(w_.world.pulse_until([&] { return held->count() >= 1; })) << "the first request";
    if (close_first) ui().destroy(first);
    show_share(ui(), testing::survival_profile());
    const NodeId again = dialog();
    ASSERT_NE(again, first);
    // Found by its style class, because its text is already "Making..." and a search for "Make
    // code" would miss it.
    const NodeId make = ui().lookup_all(again, ".primary-button").at(0);
    EXPECT_EQ(ui().text(make), "Making...");
    EXPECT_TRUE(ui().node(make)->disabled);
    // Pressing the disabled button must do nothing. The pulses that follow give a wrongly sent
    // second request time to arrive before the count is read.
    ui().fire_action(make);
    w_.world.pulses(3);
    EXPECT_EQ(held->count(), 1) << "one request on its way";
    held->release();
    ASSERT_TRUE(w_.world.pulse_until([&] { return w_.find_text(again, "7XK2Q9").has_value(); }));
    const auto sent = server().requests();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const auto& r) { return r.path == "/v1/profiles/share"; }), 1);
    // Popups left open would still be there in the next pass, so the new dialog goes here and the
    // first one too if it wasn't closed earlier.
    ui().destroy(again);
    if (!close_first) ui().destroy(first);
  }
}

TEST_F(ProfileCodes, TheCodePopsInOnlyWhenMotionIsNotReduced) {
  // The scripted shell reduces motion unless dori.motion says "true".
  for (const auto& [motion, pops] : {std::pair{"", false}, std::pair{"true", true}}) {
    SCOPED_TRACE(motion);
    // Set before the dialog is opened and restored at the end of each pass, so the two settings
    // don't mix.
    dori::testsupport::ScopedEnv property{"DORI_MOTION", motion};
    server().route("POST", "/v1/profiles/share", Reply::json(R"({"code":"7XK2Q9"})"));
    dori_core::network::install(std::make_shared<SignedInBackend>());
    show_share(ui(), testing::survival_profile());
    const NodeId box = dialog();
    ui().fire_action(in(box, "Make code"));
    // The scale is read as soon as the code appears. Waiting for motion to settle, as other tests
    // do, would let the growth finish and hide the difference.
    ASSERT_TRUE(w_.world.pulse_until([&] { return w_.find_text(box, "7XK2Q9").has_value(); }));
    const NodeId code = *w_.find_text(box, "7XK2Q9");
    if (pops) {
      EXPECT_LT(ui().node(code)->scale_x, 1.0) << "starts small and grows";
    } else {
      EXPECT_DOUBLE_EQ(ui().node(code)->scale_x, 1.0);
      EXPECT_DOUBLE_EQ(ui().node(code)->scale_y, 1.0);
    }
  }
}

TEST_F(ProfileCodes, ALookedUpCodeIsPreviewed) {
  // The empty resource pack list must leave no trace in the preview line, whereas the two shaders
  // are counted and the options text shows as "with settings".
  Json record = {{"name", "Ann's Pack"}, {"minecraft", "1.21.1"}, {"mods", Json::array()},
                 {"resourcepacks", Json::array()}, {"shaders", {{{"version", "s1"}}, {{"version", "s2"}}}},
                 {"skipped", 0}, {"options", "fov:0.5\n"}, {"by", "Ann"}};
  for (int i = 0; i < 12; ++i) record["mods"].push_back({{"version", "m" + std::to_string(i)}});
  server().route("GET", "/v1/profiles/shared/7XK2Q9", Reply::json(record.dump()));
  // The route exists for 7XK2Q9 only, so the leading word, the space and the hyphen all have to be
  // dropped before the request is made.
  const NodeId box = look_up("DORI 7XK-2Q9");
  EXPECT_TRUE(w_.find_text(box, "Ann's Pack"));
  EXPECT_TRUE(w_.find_text(box, "Minecraft 1.21.1  \u00b7  12 mods, 2 shaders  \u00b7  with settings  \u00b7  by Ann"));
  EXPECT_TRUE(w_.find_text(box, "Add profile"));
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(ui(), w_.handles.window)->snapshot(),
                                               "join_dialog_preview_x1"));
  // The mod count is shown even at zero, while packs, shaders, settings and the sender are left
  // out when absent. A record without fields doesn't throw.
  EXPECT_EQ(preview_line(Json::object()), "Minecraft   \u00b7  0 mods");
  // A "by" that is a number keeps its part of the line but gives no name, and the word "packs"
  // stays plural for a single one.
  EXPECT_EQ(preview_line(Json::parse(R"({"minecraft":"1.8.9","resourcepacks":[1],"by":7})")),
            "Minecraft 1.8.9  \u00b7  0 mods, 1 packs  \u00b7  by ");
}

TEST_F(ProfileCodes, AddingBuildsTheProfileAndEndsInTheToast) {
  const std::string jar = "jar of sodium";
  server().route("GET", "/files/sodium.jar", Reply::text(jar));
  // Size and hash are worked out from the very bytes the file route serves, so the download passes
  // its checks.
  server().route("GET", "/v2/version/v1",
                 Reply::json(Json{{"id", "v1"},
                                  {"project_id", "sodium"},
                                  {"files",
                                   {{{"url", server().url("/files/sodium.jar")},
                                     {"filename", "sodium.jar"},
                                     {"primary", true},
                                     {"size", jar.size()},
                                     {"hashes", {{"sha1", dori_core::download::sha1_hex(jar)}}}}}}}
                                 .dump()));
  // The second mod names version "nope", which has no route here. The profile is still expected to
  // be added, with the Sodium jar in place.
  server().route("GET", "/v1/profiles/shared/ADD001",
                 Reply::json(R"({"name":"Ann's","minecraft":"1.21.4","mods":[{"title":"Sodium","version":"v1"},
                                 {"title":"Gone","version":"nope"}]})"));
  // The preview's button, or Enter in its name field after a name was typed.
  const struct {
    const char* name;
    // Gets both the add button and the name field; each way of adding uses what it needs.
    std::function<void(NodeId add, NodeId field)> press;
    const char* toast;
  } presses[] = {
      {"Add profile", [&](NodeId add, NodeId) { ui().fire_action(add); }, "\"Ann's\" added"},
      {"Enter in the name field",
       [&](NodeId, NodeId field) {
         // The name typed here replaces the shared one, which is why this case's toast says Ann's
         // World.
         ui().set_input_text(field, "Ann's World");
         ui().focus(field);
         for (const bool down : {true, false}) {
           dori_ui::event::handle_key_event(ui(), w_.handles.window, dori_ui::event::key::kEnter, down, {});
         }
       },
       "\"Ann's World\" added"},
      // The preview takes the focus from the code: Enter adds, it does not
      // look the code up again.
      {"Enter once the preview shows",
       [&](NodeId, NodeId) {
         // No focus is set first, on purpose: the key goes to whatever the preview itself left
         // focused.
         for (const bool down : {true, false}) {
           dori_ui::event::handle_key_event(ui(), w_.handles.window, dori_ui::event::key::kEnter, down, {});
         }
       },
       "\"Ann's\" added"},
  };
  for (const auto& p : presses) {
    SCOPED_TRACE(p.name);
    // Filled by the callback passed to look_up, which refers to this local. The callback must
    // therefore have run before the pass ends, and the wait for the toast sees to that.
    std::vector<std::string> added;
    // Typed in lower case, yet the route that answers is ADD001, so the code is put in capitals
    // before it is sent.
    const NodeId box = look_up("add001", std::make_shared<const std::function<void(dori_ui::ui::Ui&,
                                                                                   const dori_core::instance::Instance&)>>(
                                             [&](dori_ui::ui::Ui&, const dori_core::instance::Instance& profile) {
                                               added.push_back(profile.id.value_or(""));
                                             }));
    const NodeId add = in(box, "Add profile");
    // Counted after the lookup and before the press, so any increase found later can only come
    // from the press.
    const std::size_t looked_up = server().count("GET", "/v1/profiles/shared/ADD001");
    p.press(add, ui().children(*ui().node(add)->parent).front());
    // Checked before the node is read on the next line, since a button that was removed would have
    // no node to look at.
    ASSERT_TRUE(ui().live(add)) << "the preview stays";
    EXPECT_TRUE(ui().node(add)->disabled);
    EXPECT_TRUE(comes(p.toast));
    EXPECT_EQ(server().count("GET", "/v1/profiles/shared/ADD001"), looked_up) << "not looked up again";
    // One press has to call back exactly once. The id it reports then leads to the new profile's
    // own mods folder.
    ASSERT_EQ(added.size(), 1u);
    const fs::path mods = dori_core::instance::mods_dir(w_.data_dir(), added[0]);
    EXPECT_EQ(dori::testsupport::read_file(mods / "sodium.jar"), jar);
    // Closing is animated, so the motion has to finish before the list of popups can be expected
    // to be empty.
    ASSERT_TRUE(w_.settle_motion());
    EXPECT_TRUE(ui().popups().empty()) << "the dialog closed";
  }
}

TEST_F(ProfileCodes, FailuresShowInTheDialog) {
  {
    // Takes away the address set by the fixture for this block only. It returns at the closing
    // brace, so the blocks below reach the loopback server again.
    dori::testsupport::ScopedEnv no_service("DORI_SERVER_URL", std::nullopt);
    dori::testsupport::write_file(w_.data_dir() / "config" / "network.json", R"({"serverUrl":""})");
    // Stays installed for the blocks that follow, so their failures don't come from a missing
    // session.
    dori_core::network::install(std::make_shared<SignedInBackend>());
    show_share(ui(), testing::survival_profile());
    const NodeId box = dialog();
    const NodeId make = in(box, "Make code");
    ui().fire_action(make);
    EXPECT_TRUE(comes("Couldn't make a code: Not connected to the Dori server yet - try again in a moment"));
    EXPECT_FALSE(ui().node(make)->disabled) << "Make code stays usable";
    EXPECT_EQ(ui().text(make), "Make code");
    ui().destroy(box);
    // Unlike the variable, the file isn't undone by leaving the block, so it is removed by hand
    // before the next case.
    std::filesystem::remove(w_.data_dir() / "config" / "network.json");
  }
  {
    // A successful reply without a "code" field must count as a failure and not show an empty
    // code.
    server().route("POST", "/v1/profiles/share", Reply::json(R"({"id":1})"));
    show_share(ui(), testing::survival_profile());
    const NodeId box = dialog();
    ui().fire_action(in(box, "Make code"));
    EXPECT_TRUE(comes("Couldn't make a code: The Dori server sent no code"));
    ui().destroy(box);
  }
  {
    // A profile without an id says so in a sentence.
    dori_core::instance::Instance no_id = testing::survival_profile();
    no_id.id.reset();
    show_share(ui(), no_id);
    const NodeId box = dialog();
    ui().fire_action(in(box, "Make code"));
    EXPECT_TRUE(comes("Couldn't make a code: This profile has no id"));
    ui().destroy(box);
  }
  server().route("GET", "/v1/profiles/shared/BIG001",
                 Reply::json(Json{{"minecraft", "1.21.1"}, {"options", std::string(300 * 1024, 'o')}}.dump()));
  const NodeId box = look_up("BIG001");
  EXPECT_TRUE(w_.find_text(box, "That shared profile is too large"));
  EXPECT_FALSE(w_.find_text(box, "Add profile"));
  ui().destroy(box);

  // A mistyped code, or a reply with the service's code word, reads as a
  // sentence.
  const struct {
    // The first two cases differ only in the body of the 404, and both give the same sentence, so
    // it doesn't depend on the service sending an error word.
    const char* code;
    Reply reply;
    const char* shown;
  } failed[] = {
      {"MISS01", Reply::json(R"({"error":"not_found"})", 404), "No shared profile has that code"},
      {"MISS02", Reply::text("", 404), "No shared profile has that code"},
      {"DOWN01", Reply::json(R"({"error":"internal_error"})", 503), "The Dori server is unavailable right now"},
  };
  for (const auto& c : failed) {
    SCOPED_TRACE(c.code);
    server().route("GET", std::string("/v1/profiles/shared/") + c.code, c.reply);
    const NodeId shown = look_up(c.code);
    EXPECT_TRUE(w_.find_text(shown, c.shown));
    // Goes over all the dialog's texts, so an error word such as not_found can't slip in beside
    // the right sentence.
    for (const std::string& t : w_.texts_under(shown)) EXPECT_FALSE(dori::testsupport::internal_word(t)) << t;
    ui().destroy(shown);
  }

  // A record with no Minecraft version still gets a preview with an Add button; the lack is
  // reported only when the profile is added.
  server().route("GET", "/v1/profiles/shared/NOMC01", Reply::json(R"({"name":"Odd"})"));
  const NodeId odd = look_up("NOMC01");
  const NodeId add = in(odd, "Add profile");
  ui().fire_action(add);
  EXPECT_TRUE(comes("Couldn't add it: The shared profile names no Minecraft version"));
  EXPECT_FALSE(ui().node(add)->disabled) << "Add can be pressed again";
  const auto fields = ui().lookup_all(odd, "TextField");
  // The loop below would pass without checking anything if no field were found, so at least one is
  // required first. The progress bars get the same guard.
  ASSERT_FALSE(fields.empty());
  for (const NodeId field : fields) EXPECT_FALSE(ui().node(field)->disabled) << "the name can be changed again";
  const auto bars = ui().lookup_all(odd, "ProgressBar");
  ASSERT_FALSE(bars.empty());
  // A failed attempt must also put the progress bar away, leaving the preview ready for another
  // try.
  for (const NodeId bar : bars) EXPECT_FALSE(ui().node(bar)->visible);
}

}  // namespace
}  // namespace dori_launcher::screens::profile_code
