// The browser sign-in form in its own window and the flow that drives it,
// against the loopback Microsoft, Xbox and Minecraft: the fake browser is
// the test, which calls the loopback listener as a browser would.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "dori/core/log_file.hpp"
#include "dori/unique_fd.hpp"

#include "dori/core/endpoints.hpp"
#include "dori/system/connectivity.hpp"

#include "dori/launcher/widgets/background.hpp"
#include "dori/net/auth/loopback.hpp"
#include "dori/testsupport/player_text.hpp"
#include "dori/ui/clipboard.hpp"
#include "dori/ui/ui/ui.hpp"
#include "paint/paint_fixture.hpp"
#include "start/describe_fixture.hpp"
#include "start/sign_in_world.hpp"

namespace dori_launcher::testing {
namespace {

namespace sign_in = screens::account::sign_in;
using dori_ui::node::NodeId;
using dori_ui::ui::Ui;
namespace request = dori_ui::ui::request;

// Plays the player and the browser at once: a SignInWorld supplies the app, its windows and a
// local server, and the tests press buttons and answer the opened link through browse. A typical
// run builds the form, starts an attempt, waits until the opener has received a link, then sends a
// code or an error to the listener and watches the form, the account and the window requests.
// BrowserDialog ties this together, with node ids for the form and shared values (link, attempt,
// closed, flow) that change while the attempt runs. Progress reaches the form only as frames are
// pulsed, so results are awaited with pulse_until, while fixed pulse counts show that something
// has not happened or has stopped.
constexpr const char* kNotFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
// Serves two tests: as the exact status when no browser can be opened, and as a text long enough
// to wrap where the window's height is checked.
constexpr const char* kCopied = "Couldn't open your browser - the link is copied, paste it into your browser.";

// Reads the node's own flag only and does not look at its parents. A node that no longer exists
// counts as hidden, so the helper may be called after a window is gone.
bool visible(Ui& ui, NodeId node) { return ui.node(node) && ui.node(node)->visible; }

// One comparison of this snapshot covers the whole form, so a row left visible fails a test just
// as a wrong text does. The values below are given by position: the three flags are button_box,
// status_row and open_again, and swapping two of them would still compile.
struct Form {
  std::string heading;
  std::string sub;
  std::string status;
  bool button_box = false;
  bool status_row = false;
  bool open_again = false;
  bool operator==(const Form&) const = default;
};
// Lets a failed comparison print the form in words; without it GoogleTest would fall back to
// dumping the bytes of the object. The flags come out as 0 or 1.
std::ostream& operator<<(std::ostream& out, const Form& f) {
  return out << "{" << f.heading << " | " << f.sub << " | " << f.status << " | box " << f.button_box << ", row "
             << f.status_row << ", again " << f.open_again << "}";
}
// Reads the nodes as they are at the moment of the call. The status text is taken even while its
// row is hidden, so an expected Form has to name the hidden text as well.
Form form(Ui& ui, const sign_in::BrowserDialog& d) {
  return {ui.text(d.heading),          ui.text(d.sub),
          ui.text(d.status),           visible(ui, d.button_box),
          visible(ui, d.status_row),   visible(ui, d.open_again)};
}
// The form right after an attempt begins, before a link has arrived: the buttons are gone, the
// status row and "Open the page again" are showing.
const Form kOpening{"Finish signing in in your browser",
                    "Pick your Microsoft account there - Dori continues by itself.",
                    "Opening your browser...",
                    false,
                    true,
                    true};
// Differs from kOpening in the status alone, so waiting for this value also checks that heading,
// sub line and rows stayed as they were.
Form waiting() {
  Form f = kOpening;
  f.status = "Waiting for Microsoft...";
  return f;
}

// The two requests must be neighbours: Show, ToFront counts, but Show, SetSize, ToFront does not.
bool has_show_then_focus(const std::vector<dori_ui::ui::WindowRequest>& requests) {
  // Written as i + 1 < size() because size() - 1 is unsigned and would wrap to a huge number for
  // an empty list.
  for (std::size_t i = 0; i + 1 < requests.size(); ++i) {
    if (std::holds_alternative<request::Show>(requests[i]) && std::holds_alternative<request::ToFront>(requests[i + 1]))
      return true;
  }
  return false;
}

// The button of the form with exactly that text.
NodeId button(SignInWorld& w, const sign_in::BrowserDialog& d, const std::string& label) {
  // Searches the window from its root. A miss is recorded as a failure but the test goes on, with
  // a default NodeId in place of the button.
  const auto found = find_text(w.ui(), w.ui().windows()[d.window].root, label);
  EXPECT_TRUE(found) << label;
  return found.value_or(NodeId{});
}

TEST(SignInBrowser, TheStartStateAndTheWindowItOpensIn) {
  SignInWorld w;
  const sign_in::BrowserDialog d = sign_in::build_browser(w.app(), w.ui(), "Sign in to play.");
  const dori_ui::ui::Window& window = w.ui().windows()[d.window];
  EXPECT_EQ(window.spec.title, "Sign in with Microsoft");
  EXPECT_EQ(window.spec.name, "dori-launcher");
  EXPECT_EQ(window.spec.width, 440);
  // Only a lower bound, since the height follows from the text; the placement below is worked out
  // from the actual value for the same reason.
  EXPECT_GE(window.spec.height, 200);
  EXPECT_TRUE(window.spec.undecorated && window.spec.transparent && !window.spec.resizable);
  EXPECT_FALSE(window.spec.min_width);
  // Centred over the 1240 x 790 main window at (0, 0).
  const dori_ui::app::Placement placed = (*window.spec.placement)({});
  // The x is (1240 - 440) / 2 = 400. The y uses the same sum with the window's own height, so a
  // 230 high form would sit at (790 - 230) / 2 = 280.
  EXPECT_EQ(placed, (dori_ui::app::Placement{400, (790 - window.spec.height) / 2, 440, window.spec.height, 0, 0}));
  EXPECT_EQ(*w.ui().node(window.root)->inline_style, *w.ui().node(w.shell.handles.window_root)->inline_style)
      << "the theme comes along";

  // The status already holds its opening text although the row is hidden, so starting an attempt
  // has only to reveal it.
  EXPECT_EQ(form(w.ui(), d), (Form{"Sign in with Microsoft", "Sign in to play.", "Opening your browser...", true,
                                   false, false}));
  // No frame is pulsed in this test, so the layout is run by hand before the description and the
  // picture are taken.
  w.ui().layout();
  expect_description(w.ui().window_info(d.window), "signin_browser_start");
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(w.ui(), d.window)->snapshot(),
                                               "signin_browser_start_x1"));
}

TEST(SignInBrowser, TheScriptedWaitingState) {
  SignInWorld w;
  // The demo hands back a window index and no BrowserDialog, which is why the texts here are
  // looked up by name in that window.
  const std::size_t window = sign_in::demo_browser(w.app(), w.ui(), true);
  ASSERT_TRUE(w.world().pulse_until([&] { return w.text_of(window, "signin-status") == "Waiting for Microsoft..."; }));
  EXPECT_EQ(w.text_of(window, "signin-heading"), "Finish signing in in your browser");
  w.ui().set_fixed_clock(0);  // the spinner stands still, in the description too
  w.fit_window(window);
  expect_description(w.ui().window_info(window), "signin_browser_waiting");
  EXPECT_TRUE(dori_ui::testing::matches_golden(dori_ui::testing::paint_surface(w.ui(), window)->snapshot(),
                                               "signin_browser_waiting_x1"));
}

TEST(SignInBrowser, TheBrowsersRedirectSignsInAndClosesTheWindow) {
  SignInWorld w;
  const sign_in::BrowserDialog d = sign_in::build_browser(w.app(), w.ui(), "Sign in to play.");
  w.ui().fire_action(*w.first(d.window, "primary-button"));
  // Checked without a pulse in between: the press itself has to switch the form, not a later
  // frame.
  EXPECT_EQ(form(w.ui(), d), kOpening);
  // The link is made away from the press, so opened()[0] may be read only after this wait has
  // succeeded.
  ASSERT_TRUE(w.wait_opened(1));
  const std::string link = w.opened()[0];
  EXPECT_TRUE(link.starts_with(w.server().url("/consumers/oauth2/v2.0/authorize?"))) << link;
  EXPECT_TRUE(link.ends_with("&prompt=select_account")) << link;
  ASSERT_TRUE(w.world().pulse_until([&] { return form(w.ui(), d) == waiting(); })) << form(w.ui(), d);
  EXPECT_EQ(*d.link, link);

  // A browser asks for its icon unprompted. That request must get a plain 404 and must not use up
  // the attempt, since the real redirect goes to the same listener next.
  EXPECT_EQ(w.browse(link, "/favicon.ico"), kNotFound);
  // With each \r\n as two bytes, the lines are 24 + 19 + 19 and the closing blank line adds 2,
  // which makes 64.
  EXPECT_EQ(std::string(kNotFound).size(), 64u);
  // The braces around state are literal text here, nothing in this line formats them; browse is
  // given the link together with the path.
  const std::string page = w.browse(link, std::string("/?code=") + kAuthCode + "&state={state}");
  EXPECT_NE(page.find("<h1>You're signed in</h1>"), std::string::npos) << page;
  ASSERT_TRUE(w.world().pulse_until([&] { return !w.ui().windows()[d.window].open; }));
  EXPECT_TRUE(*d.closed);
  ASSERT_TRUE(w.app()->account());
  EXPECT_EQ(w.app()->account()->username, "Steve");
  // Looks at the main window's requests, not the form's: with the browser in front, the player
  // would otherwise not see that the sign-in is done.
  EXPECT_TRUE(has_show_then_focus(w.requests(w.shell.handles.window))) << "the main window comes back";
  // The account can be in the app's state before it is in the store, so the store gets a wait of
  // its own.
  ASSERT_TRUE(StartWorld::wait_for([&] { return !w.stored_accounts().empty(); }));
  EXPECT_EQ(w.stored_accounts(), std::vector<std::string>{"0123abcd"});
  // Closing does not free the nodes at once; two frames later they must be gone. The entry in
  // windows() stays, so the index in d.window can still be used.
  w.world().pulses(2);
  EXPECT_FALSE(w.ui().live(w.ui().windows()[d.window].root)) << "the closed window's nodes are freed";
}

// The "Use a different Microsoft account" attempt replaces the first: the
// first attempt's link, already on its way, is dropped.
TEST(SignInBrowser, ALinkOfAnOlderAttemptIsIgnored) {
  SignInWorld w;
  const sign_in::BrowserDialog d = sign_in::build_browser(w.app(), w.ui(), "Sign in to play.");
  sign_in::start(d, w.ui(), false);
  // The two times give the length of a pulse: 164 - 100 = 64 ms over four pulses, so 16 ms each.
  w.world().pulses(4);  // the first poller steps at 100 ms, the second will at 164 ms
  // The first link must really be on its way before the second attempt starts, or there would be
  // nothing to drop.
  ASSERT_TRUE(w.wait_opened(1));
  w.ui().fire_action(button(w, d, "Use a different Microsoft account"));
  // Start made it 1 and the button made it 2. The number tells a result of the current attempt
  // from one that belongs to an attempt already replaced.
  EXPECT_EQ(*d.attempt, 2u);
  // Three more pulses make 7 x 16 = 112 ms, which is past the first poller's step at 100 ms and
  // short of the second's at 164 ms. A link found in the form now could only be the first
  // attempt's; with more pulses the check would prove nothing.
  w.world().pulses(3);
  EXPECT_EQ(*d.link, "") << "the first attempt's link reached the form";
  EXPECT_EQ(form(w.ui(), d), kOpening);
  ASSERT_TRUE(w.world().pulse_until([&] { return !d.link->empty(); }));
  // prompt=login asks Microsoft for a fresh login instead of offering the accounts it already
  // knows, which is what the button promises.
  EXPECT_TRUE(d.link->ends_with("&prompt=login")) << *d.link;
  ASSERT_TRUE(w.wait_opened(2));
  EXPECT_EQ(w.opened()[1], *d.link);
  // The first attempt was cancelled: its listener is gone.
  ASSERT_TRUE(StartWorld::wait_for([&] { return w.browse(w.opened()[0], "/") == ""; }));
  // The second attempt is still waiting for its redirect, so it is ended here before the world is
  // asked to settle.
  sign_in::close(d, w.ui());
  ASSERT_TRUE(w.world().settle());
}

TEST(SignInBrowser, CancelledInTheBrowserReturnsToTheStartState) {
  SignInWorld w;
  const sign_in::BrowserDialog d = sign_in::build_browser(w.app(), w.ui(), "Sign in to play.");
  sign_in::start(d, w.ui(), false);
  ASSERT_TRUE(w.wait_opened(1));
  // An error parameter in place of a code is how an OAuth redirect reports that the user turned
  // the request down.
  const std::string page = w.browse(w.opened()[0], "/?error=access_denied&error_description=no&state={state}");
  EXPECT_NE(page.find("<h1>Sign-in cancelled</h1>"), std::string::npos) << page;
  ASSERT_TRUE(w.world().pulse_until([&] { return visible(w.ui(), d.button_box); }));
  // Back to the start state except for the sub line, which now carries the reason. The status text
  // is reset too, although its row is hidden, so the next attempt does not begin with an old
  // message.
  EXPECT_EQ(form(w.ui(), d), (Form{"Sign in with Microsoft", "Sign-in was cancelled in the browser.",
                                   "Opening your browser...", true, false, false}));
  EXPECT_TRUE(w.ui().windows()[d.window].open);
  EXPECT_TRUE(has_show_then_focus(w.requests(w.shell.handles.window)));
  const auto own = w.requests(d.window);
  // The form is asked to the front as well. Any position in the list will do, since other requests
  // for this window may lie around it.
  EXPECT_TRUE(std::any_of(own.begin(), own.end(), [](const auto& r) { return std::holds_alternative<request::ToFront>(r); }));
  // The pointer stays valid and the optional behind it is emptied: no attempt is left that could
  // still change the form.
  EXPECT_FALSE(d.flow->has_value());
  EXPECT_FALSE(w.app()->account());
  // Unlike a success, a cancelled attempt leaves the window open, so the test closes it itself.
  sign_in::close(d, w.ui());
}

// A busy service answer kept back for a second between the attempts.
signin::Reply busy(signin::Reply reply) {
  // The reply is taken by value, so the header is added to this copy and any headers it already
  // has are kept.
  reply.headers.emplace_back("Retry-After", "1");
  return reply;
}

// The failure's dialog tells a sentence; what came back as it came (the
// status, the address, the reply) is only in its details, which Copy
// Details copies, and the browser's page says the same sentence.
TEST(SignInBrowser, AFailureClosesTheFormAndSaysWhy) {
  // Two members go together: a null path comes with an empty answer, and then no route is
  // replaced. An empty details function means that the dialog must have no details area at all.
  struct Case {
    const char* name;
    const char* code;                         // the browser hands it back
    const char* path;                         // the service that answers...
    std::optional<signin::Reply> answer;      // ...this, in place of its usual answer
    const char* shown;
    std::function<std::string(SignInWorld&)> details;  // none: the dialog has none
  };
  // Both bodies are named because they are used twice, once as the service's answer and once,
  // unchanged, in the expected details.
  const std::string slow = R"({"path":"/authentication/login_with_xbox","errorMessage":"Too Many Requests"})";
  const std::string down = "<html><body>Internal error 0x80004005</body></html>";
  // The details are functions because they contain the server's address, and the server exists
  // only once the loop has built its world. The lambdas hold slow and down by reference, which
  // works as all of them live until the test ends.
  const Case cases[] = {
      {"a code used before", "used-before", nullptr, std::nullopt,
       "The sign-in from the browser expired or was already used - please sign in again.", nullptr},
      {"rate limited", kAuthCode, signin::kLoginPath, busy(signin::Reply::json(slow, 429)), signin::kTroubleSentence,
       [&](SignInWorld& w) { return "HTTP 429 from " + w.server().url(signin::kLoginPath) + ": " + slow; }},
      {"the service down", kAuthCode, signin::kXstsPath, busy(signin::Reply::text(down, 500)),
       signin::kTroubleSentence,
       [&](SignInWorld& w) { return "HTTP 500 from " + w.server().url(signin::kXstsPath) + ": " + down; }},
      {"a strange reply", kAuthCode, signin::kLoginPath, signin::Reply::json(R"({"foo":"bar"})"),
       signin::kWentWrongSentence, [](SignInWorld&) { return std::string(R"(Minecraft sign-in failed: {"foo":"bar"})"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case, so a replaced route, an open dialog or a filled clipboard does
    // not reach the next one.
    SignInWorld w;
    // The route has to be replaced before the attempt starts; the routes left alone keep answering
    // as usual, which brings the sign-in as far as the failing service.
    if (c.answer) w.server().route("POST", c.path, *c.answer);
    const sign_in::BrowserDialog d = sign_in::build_browser(w.app(), w.ui(), "Sign in to play.");
    sign_in::start(d, w.ui(), false);
    ASSERT_TRUE(w.wait_opened(1));
    const std::string page = w.browse(w.opened()[0], std::string("/?code=") + c.code + "&state={state}");
    EXPECT_NE(page.find("<h1>Sign-in failed</h1>"), std::string::npos) << page;
    // The page holds the sentence in escaped form, so the expected text goes through the same
    // function; compared raw, a character such as an ampersand would not match.
    EXPECT_NE(page.find(dori_net::auth::loopback::html_escape(c.shown)), std::string::npos) << page;
    ASSERT_TRUE(w.world().pulse_until([&] { return !w.ui().windows()[d.window].open; }));
    // The dialog is a layer over the main window. It gets its own wait because it need not appear
    // in the same frame in which the form closes.
    ASSERT_TRUE(w.world().pulse_until([&] { return !w.ui().windows()[w.shell.handles.window].layers.empty(); }));
    // The last layer is the topmost one, the dialog just raised.
    const NodeId shown = w.ui().windows()[w.shell.handles.window].layers.back();
    const std::vector<std::string> texts = w.shell.texts_under(shown);
    for (const char* text : {"Sign-in failed", c.shown}) {
      EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    }
    const std::vector<NodeId> details = w.ui().lookup_all(shown, ".error-details-area");
    EXPECT_EQ(details.size(), c.details ? 1u : 0u);
    // Goes through every text of the shell, not just the dialog's, so technical wording that
    // slipped in elsewhere is found too.
    for (const std::string& t : w.shell.texts()) {
      // Skipped by comparing the text, since texts() yields strings and no node ids.
      if (!details.empty() && t == w.ui().text(details[0])) continue;
      EXPECT_FALSE(dori::testsupport::internal_word(t)) << t;
      EXPECT_EQ(t.find("HTTP"), std::string::npos) << t;
    }
    // The size check above records a failure without ending the test, so details[0] is reached
    // only when there is such an element.
    if (c.details && !details.empty()) {
      const std::string expected = c.details(w);
      EXPECT_EQ(w.ui().text(details[0]), expected);
      w.ui().fire_action(*w.shell.find_text(shown, "Copy Details"));
      EXPECT_EQ(dori_ui::clipboard::get_text(w.ui().clipboard()), expected);
    }
    EXPECT_FALSE(w.app()->account());
  }
}

// A build without a client id signs in on neither road: the player reads
// a sentence, then where a player or packager sets the id (the key in this
// data folder's endpoints file, from the home folder); the log gets the
// instruction too. Offline, the first line says so.
TEST(SignInBrowser, WithoutAClientIdEitherRoadSaysWhereToSetIt) {
  // Each road is run online and offline, which makes four rounds, each in a world of its own.
  const struct {
    const char* road;
    std::function<void(SignInWorld&)> begin;
  } roads[] = {
      {"browser",
       [](SignInWorld& w) { sign_in::start(sign_in::build_browser(w.app(), w.ui(), "Sign in to play."), w.ui(), false); }},
      {"device code", [](SignInWorld& w) { sign_in::begin_device_code(w.app(), w.ui()); }},
  };
  for (const auto& r : roads) {
    for (const bool offline : {false, true}) {
      SCOPED_TRACE(std::string(r.road) + (offline ? " offline" : " online"));
      SignInWorld w;
      // Starts from the endpoints in force, so that only the client id differs and the other
      // addresses stay. It must happen before the road begins, as that is when the missing id is
      // noticed.
      dori_core::endpoints::Endpoints endpoints = dori_core::endpoints::current();
      endpoints.microsoft_client_id.clear();
      dori_core::endpoints::install(endpoints);
      dori_system::connectivity::set_offline(offline);
      r.begin(w);
      const std::string setting =
          "To turn it on, add a Microsoft application's client id as \"microsoftClientId\" in "
          "~/.dado-divovu/config/endpoints.json.";
      // The message is one text with blank lines inside, so it is compared whole. Online it has
      // two paragraphs, offline a third one comes first.
      const std::string shown =
          std::string(offline ? "You're offline.\n\n" : "") + "Microsoft sign-in isn't available in this build.\n\n" + setting;
      ASSERT_TRUE(w.world().pulse_until([&] {
        const std::vector<std::string> texts = w.shell.texts();
        return std::find(texts.begin(), texts.end(), shown) != texts.end();
      })) << ::testing::PrintToString(w.shell.texts());
      // The setting's file is the one internal word a player reads here.
      for (const std::string& t : w.shell.texts()) {
        if (t != shown) {
          EXPECT_FALSE(dori::testsupport::internal_word(t)) << t;
        }
      }
      EXPECT_FALSE(w.app()->account());
      // The offline switch is set through a free function and not through the world, so a new
      // world is no reason to expect it back at online.
      dori_system::connectivity::set_offline(false);
    }
  }
}

// With the browser out of reach the link goes to the clipboard: the
// listener's start page, which carries no state and leads on to Microsoft.
TEST(SignInBrowser, WithoutABrowserTheCopiedStartPageLeadsOn) {
  SignInWorld w;
  // Removed before the form is built, so the very first attempt already finds no browser.
  w.remove_opener();
  const sign_in::BrowserDialog d = sign_in::build_browser(w.app(), w.ui(), "Sign in to play.");
  // The button is still hidden in the start state. Pressing it anyway covers the case of a handler
  // that runs while the link is empty.
  w.ui().fire_action(button(w, d, "Open the page again"));
  w.world().pulses(3);
  EXPECT_EQ(dori_ui::clipboard::get_text(w.ui().clipboard()), std::nullopt) << "no link yet: nothing happens";

  sign_in::start(d, w.ui(), false);
  ASSERT_TRUE(w.world().pulse_until([&] { return w.ui().text(d.status) == kCopied; }));
  const std::string copied = dori_ui::clipboard::get_text(w.ui().clipboard()).value_or("");
  // The port comes out of the real link, which shows that the copied address and the redirect
  // address belong to the same listener.
  EXPECT_EQ(copied, "http://localhost:" + std::to_string(signin::port_of(*d.link)) + "/sign-in");
  const std::string sent_on = signin::http_get(signin::port_of(*d.link), "/sign-in");
  // The line breaks on both sides make this match a complete Location line; a longer address that
  // merely begins with the link would fail.
  EXPECT_NE(sent_on.find("\r\nLocation: " + *d.link + "\r\n"), std::string::npos) << sent_on;

  // "Open the page again" without a browser copies the same again.
  dori_ui::clipboard::set_text(w.ui().clipboard(), "something else");
  w.ui().fire_action(d.open_again);
  // The clipboard was overwritten just before, so finding the address there again proves a second
  // copy and not a leftover of the first.
  ASSERT_TRUE(w.world().pulse_until(
      [&] { return dori_ui::clipboard::get_text(w.ui().clipboard()).value_or("") == copied; }));

  // Signing in must still work when the player opened the page by hand. The returned page is
  // ignored, only the account counts here.
  w.browse(*d.link, std::string("/?code=") + kAuthCode + "&state={state}");
  ASSERT_TRUE(w.world().pulse_until([&] { return w.app()->account().has_value(); }));
}

// Cancel, then the close request: one close, one cancel; a redirect that
// comes later finds no listener.
TEST(SignInBrowser, ClosingEndsTheAttemptAndItsLateResult) {
  SignInWorld w;
  // Taken before the form exists, to be compared at the end: a player who closed the form should
  // see no message about it.
  const std::vector<std::string> before = w.shell.texts();
  const sign_in::BrowserDialog d = sign_in::build_browser(w.app(), w.ui(), "Sign in to play.");
  sign_in::start(d, w.ui(), false);
  ASSERT_TRUE(w.wait_opened(1));
  w.ui().request_window_close(d.window);
  // No pulse has run since the request, so the window and the flag must change within the call.
  EXPECT_TRUE(*d.closed);
  EXPECT_FALSE(w.ui().windows()[d.window].open);
  // The nodes have not been freed yet, as no frame has passed, so the button is still found.
  // Together with the close below it checks that closing an already closed form does nothing more.
  w.ui().fire_action(button(w, d, "Cancel"));
  sign_in::close(d, w.ui());
  ASSERT_TRUE(w.world().settle());
  // An empty reply means that nobody answered. Even a valid code must not sign anyone in after the
  // form was closed.
  EXPECT_EQ(w.browse(w.opened()[0], std::string("/?code=") + kAuthCode + "&state={state}"), "");
  EXPECT_FALSE(w.app()->account());
  EXPECT_EQ(w.shell.texts(), before) << "no message came up";
}

// The window follows its content: a status that wraps to more lines makes
// it taller within one step, rounded up.
TEST(SignInBrowser, TheWindowsHeightFollowsTheContent) {
  SignInWorld w;
  const sign_in::BrowserDialog d = sign_in::build_browser(w.app(), w.ui(), "Sign in to play.");
  const double first = w.ui().windows()[d.window].spec.height;
  // Row and text are set directly, without an attempt, so nothing but the content can be the cause
  // of the new height.
  w.ui().set_visible(d.status_row, true);
  w.ui().set_text(d.status, kCopied);
  w.world().pulses(10);
  const auto sizes = w.requests(d.window);
  ASSERT_FALSE(sizes.empty());
  // The size has to be the latest request; get_if gives null for any other kind, which the
  // assertion below catches before it is read.
  const auto* set = std::get_if<request::SetSize>(&sizes.back());
  ASSERT_TRUE(set);
  EXPECT_EQ(set->width, 440);
  EXPECT_GT(set->height, first);
  EXPECT_EQ(set->height, std::ceil(set->height));
  // Measured again at the fixed width of 440 and rounded up: content 231.4 high needs 232, while
  // 231 would cut off its last line of pixels.
  EXPECT_EQ(set->height, std::ceil(w.ui().compute_size(w.ui().windows()[d.window].root, 1, 1, 440)));

  sign_in::close(d, w.ui());
  w.world().pulses(2);
  // Counted after two more frames, so requests that belong to the closing itself are not mistaken
  // for a height step that still runs.
  const std::size_t after_close = w.requests(d.window).size();
  w.ui().set_text(d.status, "short");
  w.world().pulses(20);
  EXPECT_EQ(w.requests(d.window).size(), after_close) << "the closed window's height step ended";
}

// Where the window cannot show through, the card is painted square in its
// own colour.
TEST(SignInBrowser, AnOpaqueWindowGetsASquareCard) {
  SignInWorld w;
  // Both rounds share one world, and each form is closed before the next is built.
  for (const bool see_through : {true, false}) {
    const sign_in::BrowserDialog d = sign_in::build_browser(w.app(), w.ui(), "Sign in to play.");
    const NodeId root = w.ui().windows()[d.window].root;
    w.world().pulses(10);
    // As long as the window has not reported whether it can show through, the card keeps its
    // normal look; an unknown answer must not be taken for opaque.
    EXPECT_FALSE(w.ui().has_class(root, "signin-opaque")) << "not open yet";
    // The test fills in what an opened window would report.
    w.ui().windows()[d.window].see_through = see_through;
    w.world().pulses(10);
    EXPECT_EQ(w.ui().has_class(root, "signin-opaque"), !see_through);
    sign_in::close(d, w.ui());
    w.world().pulses(2);
  }
}

// No listener can be opened (in a network of its own, every port the system
// hands out is taken): a line in the log, and the device-code form takes
// the browser form's place.
TEST(SignInBrowser, WithoutALoopbackListenerTheCodeFormOpens) {
  // The variable tells the two runs apart: without it this process starts the same test again
  // inside a network of its own, with it the body below runs. The name passed on must match this
  // test's suite and name exactly, or the second run would find nothing to do.
  if (!std::getenv("DORI_TEST_OWN_NETWORK")) {
    const auto run =
        dori::testsupport::rerun_in_own_network("SignInBrowser.WithoutALoopbackListenerTheCodeFormOpens");
    if (run.skipped) GTEST_SKIP() << *run.skipped;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    // The outer run must stop here, since the body would otherwise use up the ports of the whole
    // machine.
    return;
  }
  SignInWorld w;
  // Taken after the world is built, because its server needs a port as well. The descriptor lives
  // until the end of the test and is declared after the world, so it is released first.
  const dori::UniqueFd every_port(dori::testsupport::take_every_free_port());
  ASSERT_TRUE(every_port) << "the port range could not be set";
  const sign_in::BrowserDialog d = sign_in::build_browser(w.app(), w.ui(), "Sign in to play.");
  // Remembered before the start, to tell below that the window now open is a different one and not
  // the browser form again.
  const NodeId browser_root = w.ui().windows()[d.window].root;
  sign_in::start(d, w.ui(), false);
  ASSERT_TRUE(w.world().pulse_until([&] { return *d.closed; }));
  EXPECT_TRUE(w.opened().empty()) << "no browser was opened";
  const std::vector<std::size_t> windows = w.sign_in_windows();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_NE(w.ui().windows()[windows[0]].root, browser_root);
  EXPECT_TRUE(w.first(windows[0], "signin-code")) << "the device-code form";
  dori_core::flush_log();  // lines still on their way are written
  const std::string log = dori::testsupport::read_file(w.logs / "launcher.log");
  // The end of the line is the system's own text for a port in use, so the log names the actual
  // cause.
  EXPECT_NE(log.find("[WARN] Browser sign-in unavailable, using a code: Couldn't start the browser sign-in on this "
                     "PC: Address already in use"),
            std::string::npos)
      << log;
  w.ui().request_window_close(windows[0]);
  ASSERT_TRUE(w.world().settle());
}

TEST(SignInBrowser, FriendsSignInStartsAtOnceWithTheOwnerLine) {
  SignInWorld w;
  // The account is taken away before the page is opened, so that the page offers the button. The
  // mutable borrow ends with this statement and is not held while navigate runs.
  w.app()->state().borrow_mut()->account.reset();
  w.app()->navigate(w.ui(), "friends");
  ASSERT_TRUE(w.world().settle());
  const auto sign_in_button = find_text(w.ui(), w.shell.handles.content_host, "Sign In");
  ASSERT_TRUE(sign_in_button);
  w.ui().fire_action(*sign_in_button);
  // Read straight after the press: the window must exist without a frame having passed.
  const std::vector<std::size_t> windows = w.sign_in_windows();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_TRUE(w.wait_opened(1)) << "the browser is asked without a second press";
  ASSERT_TRUE(w.world().pulse_until([&] { return w.text_of(windows[0], "signin-heading") == "Finish signing in in your browser"; }));
  // Checked once more after the waiting state is reached, so a second opening in the meantime
  // would show.
  EXPECT_EQ(w.opened().size(), 1u);
  w.ui().request_window_close(windows[0]);
  ASSERT_TRUE(w.world().settle());
}

}  // namespace
}  // namespace dori_launcher::testing
