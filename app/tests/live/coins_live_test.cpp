// The coins page in the launcher's real window on an X server (run under
// Xvfb), driven with xdotool: the top bar's coins pill opens it, a click on
// a pack opens the payment page in the (fake) browser, and once the order is
// paid the status line says so and the pill shows the new balance.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dori/launcher/app/coins.hpp"
#include "dori/net/core/context.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

using dori::testsupport::Reply;

// Waits in real time until the file records exactly these arguments.
bool recorded(const std::filesystem::path& file, const std::vector<std::string>& args) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < end) {
    if (std::filesystem::exists(file) && dori::testsupport::recorded_args(file) == args) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::vector<NodeId> coin_packs(Ui& u) {
  const std::vector<NodeId> pages = u.children(content_host());
  return pages.empty() ? std::vector<NodeId>{} : u.lookup_all(pages.back(), ".coins-pack");
}

TEST(LiveCoins, APackIsBoughtInTheBrowserAndThePillFollows) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  dori::testsupport::TempDir bin;
  const std::filesystem::path opened = bin.path() / "opened";
  dori::testsupport::write_script(bin.path(), "xdg-open", "printf '%s\\n' \"$1\" >> '" + opened.string() + "'");
  const dori::testsupport::ScopedEnv path{"PATH", bin.path().string() + ":/usr/bin:/bin"};
  // Read by the server's threads until the shell goes.
  std::atomic<int> polls{0};
  ProbePort probe;
  LiveShell shell(probe.address());
  auto& server = shell.world().server;
  // The wallet holds the coins once the order says "paid".
  server.route("GET", "/v1/store/wallet", [&polls](const dori::testsupport::RecordedRequest&) {
    return Reply::json(polls >= 2 ? R"({"balance":1300,"owned":[]})" : R"({"balance":300,"owned":[]})");
  });
  server.route("GET", "/v1/store/catalog", Reply::json(R"({"currency":"EUR","checkoutEnabled":true,"items":[],
    "coinPacks":[{"id":"p1","coins":500,"price":4.99},{"id":"p2","coins":1000,"bonus":100,"price":9.99}]})"));
  server.route("GET", "/v1/rewards", Reply::json("{}"));
  server.route("POST", "/v1/store/checkout",
               Reply::json(R"({"orderId":"o1","checkoutUrl":"https://pay.example.test/o/1"})"));
  server.route("GET", "/v1/store/order", [&polls](const dori::testsupport::RecordedRequest&) {
    return ++polls >= 2 ? Reply::json(R"({"balance":1300,"status":"paid","coins":1000})")
                        : Reply::json(R"({"balance":300,"status":"pending"})");
  });
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      app::app()->net()->core->token->set("session-1");
      sign_in_steve();
      app::refresh_coins(app::app(), u);
    }));
    click_at_rest(wake, window, [](Ui&) { return app::app()->shell_handles().top_bar->coins_label; });
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return coin_packs(u).size() == 2; })) << "the coins page never showed";
    click_at_rest(wake, window, [](Ui& u) {
      const auto packs = coin_packs(u);
      return packs.empty() ? NodeId{} : u.children(packs[1]).back();
    });
    ASSERT_TRUE(recorded(opened, {"https://pay.example.test/o/1"})) << "the browser was not asked for the payment page";
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      const std::vector<NodeId> pages = u.children(content_host());
      if (pages.empty()) return false;
      for (const NodeId n : u.lookup_all(pages.back(), ".t-strong")) {
        if (u.text(n) == "Payment received - 1000 coins added. Thank you!") return true;
      }
      return false;
    })) << "the payment never showed as received";
    EXPECT_TRUE(until_on_ui(wake, [](Ui& u) {
      return u.text(app::app()->shell_handles().top_bar->coins_label).find("1,300") != std::string::npos;
    })) << "the coins pill kept the old balance";
  });
}

// The Store page's rewards strip: a click on its claim button disables the
// button while the claim runs, then the strip is built again as claimed.
TEST(LiveCoins, TheStripClaimsInPlace) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  // Read by the server's threads until the shell goes.
  std::atomic<bool> claimed{false};
  std::atomic<bool> release{false};
  ProbePort probe;
  LiveShell shell(probe.address());
  auto& server = shell.world().server;
  server.route("GET", "/v1/store/wallet", Reply::json(R"({"balance":300,"owned":[]})"));
  server.route("GET", "/v1/store/catalog", Reply::json(R"({"coinPacks":[]})"));
  server.route("GET", "/v1/rewards", [&claimed](const dori::testsupport::RecordedRequest&) {
    return Reply::json(claimed ? R"({"loginClaimed":true,"streak":3})"
                               : R"({"loginClaimable":true,"loginCoins":12,"streak":3})");
  });
  // The claim waits until the test saw its button disabled.
  server.route("POST", "/v1/rewards/login", [&](const dori::testsupport::RecordedRequest&) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!release && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    claimed = true;
    return Reply::json(R"({"balance":312})");
  });
  const auto in_strip = [](Ui& u, const std::string& text) -> std::optional<NodeId> {
    const std::vector<NodeId> pages = u.children(content_host());
    if (pages.empty()) return std::nullopt;
    for (const NodeId strip : u.lookup_all(pages.back(), ".rewards-strip")) {
      if (auto hit = find_text(u, strip, text)) return hit;
    }
    return std::nullopt;
  };
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      app::app()->net()->core->token->set("session-1");
      sign_in_steve();
      app::app()->navigate(u, "store");
    }));
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return in_strip(u, "Claim +12").has_value(); }))
        << "the strip never showed";
    click_when_still(wake, window, [&](Ui& u) { return in_strip(u, "Claim +12"); });
    EXPECT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto button = in_strip(u, "Claim +12");
      return button && u.node(*button)->disabled;
    })) << "the button stayed enabled while its claim ran";
    release = true;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) { return in_strip(u, "Claimed").has_value(); }))
        << "the strip was not built again";
    EXPECT_TRUE(on_ui(wake, [&](Ui& u) { EXPECT_TRUE(in_strip(u, "Day 4 in a row")); }));
  });
  release = true;
}

}  // namespace
}  // namespace dori_launcher::testing
