// Browser sign-in: a fake browser follows the authorize URL and calls the
// loopback listener the way a real one would after the user signed in.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/sha.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <future>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dori/net/auth/flow.hpp"
#include "dori/net/auth/loopback.hpp"
#include "dori/system/unique_fd.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/wait.hpp"
#include "dori/testsupport/signin_fixture.hpp"

namespace {

namespace flow = dori_net::auth::flow;
namespace loopback = dori_net::auth::loopback;
using dori::testsupport::RecordedRequest;
using dori::testsupport::signin::connect_to;
using dori::testsupport::signin::http_get;
using dori::testsupport::signin::param;
using dori::testsupport::signin::port_of;
using dori::testsupport::signin::kTokenPath;
using dori::testsupport::signin::Reply;
using dori::testsupport::signin::Services;

// The listener's complete answer to a request that is not the awaited redirect, and to a client
// that takes too long. Tests compare it byte for byte.
constexpr const char* kNotFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// Computes the PKCE S256 challenge on its own, without the client's code: SHA-256 of the verifier,
// written as base64url without padding. The digest has 256 bits, which make 42 full groups of six
// and four bits over, so the result is 43 characters long.
std::string s256(const std::string& verifier) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest.data());
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (unsigned char byte : digest) {
    // count is the number of low bits not yet written. The first byte leaves 2, the second 4 and
    // the third 0, after which the pattern repeats. Old bits are never cleared: they drift upwards
    // and the mask of 63 cuts them off.
    bits = (bits << 8) | byte;
    count += 8;
    while (count >= 6) out += kAlphabet[(bits >> (count -= 6)) & 63];
  }
  // The bits left over are moved to the top of a last group and filled up with zeros. A 32-byte
  // digest leaves 4, so they shift by 2.
  if (count > 0) out += kAlphabet[(bits << (6 - count)) & 63];
  return out;
}

// The token endpoint: hands out tokens only for the code it issued, the
// redirect URI the browser was sent to, and the verifier behind the challenge.
void serve_code_exchange(Services& services, const std::string& code, std::promise<std::string>& authorize_url) {
  // A promise gives out its future once, so call this function once per promise. The shared form
  // lets the route read the URL on more than one request.
  auto url = std::make_shared<std::shared_future<std::string>>(authorize_url.get_future().share());
  services.server.route("POST", kTokenPath, [code, url](const RecordedRequest& request) {
    // Blocks the request until the opener has stored the URL, so each test that reaches this route
    // has to fulfil the promise.
    const std::string authorize = url->get();
    // The leading question mark makes the form body look like the query of a URL, which lets param
    // read both.
    const std::string form = "?" + request.body;
    // Each field is checked against the authorize URL, not against a constant where the sign-in
    // picks the value itself. The verifier is hashed again because the URL carries its challenge
    // alone.
    const bool matches = param(form, "grant_type") == "authorization_code" && param(form, "code") == code &&
                         param(form, "redirect_uri") == param(authorize, "redirect_uri") &&
                         param(form, "scope") == "XboxLive.signin offline_access" &&
                         s256(param(form, "code_verifier")) == param(authorize, "code_challenge");
    return matches ? Reply::json(R"({"access_token":"ms-token","refresh_token":"ms-refresh"})")
                   : Reply::json(R"({"error":"invalid_grant"})", 400);
  });
}

// The worker behind done appends to answers without a lock, so wait for done before reading them.
// The object must outlive the worker, and the order of the fields helps: done is destroyed first,
// and a future from std::async waits there for its task to end.
struct Browser {
  std::vector<std::string> answers;  // in the order of the targets
  std::future<void> done;
};

// Opens the URL the way the fake browser does: one request per target, the
// "{state}" in a target replaced by the sign-in's state.
flow::Opener fake_browser(Browser& browser, std::vector<std::string> targets, std::promise<std::string>& seen) {
  // Works for one call, since seen can be set once. The URL is stored before the requests start,
  // because the token route waits for it. The requests run on another thread: an opener that
  // waited for its own answers could hold up the sign-in that has to give them.
  return [&browser, targets, &seen](const std::string& url) {
    seen.set_value(url);
    browser.done = std::async(std::launch::async, [&browser, targets, url] {
      for (std::string target : targets) {
        // Replaces the marker in a copy of the target; 7 is the length of "{state}". A target
        // without it is sent unchanged, which is how a wrong state gets through.
        if (auto at = target.find("{state}"); at != std::string::npos) target.replace(at, 7, param(url, "state"));
        browser.answers.push_back(http_get(port_of(url), target));
      }
    });
    return dori::ok();
  };
}

TEST(SignInBrowser, SignsInThroughTheLoopbackWithPkce) {
  Services services;
  services.serve_chain();
  std::promise<std::string> seen;
  serve_code_exchange(services, "the-code", seen);
  Browser browser;
  std::vector<std::pair<std::string, bool>> links;
  // Four requests must be turned away without ending the wait: an icon, a forged code with a wrong
  // state, the right state with neither code nor error, and the right state on another path. The
  // fifth carries the code and completes the sign-in.
  auto account = flow::sign_in_with_browser(
      flow::new_client(), [&](const std::string& url, bool opened) { links.emplace_back(url, opened); },
      fake_browser(browser, {"/favicon.ico", "/?code=forged&state=wrong", "/?state={state}", "/callback?code=x&state={state}",
                             "/?code=the-code&state={state}"},
                   seen));
  // The sign-in may return while the browser thread is still storing the last page, so the answers
  // are read after this wait.
  browser.done.wait();
  ASSERT_TRUE(account.ok()) << account.error().message;
  EXPECT_EQ(account->username, "Steve");
  EXPECT_EQ(account->microsoft_refresh_token, "ms-refresh");

  ASSERT_EQ(links.size(), 1u);
  const std::string& url = links[0].first;
  EXPECT_TRUE(links[0].second);
  const std::string port = std::to_string(port_of(url));
  const std::string state = param(url, "state");
  const std::string challenge = param(url, "code_challenge");
  EXPECT_EQ(state.size(), 43u);
  // 43 characters is what a 32-byte digest gives in base64url without padding.
  EXPECT_EQ(challenge.size(), 43u);
  EXPECT_EQ(url, services.server.url("/consumers/oauth2/v2.0/authorize") +
                     "?client_id=00000000-0000-0000-0000-000000000000&response_type=code"
                     "&redirect_uri=http%3A%2F%2Flocalhost%3A" + port +
                     "&response_mode=query&scope=XboxLive.signin%20offline_access&state=" + state +
                     "&code_challenge=" + challenge + "&code_challenge_method=S256&prompt=select_account");

  ASSERT_EQ(browser.answers.size(), 5u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(browser.answers[i], kNotFound) << i;
  const std::string& page = browser.answers[4];
  // Splits the page at the blank line, so that Content-Length is compared with the bytes that
  // really arrived.
  const auto head_end = page.find("\r\n\r\n");
  ASSERT_NE(head_end, std::string::npos);
  const std::string body = page.substr(head_end + 4);
  EXPECT_EQ(page.substr(0, head_end + 4),
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n");
  EXPECT_NE(body.find("<title>Dori Client - You're signed in</title>"), std::string::npos) << body;
  EXPECT_NE(body.find("Signed in as Steve. You can close this tab and go back to Dori."), std::string::npos);

  // The listener is gone once the browser came back.
  EXPECT_EQ(http_get(port_of(url), "/"), "");
}

TEST(SignInBrowser, BrowserAndExchangeRefusals) {
  struct Case {
    const char* target;
    const char* message;
    bool cancelled;
    const char* page_title;
  };
  // Three rows carry an error from the authorize page and the last a code the token endpoint did
  // not issue. access_denied counts as cancelled and server_error gets a fixed text. Otherwise the
  // description is decoded and cut at its first line break, so
  // "AADSTS90014%3A+missing+field%0D%0ATrace" ends as "AADSTS90014: missing field".
  const Case cases[] = {
      {"/?error=access_denied&error_description=The+user+said+no&state={state}",
       "Sign-in was cancelled in the browser.", true, "Sign-in cancelled"},
      {"/?state={state}&error=server_error", "Microsoft sign-in is having trouble right now - please try again in a minute.",
       false, "Sign-in failed"},
      {"/?error=invalid_request&error_description=AADSTS90014%3A+missing+field%0D%0ATrace&state={state}",
       "Microsoft sign-in failed: AADSTS90014: missing field", false, "Sign-in failed"},
      {"/?code=stale-code&state={state}",
       "The sign-in from the browser expired or was already used - please sign in again.", false, "Sign-in failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    Services services;
    services.serve_chain();
    std::promise<std::string> seen;
    serve_code_exchange(services, "the-code", seen);
    Browser browser;
    // The callback for the link is left empty, which the sign-in accepts.
    auto account = flow::sign_in_with_browser(flow::new_client(), {}, fake_browser(browser, {c.target}, seen));
    browser.done.wait();
    ASSERT_FALSE(account.ok());
    EXPECT_EQ(account.error().message, c.message);
    EXPECT_EQ(account.error().cancelled, c.cancelled);
    EXPECT_FALSE(account.error().no_loopback);
    ASSERT_EQ(browser.answers.size(), 1u);
    const std::string& page = browser.answers[0];
    EXPECT_NE(page.find(std::string("<h1>") + c.page_title + "</h1>"), std::string::npos) << page;
    // A cancelled sign-in has a fixed text on its page, while a failed one repeats the error shown
    // in Dori. That message can hold text taken from the URL, so it is expected in escaped form.
    const std::string message =
        c.cancelled ? std::string("Nothing was changed. You can close this tab and try again in Dori.")
                    : loopback::html_escape(std::string(c.message) + " You can close this tab - Dori shows the same.");
    EXPECT_NE(page.find("<p>" + message + "</p>"), std::string::npos) << page;
  }
}

TEST(SignInBrowser, UnopenedLinkIsHandedToThePage) {
  Services services;
  services.serve_chain();
  std::promise<std::string> seen;
  serve_code_exchange(services, "the-code", seen);
  Browser browser;
  // Starts as true, so the check at the end fails if the callback is not called at all.
  bool opened = true;
  // A failing opener does not end the sign-in. The link goes to the callback with the flag false,
  // and the listener keeps waiting for a browser from elsewhere.
  auto account = flow::sign_in_with_browser(
      flow::new_client(),
      [&](const std::string& url, bool was_opened) {
        opened = was_opened;
        // The user copies the link into a browser by hand.
        (void)fake_browser(browser, {"/?code=the-code&state={state}"}, seen)(url);
      },
      [](const std::string&) { return dori::Status(dori::Error("xdg-open not found")); });
  browser.done.wait();
  ASSERT_TRUE(account.ok()) << account.error().message;
  EXPECT_FALSE(opened);
}

// The address that may be handed around carries no state: the listener's
// start page sends the browser on to the authorize address.
TEST(SignInBrowser, TheStartPageLeadsOnAndTheAccountPromptIsAsked) {
  Services services;
  services.serve_chain();
  std::promise<std::string> seen;
  serve_code_exchange(services, "the-code", seen);
  Browser browser;
  flow::SignInClient client = flow::new_client();
  // Takes the place of the default select_account at the end of the authorize address.
  client.set_prompt("login");
  std::string link;
  auto account = flow::sign_in_with_browser(
      client,
      [&](const std::string& url, bool) {
        link = url;
        (void)fake_browser(browser, {"/sign-in?ignored=1", "/?code=the-code&state={state}"}, seen)(url);
      },
      [](const std::string&) { return dori::Status(dori::Error("no browser")); });
  browser.done.wait();
  ASSERT_TRUE(account.ok()) << account.error().message;
  EXPECT_TRUE(link.ends_with("&prompt=login")) << link;
  // The start page does not use up the wait: the request for /sign-in is redirected, its extra
  // query ignored, and the listener is still there for the redirect with the code.
  ASSERT_EQ(browser.answers.size(), 2u);
  EXPECT_EQ(browser.answers[0], "HTTP/1.1 302 Found\r\nLocation: " + link +
                            "\r\nContent-Length: 0\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n");
  const std::string address = loopback::start_address(link);
  EXPECT_EQ(address, "http://localhost:" + std::to_string(port_of(link)) + "/sign-in");
  EXPECT_EQ(address.find(param(link, "state")), std::string::npos);
}

TEST(SignInLoopback, StartAddressOnlyForLoopbackRedirects) {
  // An empty address means that there is no start page to offer. The host has to be localhost and
  // the port a complete number: "51x" is refused instead of being read as 51, and so is a missing
  // port.
  const struct {
    const char* url;
    const char* address;
  } cases[] = {
      {"https://login/authorize?client_id=a&redirect_uri=http%3A%2F%2Flocalhost%3A5123&state=s",
       "http://localhost:5123/sign-in"},
      {"https://login/authorize?redirect_uri=http%3A%2F%2Fevil.example%3A5123&state=s", ""},
      {"https://login/authorize?redirect_uri=http%3A%2F%2Flocalhost%3A51x&state=s", ""},
      {"https://login/authorize?redirect_uri=http%3A%2F%2Flocalhost%3A", ""},
      {"https://login.microsoftonline.com/", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(loopback::start_address(c.url), c.address) << c.url;
}

TEST(SignInBrowser, EndsOnCancelOrAfterFiveMinutes) {
  Services services;
  dori::testsupport::FakeClock clock;
  clock.set_yield(false);
  std::string url;
  auto remember = [&](const std::string& link, bool) { url = link; };
  auto no_browser = [](const std::string&) { return dori::ok(); };

  // The opener claims success but no browser ever calls. The five minutes pass on the fake clock,
  // so the test does not wait for them.
  auto timed_out = flow::sign_in_with_browser(flow::new_client(), remember, no_browser);
  ASSERT_FALSE(timed_out.ok());
  EXPECT_EQ(timed_out.error().message, "The sign-in timed out - nothing came back from the browser within 5 minutes.");
  EXPECT_FALSE(timed_out.error().cancelled);
  // An empty answer shows that nothing listens on the port any more; a timed-out sign-in has to
  // close its listener.
  EXPECT_EQ(http_get(port_of(url), "/"), "");

  const auto client = flow::new_client();
  // Cancels from within the link callback, on the thread that signs in, so the request to stop is
  // already there when the wait for the browser begins.
  auto cancelled = flow::sign_in_with_browser(
      client, [&](const std::string&, bool) { flow::cancel(client); }, no_browser);
  ASSERT_FALSE(cancelled.ok());
  EXPECT_EQ(cancelled.error().message, "Sign-in interrupted.");
  EXPECT_TRUE(cancelled.error().cancelled);
  // Covers both attempts: without a redirect there is no code to exchange, so the services were
  // not contacted.
  EXPECT_TRUE(services.server.requests().empty());
}

// A local client that sends its request one byte at a time.
class Trickler {
 public:
  explicit Trickler(int port) : fd_(connect_to(port)), listener_port_(port) {}
  // Sends the next byte of a request head that never ends.
  void send_byte() {
    // One G and then a run of a's never form a line end, so the listener keeps waiting for the
    // rest of the head. The result of the send is ignored because the listener may have closed
    // already, and MSG_NOSIGNAL keeps that case from raising SIGPIPE.
    const char byte = sent_++ == 0 ? 'G' : 'a';
    ::send(fd_.get(), &byte, 1, MSG_NOSIGNAL);
  }
  std::size_t sent() const { return sent_; }
  // True once the listener read every byte sent so far or cut the
  // connection off; waits for that as long as a loaded machine may need.
  bool taken_in() {
    // An empty queue alone would not do as the sole test: cut_off also collects the listener's
    // answer, which callers compare afterwards.
    return dori::testsupport::eventually([&] { return cut_off() || unread_by_listener() == 0; });
  }
  // True once the listener closed the connection; `answer` holds what it sent.
  bool cut_off() {
    char chunk[256];
    // Takes what has arrived without blocking. A result of 0 means the other end has closed; a
    // negative one, usually that nothing is waiting, ends the loop with false. Bytes are appended,
    // so calling this again adds to the answer and does not lose its start.
    for (ssize_t got; (got = ::recv(fd_.get(), chunk, sizeof chunk, MSG_DONTWAIT)) >= 0;) {
      if (got == 0) return true;
      answer.append(chunk, static_cast<std::size_t>(got));
    }
    return false;
  }
  std::string answer;

 private:
  // Bytes waiting in the listener's end of the connection, from the kernel's
  // table of TCP sockets; 0 once that end is gone.
  std::size_t unread_by_listener() const {
    // Needs this client's own port as well, since other connections to the listener share the
    // listener's port.
    sockaddr_in own{};
    socklen_t length = sizeof own;
    if (::getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&own), &length) != 0) return 0;
    char local[32];
    char remote[32];
    // The table writes ports as four upper-case hexadecimal digits after a colon, so port 5123 is
    // looked up as ":1403".
    std::snprintf(local, sizeof local, ":%04X", static_cast<unsigned>(listener_port_));
    std::snprintf(remote, sizeof remote, ":%04X", static_cast<unsigned>(ntohs(own.sin_port)));
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
      std::istringstream fields(line);
      std::string slot, from, to, state, queues;
      fields >> slot >> from >> to >> state >> queues;
      // Both ends of the connection are on this machine and have a row each. The listener's has
      // its port first and the client's second; the client's own row has them the other way round
      // and is skipped.
      if (!from.ends_with(local) || !to.ends_with(remote)) continue;
      const auto colon = queues.find(':');
      // The field holds the send and receive queues in hexadecimal with a colon between them. The
      // second part counts here: "00000000:00000003" means 3 unread bytes.
      return colon == std::string::npos ? 0 : std::stoul(queues.substr(colon + 1), nullptr, 16);
    }
    return 0;
  }

  dori::UniqueFd fd_;
  int listener_port_;
  std::size_t sent_ = 0;
};

// Takes the overall time limit out of play, so that what ends a wait is a redirect, a cancel or
// the limit on a single connection.
constexpr std::int64_t kNoDeadline = std::numeric_limits<std::int64_t>::max();

TEST(SignInLoopback, TricklingClientIsCutOffAndTheRedirectStillCounts) {
  dori::testsupport::FakeClock clock;
  auto listener = loopback::Listener::open();
  ASSERT_TRUE(listener.ok());
  const int port = listener->port();
  Trickler slow(port);
  slow.send_byte();
  // The wait runs on another thread because this one plays the client and moves the clock.
  auto waiting = std::async(std::launch::async, [&] {
    return listener->wait_for_redirect(flow::new_client(), "s", kNoDeadline);
  });

  // A byte every (virtual) second, each taken in before the clock moves on:
  // the listener gives the connection a few seconds in all, however steadily
  // the bytes come.
  while (slow.sent() < 60 && !slow.cut_off()) {
    clock.advance(std::chrono::seconds(1));
    slow.send_byte();
    ASSERT_TRUE(slow.taken_in());
  }
  EXPECT_LT(slow.sent(), 10u);
  EXPECT_EQ(slow.answer, kNotFound);

  // The same wait is still running, so losing the slow client must not have ended it or used up
  // the listener.
  auto browser = std::async(std::launch::async, [port] { return http_get(port, "/?code=c&state=s"); });
  auto redirect = waiting.get();
  ASSERT_TRUE(redirect.ok()) << redirect.error().message;
  EXPECT_EQ(redirect->outcome.code, "c");
  // The redirect hands over the open connection so that a page can still be sent. The browser
  // reads until it is closed, so without this reset the wait below would not end.
  redirect->connection.reset();
  browser.wait();
}

// Whether the thread sleeps (in a wait of the kernel's).
bool sleeping(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto name_end = line.rfind(')');
  return name_end != std::string::npos && line.compare(name_end, 3, ") S") == 0;
}

// Global because a signal handler cannot be a lambda with captures, and atomic because the handler
// runs on the reading thread while the test thread looks at it.
std::atomic<int> g_signals_caught = 0;

// The fake browser reads the listener's answer to its end, however late it
// comes: a signal meanwhile (a child's end, a timer) does not cut it off.
TEST(SignInLoopback, TheFakeBrowserReadsTheAnswerToItsEndThroughASignal) {
  struct sigaction counting {}, previous{};
  counting.sa_handler = [](int) { ++g_signals_caught; };
  // Lets the kernel resume many interrupted calls by itself. A receive on a socket with a timeout
  // is not among them and still fails with EINTR.
  counting.sa_flags = SA_RESTART;
  sigemptyset(&counting.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &counting, &previous), 0);
  auto listener = loopback::Listener::open();
  ASSERT_TRUE(listener.ok());
  const int port = listener->port();
  // The thread is needed under two names: pthread_kill takes the pthread_t, while the path under
  // /proc takes the kernel's thread number. The number is stored after the promise is kept, so it
  // can still be 0 for a moment, which the wait below allows for.
  std::promise<pthread_t> reader_thread;
  std::atomic<pid_t> reader = 0;
  auto browser = std::async(std::launch::async, [&] {
    reader_thread.set_value(::pthread_self());
    reader = ::gettid();
    return http_get(port, "/?code=c&state=s");
  });
  const pthread_t to_signal = reader_thread.get_future().get();
  // Returns with the connection open and unanswered, which is what keeps the browser in its read.
  auto redirect = listener->wait_for_redirect(flow::new_client(), "s", kNoDeadline);
  ASSERT_TRUE(redirect.ok()) << redirect.error().message;
  // The request is in: the browser waits for the answer.
  ASSERT_TRUE(dori::testsupport::eventually([&] { return reader != 0 && sleeping(reader); }));
  // The signal has to be handled before the page goes out; otherwise the answer could arrive first
  // and the read would never be interrupted. Hence the count is noted, the signal sent and the
  // rise awaited.
  const int before = g_signals_caught;
  ASSERT_EQ(::pthread_kill(to_signal, SIGUSR1), 0);
  ASSERT_TRUE(dori::testsupport::eventually([&] { return g_signals_caught > before; }));
  loopback::send_page(redirect->connection, "<h1>Late</h1>");
  // The browser reads until the connection closes, so get() below depends on this reset.
  redirect->connection.reset();
  const std::string answer = browser.get();
  ::sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_NE(answer.find("\r\n\r\n<h1>Late</h1>"), std::string::npos) << answer;
}

TEST(SignInLoopback, CancelIsSeenWhileAHeadIsAwaited) {
  dori::testsupport::FakeClock clock;  // the connections' time limits never run out
  auto listener = loopback::Listener::open();
  ASSERT_TRUE(listener.ok());
  const auto client = flow::new_client();
  // Two unfinished clients: one sends part of a head, the other connects and stays silent. The
  // cancel has to get past both.
  Trickler slow(listener->port());
  Trickler silent(listener->port());
  slow.send_byte();
  auto waiting = std::async(std::launch::async, [&] { return listener->wait_for_redirect(client, "s", kNoDeadline); });
  // Each byte is taken in before the next; the cancel ends the wait with
  // neither connection sending anything more.
  while (slow.sent() < 3) {
    ASSERT_TRUE(slow.taken_in());
    slow.send_byte();
  }
  ASSERT_TRUE(slow.taken_in());
  flow::cancel(client);
  // Waits with a limit, so a cancel that goes unnoticed is reported here as a failed check.
  EXPECT_EQ(waiting.wait_for(dori::testsupport::kGenerousWait), std::future_status::ready);
  EXPECT_EQ(slow.sent(), 3u);  // ended while the client still trickled
  EXPECT_TRUE(silent.cut_off());
  EXPECT_EQ(silent.answer, "");
  auto result = waiting.get();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, "Sign-in interrupted.");
  EXPECT_TRUE(result.error().cancelled);
  EXPECT_TRUE(slow.cut_off());
  EXPECT_EQ(slow.answer, "");  // no answer to a cancelled sign-in
}

TEST(SignInLoopback, QueryDecoding) {
  struct Case {
    const char* query;
    const char* name;
    std::optional<std::string> value;
  };
  // The first of two equal names wins, and names are decoded as values are, so "sta%74e" is found
  // as "state". A percent sign without two hexadecimal digits stays as written. A byte that is not
  // valid UTF-8 becomes U+FFFD, while the valid pair C3 A9 is kept. A name without "=" has an
  // empty value, which differs from an absent name.
  const Case cases[] = {
      {"code=a%2Fb+c&state=s", "code", "a/b c"},
      {"state=first&state=second", "state", "first"},
      {"sta%74e=x", "state", "x"},
      {"code=100%&x=%zz%4", "code", "100%"},
      {"x=%zz%4", "x", "%zz%4"},
      {"bad=%FF%C3%A9", "bad", "\xEF\xBF\xBD\xC3\xA9"},
      {"flag&code=", "flag", ""},
      {"flag&code=", "code", ""},
      {"code=1", "state", std::nullopt},
      {"", "code", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(loopback::query_param(c.query, c.name), c.value) << c.query << " / " << c.name;
  }
}

TEST(SignInLoopback, PageShowsTextLiterally) {
  // The apostrophe is left as it is, so the result suits element text and attributes in double
  // quotes, but not attributes in single quotes.
  EXPECT_EQ(loopback::html_escape(R"(<b>"Tom" & 'Jerry'</b>)"), "&lt;b&gt;&quot;Tom&quot; &amp; 'Jerry'&lt;/b&gt;");
  // The page builder escapes the title and the message itself, so callers pass plain text; text
  // escaped beforehand would show its entities to the reader.
  const std::string page = loopback::reply_page(false, "A <b>\"title\"</b>", "Fish & <chips>");
  EXPECT_NE(page.find("<title>Dori Client - A &lt;b&gt;&quot;title&quot;&lt;/b&gt;</title>"), std::string::npos);
  EXPECT_NE(page.find("<p>Fish &amp; &lt;chips&gt;</p>"), std::string::npos);
  EXPECT_EQ(page.find("<chips>"), std::string::npos);
  // The first argument picks the look: the page for false carries this colour, and the one for
  // true a check mark.
  EXPECT_NE(page.find("#FF5C7A"), std::string::npos);
  EXPECT_NE(loopback::reply_page(true, "t", "m").find("&#10003;"), std::string::npos);
}

}  // namespace
