// The friend's code saved while signed out, against the loopback service.

#include <gtest/gtest.h>

#include <algorithm>

#include "dori/launcher/app/referral.hpp"
#include "dori/net/core/context.hpp"
#include "start/shell_fixture.hpp"

namespace dori_launcher::testing {
namespace {

using dori::testsupport::Reply;

// Writes a friend's code to the pending file and checks what redeeming does with it: the request
// sent, the message returned and whether the file stays. The first test calls redeem_pending_code
// directly over a table of replies, the second goes through on_signed_in and waits for the toast.
// Both set a session token first and answer the same route.
constexpr const char* kRedeem = "/v1/referral/redeem";

TEST(FriendsCode, RedeemedOnceTheSessionIsThereAndKeptWhenTheServiceCouldNotAnswer) {
  struct Case {
    const char* name;
    const char* saved;
    Reply reply;
    std::size_t requests;
    std::optional<std::string> message;
    bool kept;
  };
  // A 404 is a final answer and drops the code, while 503 and 401 keep it for a later try. The 401
  // message is a fixed text, not the "Who?" of the reply body.
  const Case cases[] = {
      {"blank before, line break after", " ABC\n", Reply::json("{}"), 1, std::nullopt, false},
      {"blanks and line breaks only", " \n \n", Reply::json("{}"), 0, std::nullopt, false},
      {"refused", "ABC", Reply::json(R"({"error":"No player has that code"})", 404), 1, "No player has that code",
       false},
      {"service down", "ABC", Reply::json(R"({"error":"Try later"})", 503), 1, "Try later", true},
      {"unauthorised", "ABC", Reply::json(R"({"error":"Who?"})", 401), 1, "Sign in to use Dori Coins", true},
  };
  BuiltShell shell;
  const auto& net = *shell.app->net();
  net.core->token->set("session-1");
  const std::filesystem::path file = app::pending_code_path(shell.data_dir());
  for (const Case& c : cases) {
    // One shell serves all cases, so the log is emptied for count() and front() to see this case's
    // request alone.
    shell.world.server.clear_log();
    shell.world.server.route("POST", kRedeem, c.reply);
    dori::testsupport::write_file(file, c.saved);
    EXPECT_EQ(app::redeem_pending_code(net, shell.data_dir()), c.message) << c.name;
    EXPECT_EQ(shell.world.server.count("POST", kRedeem), c.requests) << c.name;
    EXPECT_EQ(std::filesystem::exists(file), c.kept) << c.name;
    // front() needs a logged request, which the blank case has not. The first case also shows the
    // trimming: " ABC\n" goes out as "ABC".
    if (c.requests == 1) {
      EXPECT_EQ(dori_core::Json::parse(shell.world.server.requests().front().body), (dori_core::Json{{"code", "ABC"}}))
          << c.name;
    }
  }
  // The last case kept its file, so it is removed to reach the state with nothing saved.
  std::filesystem::remove(file);
  EXPECT_EQ(app::redeem_pending_code(net, shell.data_dir()), std::nullopt) << "nothing saved";
}

TEST(FriendsCode, ARefusalAfterSignInShowsItsToast) {
  BuiltShell shell;
  shell.app->net()->core->token->set("session-1");
  shell.world.server.route("POST", kRedeem, Reply::json(R"({"error":"No player has that code"})", 404));
  dori::testsupport::write_file(app::pending_code_path(shell.data_dir()), "ABC");
  dori_net::auth::session::MinecraftSession s;
  s.uuid = "0123456789abcdef0123456789abcdef";
  s.username = "Steve";
  // 86,400,000 ms is 24 hours, so the session has not expired during the test.
  s.access_token_expires_at_epoch_millis = dori::clock::now_millis() + 86'400'000;
  shell.app->on_signed_in(shell.ui(), s);
  const std::string toast = "Friend's code: No player has that code";
  // The toast comes on a later pulse. Waiting for it first means the refusal has been handled
  // before the file is looked for.
  ASSERT_TRUE(shell.world.pulse_until([&] {
    const auto texts = shell.texts();
    return std::find(texts.begin(), texts.end(), toast) != texts.end();
  }));
  EXPECT_FALSE(std::filesystem::exists(app::pending_code_path(shell.data_dir())));
}

}  // namespace
}  // namespace dori_launcher::testing
