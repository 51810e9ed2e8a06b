// The device-code sign-in form in its own window and the flow that drives
// it, against the loopback Microsoft, Xbox and Minecraft; the polls wait on
// the fake clock.

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>

#include "dori/testsupport/fake_clock.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/sign_in_world.hpp"

namespace dori_launcher::testing {
namespace {

namespace sign_in = screens::account::sign_in;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;

// Checks the device-code form while the token polls stay open for as long as a test needs.
// DeviceWorld answers the device-code request with a fixed grant and lets the token handler block
// on a shared future, so the form can be examined before its outcome is decided. A test calls
// begin, waits for the code, presses buttons, and then ends the flow with answer or with Cancel.
// The one answer goes to the poll being held and to any that follow.
std::string grant(const std::string& verification_uri) {
  // The address is put into the JSON as it is, so it must contain no quote or backslash. The two
  // numbers are seconds: the code lasts fifteen minutes and polls are five seconds apart, on the
  // fake clock.
  return R"({"device_code":"dev-secret","user_code":"ABCD-EFGH","verification_uri":")" + verification_uri +
         R"(","expires_in":900,"interval":5})";
}
// Builds any OAuth error answer with status 400, not just a pending one: the tests also use it for
// authorization_declined and expired_token, which end the flow.
signin::Reply pending(const char* code) { return signin::Reply::json(std::string(R"({"error":")") + code + R"("})", 400); }

// A token endpoint that holds every poll until the test answers it.
struct HeldPolls {
  // A promise takes one value; setting it again throws std::future_error.
  std::promise<signin::Reply> answer;
  // Shared, because more than one poll may wait for the same answer and a plain future can be read
  // only once. It must stay below the promise, as members are initialised in the order of their
  // declaration.
  std::shared_future<signin::Reply> answered = answer.get_future().share();
  // Atomic since the server's handler counts while the test reads.
  std::atomic<int> polls{0};
};

struct DeviceWorld : SignInWorld {
  dori::testsupport::FakeClock clock;
  // Held by shared pointer because the handler keeps a share: the members here are destroyed
  // before the base class with its server, and the handler may still need the promise then.
  std::shared_ptr<HeldPolls> held = std::make_shared<HeldPolls>();

  explicit DeviceWorld(std::string verification_uri = "") {
    secrets.emplace_back("dev-secret");
    // The default can't be a default argument, since the server's address is known only after the
    // base class is built.
    if (verification_uri.empty()) verification_uri = server().url("/link");
    server().route("POST", signin::kDeviceCodePath, signin::Reply::json(grant(verification_uri)));
    // Copies the pointer into the handler instead of capturing this, so a late poll does not
    // depend on the DeviceWorld.
    server().route("POST", signin::kTokenPath, [held = held](const RecordedRequest&) {
      // Counted before it blocks, so polls > 0 means that a poll has arrived, not that it has been
      // answered.
      ++held->polls;
      return held->answered.get();
    });
  }
  // This body runs before the members and the base class go, so a blocked handler is let go before
  // the server is taken down. If the test has already answered, set_value throws and the exception
  // is swallowed.
  ~DeviceWorld() {
    // No poll stays held when the test ends early.
    try {
      // An expired code ends the flow; a pending answer would only lead to the next poll.
      held->answer.set_value(pending("expired_token"));
    } catch (const std::future_error&) {
    }
  }
  // May be called once for each world, a second call throws.
  void answer(signin::Reply reply) { held->answer.set_value(std::move(reply)); }

  // Opens the form with its flow: the window it is in.
  std::size_t begin() {
    sign_in::begin_device_code(app(), ui());
    const std::vector<std::size_t> windows = sign_in_windows();
    EXPECT_EQ(windows.size(), 1u);
    // The check above does not stop the test, so back() is kept away from an empty list.
    return windows.empty() ? 0 : windows.back();
  }
  bool code_shown(std::size_t window) {
    return world().pulse_until([&] { return text_of(window, "signin-code") == "ABCD-EFGH"; });
  }
  // One entry for each step in the order shown, with the states it has. An empty entry is a step
  // not reached yet, as in {{"done"}, {"active"}, {}}.
  std::vector<std::vector<std::string>> chips(std::size_t window) {
    std::vector<std::vector<std::string>> out;
    for (const NodeId chip : ui().lookup_all(ui().windows()[window].root, ".signin-step")) {
      std::vector<std::string> states;
      for (const char* cls : {"signin-step-active", "signin-step-done"}) {
        // Skips the 12 characters of "signin-step-", which leaves "active" or "done".
        if (ui().has_class(chip, cls)) states.emplace_back(cls + 12);
      }
      out.push_back(states);
    }
    return out;
  }
  std::string clipboard() { return dori_ui::clipboard::get_text(ui().clipboard()).value_or(""); }
  NodeId button(std::size_t window, const std::string& label) {
    // A label that isn't found gives a default NodeId and records no failure, so a caller that
    // needs the button checks it with live.
    return find_text(ui(), ui().windows()[window].root, label).value_or(NodeId{});
  }
  bool disabled(NodeId node) { return ui().node(node) && ui().node(node)->disabled; }
  std::string link_field(std::size_t window) { return ui().text(*first(window, "text-field")); }
};

using Chips = std::vector<std::vector<std::string>>;

TEST(SignInDeviceCode, TheCodeShowsAndTheApprovalSignsIn) {
  // Differs from the server's own /link on purpose: only then can the field show whether it holds
  // the address handed out or the page used before.
  DeviceWorld w("https://www.microsoft.com/link");
  const std::size_t window = w.begin();
  EXPECT_EQ(w.text_of(window, "signin-status"), "Requesting a sign-in code...");
  // Eight dots stand in for the eight letters of the code until it arrives.
  EXPECT_EQ(w.text_of(window, "signin-code"), "\u00b7 \u00b7 \u00b7 \u00b7 \u00b7 \u00b7 \u00b7 \u00b7");
  EXPECT_TRUE(w.disabled(w.button(window, "Copy")));
  EXPECT_TRUE(w.disabled(w.button(window, "Open login page")));
  EXPECT_EQ(w.link_field(window), w.server().url("/link")) << "Microsoft's device page until a code comes";
  EXPECT_EQ(w.link_field(window), sign_in::device_page());
  EXPECT_EQ(w.chips(window), (Chips{{"active"}, {}, {}}));

  ASSERT_TRUE(w.code_shown(window));
  EXPECT_EQ(w.chips(window), (Chips{{"done"}, {"active"}, {}}));
  EXPECT_EQ(w.text_of(window, "signin-copied"), "Copied to your clipboard");
  EXPECT_EQ(w.clipboard(), "ABCD-EFGH");
  EXPECT_EQ(w.text_of(window, "signin-status"), "Next: open the login page, paste the code, then sign in.");
  EXPECT_FALSE(w.disabled(w.button(window, "Copy")));
  EXPECT_FALSE(w.disabled(w.button(window, "Open login page")));
  EXPECT_EQ(w.link_field(window), "https://www.microsoft.com/link") << "the link Microsoft handed out";
  w.world().pulses(20);  // the code's pulse is over
  w.ui().set_fixed_clock(0);  // the spinner stands still, in the description too
  // It stands where the frames pulsed so far turned it, and how many the
  // code took to come varies: stand it at its start.
  const auto arcs = w.ui().lookup_all(w.ui().windows()[window].root, "Arc");
  ASSERT_EQ(arcs.size(), 1u) << "the spinner's arc";
  w.ui().set_transform_field(arcs.front(), &dori_ui::node::Node::rotate, 0);
  w.fit_window(window);
  expect_description(w.ui().window_info(window), "signin_device_code");
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(w.ui(), window)->snapshot(),
                                               "signin_device_code_x1"));
  // Lets the clock run again, as the rest of the flow is followed over further frames.
  w.ui().set_fixed_clock(std::nullopt);

  // Releases the held poll; the steps after it are answered by the server's usual routes.
  w.answer(signin::Reply::json(R"({"access_token":"ms-token","refresh_token":"ms-refresh"})"));
  ASSERT_TRUE(w.world().pulse_until([&] { return !w.ui().windows()[window].open; }));
  ASSERT_TRUE(w.app()->account());
  EXPECT_EQ(w.app()->account()->username, "Steve");
  ASSERT_TRUE(StartWorld::wait_for([&] { return !w.stored_accounts().empty(); }));
  EXPECT_EQ(w.stored_accounts(), std::vector<std::string>{"0123abcd"});
}

TEST(SignInDeviceCode, ADeclinedSignInSaysSoAndTheFormGoes) {
  DeviceWorld w;
  const std::size_t window = w.begin();
  ASSERT_TRUE(w.code_shown(window));
  w.answer(pending("authorization_declined"));
  ASSERT_TRUE(w.world().pulse_until([&] { return !w.ui().windows()[window].open; }));
  const std::vector<std::string> texts = w.shell.texts();
  // Both must be texts of their own, the title and the sentence, as find compares whole strings.
  for (const char* text : {"Sign-in failed", "Sign-in was declined."}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
  }
  EXPECT_FALSE(w.app()->account());
}

// Cancel while a poll is under way: the approval that still comes back is
// dropped, and nothing is shown.
TEST(SignInDeviceCode, CancelDropsALateResult) {
  DeviceWorld w;
  const std::vector<std::string> before = w.shell.texts();
  const std::size_t window = w.begin();
  ASSERT_TRUE(w.code_shown(window));
  // Makes sure that a poll is really blocked in the server; a Cancel before that would leave no
  // late answer to drop.
  ASSERT_TRUE(StartWorld::wait_for([&] { return w.held->polls > 0; }));
  w.ui().fire_action(*w.first(window, "ghost-button"));
  EXPECT_FALSE(w.ui().windows()[window].open);
  w.answer(signin::Reply::json(R"({"access_token":"ms-token","refresh_token":"ms-refresh"})"));
  // Lets the work still under way come to its end first, otherwise the checks below could pass
  // simply by being early.
  ASSERT_TRUE(w.world().settle());
  EXPECT_FALSE(w.app()->account());
  EXPECT_EQ(w.shell.texts(), before);
  EXPECT_TRUE(w.stored_accounts().empty());
}

TEST(SignInDeviceCode, OpenLoginPageAndWhenNoBrowserOpens) {
  DeviceWorld w;
  const std::size_t window = w.begin();
  ASSERT_TRUE(w.code_shown(window));
  w.ui().fire_action(w.button(window, "Open login page"));
  // Read without a pulse: the step moves with the press and doesn't wait for the browser.
  EXPECT_EQ(w.chips(window), (Chips{{"done"}, {"done"}, {"active"}}));
  EXPECT_EQ(w.text_of(window, "signin-status"),
            "Paste the code on the Microsoft page and sign in - this window finishes by itself.");
  ASSERT_TRUE(w.wait_opened(1));
  EXPECT_EQ(w.opened(), std::vector<std::string>{w.server().url("/link")});
  EXPECT_EQ(w.clipboard(), "ABCD-EFGH") << "opening the page copies nothing";

  // Removed only after one page has opened, so the same form goes through both outcomes.
  w.remove_opener();
  w.ui().fire_action(w.button(window, "Open login page"));
  ASSERT_TRUE(w.world().pulse_until([&] {
    return w.text_of(window, "signin-status") == "Couldn't open a browser - copy the link below and open it yourself.";
  }));
  const NodeId field = *w.first(window, "text-field");
  EXPECT_EQ(w.ui().focused_node(window), field);
  const auto* input = w.ui().node(field)->kind.get<dori_ui::node::TextInputData>();
  ASSERT_TRUE(input);
  // Anchor at 0 and caret at the end span the whole text. With the focus also on the field, the
  // player can copy the link at once.
  EXPECT_EQ(input->anchor, 0u);
  EXPECT_EQ(input->caret, w.server().url("/link").size()) << "the whole link is selected";
  w.ui().fire_action(*w.first(window, "ghost-button"));
}

TEST(SignInDeviceCode, CopyAgainAndCopyTheLink) {
  DeviceWorld w;
  const std::size_t window = w.begin();
  ASSERT_TRUE(w.code_shown(window));
  for (int press = 0; press < 2; ++press) {
    // Overwritten before each press, so the code found afterwards comes from this press. The
    // message is "Copied again" even the first time, because the code was already copied when it
    // arrived.
    dori_ui::clipboard::set_text(w.ui().clipboard(), "other");
    w.ui().fire_action(w.button(window, "Copy"));
    EXPECT_EQ(w.clipboard(), "ABCD-EFGH");
    EXPECT_EQ(w.text_of(window, "signin-copied"), "Copied again");
  }
  w.ui().fire_action(w.button(window, "Copy link"));
  EXPECT_EQ(w.clipboard(), w.server().url("/link"));
  EXPECT_EQ(w.text_of(window, "signin-copied"), "Link copied - paste it in your browser, then copy the code again");
  // Copying the link has replaced the code in the clipboard, and the button's label changes from
  // "Copy" to "Copy code" to say so. It therefore has to be looked up under the new label.
  const NodeId relabelled = w.button(window, "Copy code");
  ASSERT_TRUE(w.ui().live(relabelled));
  w.ui().fire_action(relabelled);
  EXPECT_EQ(w.clipboard(), "ABCD-EFGH");
  EXPECT_EQ(w.text_of(window, "signin-copied"), "Copied again");
  EXPECT_EQ(w.chips(window), (Chips{{"done"}, {"active"}, {}})) << "copying moves no chip";
  w.ui().fire_action(*w.first(window, "ghost-button"));
}

// Only a web address from Microsoft is shown and opened; anything else
// gives way to the device page.
TEST(SignInDeviceCode, ALinkThatIsNoWebAddressGivesWayToTheDevicePage) {
  // The last entry is a space and not an empty string: DeviceWorld would turn an empty one into
  // the server's /link, and the case would pass without testing anything.
  for (const char* link : {"file:///etc/passwd", "-e", "/usr/bin/xterm", "javascript:alert(1)", " "}) {
    SCOPED_TRACE(link);
    DeviceWorld w(link);
    const std::size_t window = w.begin();
    ASSERT_TRUE(w.code_shown(window));
    EXPECT_EQ(w.link_field(window), w.server().url("/link"));
    w.ui().fire_action(w.button(window, "Open login page"));
    ASSERT_TRUE(w.wait_opened(1));
    EXPECT_EQ(w.opened(), std::vector<std::string>{w.server().url("/link")});
    w.ui().fire_action(*w.first(window, "ghost-button"));
  }
  // The scheme is recognised in capitals too, and the address comes back exactly as it was given.
  EXPECT_EQ(sign_in::device_link("HTTPS://microsoft.com/devicelogin"), "HTTPS://microsoft.com/devicelogin");
}

TEST(SignInDeviceCode, TheScriptedFormShowsItsSampleCode) {
  SignInWorld w;
  const std::size_t window = sign_in::demo_device_code(w.app(), w.ui());
  w.world().pulses(20);
  EXPECT_EQ(w.text_of(window, "signin-code"), "\u00b7 \u00b7 \u00b7 \u00b7 \u00b7 \u00b7 \u00b7 \u00b7");
  // Waits for any change from the dots, since the test doesn't fix which sample code is shown; the
  // checks below look at its shape, four characters, a dash and four more.
  ASSERT_TRUE(w.world().pulse_until([&] { return w.text_of(window, "signin-code") != "\u00b7 \u00b7 \u00b7 \u00b7 \u00b7 \u00b7 \u00b7 \u00b7"; }));
  const std::string code = w.text_of(window, "signin-code");
  ASSERT_EQ(code.size(), 9u);
  EXPECT_EQ(code[4], '-');
  // The sample is copied by itself, just as a real code is.
  EXPECT_EQ(dori_ui::clipboard::get_text(w.ui().clipboard()), code);
  w.ui().fire_action(*w.first(window, "ghost-button"));
  EXPECT_FALSE(w.ui().windows()[window].open);
}

}  // namespace
}  // namespace dori_launcher::testing
