// A friend's code saved before sign-in, redeemed against a loopback service:
// which answers delete the file, which keep it, and the toast.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dori/launcher/app/friend_code.hpp"
#include "dori/net/core/context.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::app {
namespace {

using dori::testsupport::Reply;
using testing::BuiltShell;

// A shell whose service is the fixture server, with a session token.
struct CodeWorld {
  // Built before the constructor's body runs, which needs its data folder, its server and its app.
  BuiltShell shell{true};
  std::filesystem::path file() const { return shell.data_dir() / "config" / "pending-referral.txt"; }
  dori::testsupport::FixtureServer& server() { return shell.world.server; }

  CodeWorld() {
    // The fixture server's address is in place before this constructor first uses the app's
    // network, so the requests go to loopback.
    dori::testsupport::write_file(shell.data_dir() / "config" / "network.json",
                                  R"({"serverUrl": ")" + server().base_url() + R"("})");
    shell.app->net()->core->token->set("session");
  }
  // Runs on the test's own thread and returns the message meant for the player, or nothing when
  // there is none to show.
  std::optional<std::string> redeem() { return redeem_pending_code(*shell.app->net(), shell.data_dir(), {0, {}}); }
};

TEST(FriendCode, AnswersDecideTheFileAndTheMessage) {
  // A final answer (200 or 404) deletes the file; 503 and 401 keep it for another try. A blank
  // file is deleted without asking the service. The 401 reply carries no error text, so that
  // message is the launcher's own.
  const struct {
    const char* name;
    const char* saved;
    int status;  // 0: the service is not asked
    const char* reply;
    bool kept;
    std::optional<std::string> message;
  } cases[] = {
      {"redeemed", " ABC\n", 200, R"({"ok": true})", false, std::nullopt},
      {"no such player", " ABC\n", 404, R"({"error": "No player has that code"})", false,
       "No player has that code"},
      {"server error", "ABC", 503, R"({"error": "Try again later"})", true, "Try again later"},
      {"unauthorised", "ABC", 401, "{}", true, "Sign in to use Dori Coins"},
      {"blank", " \r\n\t ", 0, "", false, std::nullopt},
  };
  for (const auto& c : cases) {
    CodeWorld w;
    dori::testsupport::write_file(w.file(), c.saved);
    // With status 0 no route is added, and the count below checks that no request came.
    if (c.status) w.server().route("POST", "/v1/referral/redeem", Reply::json(c.reply, c.status));
    EXPECT_EQ(w.redeem(), c.message) << c.name;
    EXPECT_EQ(std::filesystem::exists(w.file()), c.kept) << c.name;
    const auto requests = w.server().requests();
    ASSERT_EQ(w.server().count("POST", "/v1/referral/redeem"), c.status ? 1u : 0u) << c.name;
    if (!c.status) continue;
    for (const auto& r : requests) {
      // The log may hold the shell's other requests, so only the redeeming one is looked at. The
      // count above has already made sure there is exactly one.
      if (r.path != "/v1/referral/redeem") continue;
      // The saved " ABC\n" must arrive as "ABC": the space and the line end are trimmed before
      // sending.
      EXPECT_EQ(dori_core::Json::parse(r.body), (dori_core::Json{{"code", "ABC"}})) << c.name;
      EXPECT_EQ(r.header("Authorization"), "Bearer session") << c.name;
    }
  }
}

TEST(FriendCode, WithoutASessionTheCodeWaits) {
  CodeWorld w;
  // Takes back the token the constructor set. The code is then not sent, the file stays and there
  // is no message.
  w.shell.app->net()->core->token->set(std::nullopt);
  dori::testsupport::write_file(w.file(), "ABC");
  EXPECT_EQ(w.redeem(), std::nullopt);
  EXPECT_TRUE(std::filesystem::exists(w.file()));
  EXPECT_EQ(w.server().count("POST", "/v1/referral/redeem"), 0u);
  EXPECT_EQ(w.redeem(), std::nullopt) << "nothing saved: nothing to do";
}

TEST(FriendCode, ARefusalShowsItsToast) {
  CodeWorld w;
  dori::testsupport::write_file(w.file(), " ABC\n");
  // The route must be there before the task starts, as the task may ask at once.
  w.server().route("POST", "/v1/referral/redeem", Reply::json(R"({"error": "No player has that code"})", 404));
  start_friend_code_task(w.shell.app, w.shell.ui());
  // The answer comes back while the interface runs, so the texts are searched again as the pulses
  // go by. The toast puts "Friend's code: " before the service's own message.
  EXPECT_TRUE(w.shell.world.pulse_until([&] {
    for (const std::string& t : w.shell.texts()) {
      if (t == "Friend's code: No player has that code") return true;
    }
    return false;
  }));
  // Checked without another wait: the file is already gone when the toast shows.
  EXPECT_FALSE(std::filesystem::exists(w.file()));
}

}  // namespace
}  // namespace dori_launcher::app
