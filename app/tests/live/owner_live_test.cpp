// The Owner page in the launcher's real window on an X server (run under
// Xvfb), driven with xdotool: staff open it from the Store's crown, change
// a price and save it; build a bundle at 20% off; give a player coins and
// settle a report.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/launcher/screens/owner/view.hpp"
#include "dori/net/core/context.hpp"
#include "live/live_shell.hpp"

namespace dori_launcher::testing {
namespace {

using dori::testsupport::RecordedRequest;
using dori::testsupport::Reply;
using dori_core::Json;
namespace view = screens::owner::view;

// The prices carry the bundle test's sums: 1200 + 800 = 2000 apart, and 1600 at 20% off. Ember
// Wings starts as "testing", so a "Released" badge in its row has to come from the save.
constexpr const char* kCatalog = R"({"items":[
  {"id":"wings_ember","name":"Ember Wings","status":"testing","price":1200},
  {"id":"wings_frost","name":"Frost Wings","status":"released","price":800}],"bundles":[],"collections":[]})";

// The service the page talks to; every write answers with what it got.
void route_service(dori::testsupport::FixtureServer& server) {
  server.route("GET", "/v1/store/wallet", Reply::json(R"({"balance":300,"owned":[],"owner":true})"));
  server.route("GET", "/v1/store/catalog", Reply::json(R"({"items":[],"coinPacks":[]})"));
  server.route("GET", "/v1/rewards", Reply::json("{}"));
  server.route("GET", "/v1/admin/cosmetics", Reply::json(kCatalog));
  // Sends the posted item back with its status turned to "released". The price in the reply is the
  // one the page sent, while the status is the service's own, which lets the test see that the
  // reply reached the row.
  server.route("POST", "/v1/admin/cosmetics/item", [](const RecordedRequest& r) {
    Json item = Json::parse(r.body)["item"];
    item["status"] = "released";
    return Reply::json(item.dump());
  });
  server.route("POST", "/v1/admin/cosmetics/bundle", Reply::json(R"({"ok":true})"));
  server.route("POST", "/v1/admin/store/lookup",
               Reply::json(R"({"uuid":"u-1","username":"Steve","balance":1000,"owned":[]})"));
  // The reply is fixed and does not read the amount: the lookup says 1000 and this says 1100,
  // which fits only the "+100" button.
  server.route("POST", "/v1/admin/store/coins",
               Reply::json(R"({"uuid":"u-1","username":"Steve","balance":1100,"owned":[]})"));
  server.route("GET", "/v1/staff/reports",
               Reply::json(R"({"reports":[{"id":"r1","reporterName":"Steve","targetName":"Alex"}]})"));
}

// Searches the content host's last child only, so text in the rest of the window, such as a toast,
// does not count as being on the page.
std::optional<NodeId> on_page(Ui& u, const std::string& text) {
  const std::vector<NodeId> pages = u.children(content_host());
  return pages.empty() ? std::nullopt : find_text(u, pages.back(), text);
}

// Types into the node after a click on it.
void type_into(const dori_ui::app::Wake& wake, const std::string& window, NodeId field, const std::string& text) {
  click(wake, window, field);
  // Selects and deletes what the field holds; otherwise the typed text would join the old value
  // instead of replacing it.
  xdotool({"key", "ctrl+a", "BackSpace"});
  xdotool({"type", "--delay", "40", text});
}

TEST(LiveOwner, APriceIsSavedFromTheStoresOwnerPanel) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  route_service(shell.world().server);
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    // The tests in this file reach the page's state through the same `view::state()`, so it is
    // reset before the page opens and no section or half-made bundle carries over.
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      *view::state().borrow_mut() = view::OwnerState{};
      app::app()->net()->core->token->set("session-1");
      sign_in_steve();
      app::app()->navigate(u, "store");
    }));
    click_at_rest(wake, window, [](Ui& u) {
      const std::vector<NodeId> pages = u.children(content_host());
      if (pages.empty()) return NodeId{};
      // The button has only an icon and so no label to search for; its tooltip tells it apart from
      // the page's other icon buttons.
      for (const NodeId n : u.lookup_all(pages.back(), ".icon-only")) {
        const auto& tip = u.node(n)->tooltip;
        if (tip && tip->text && *tip->text == "Owner panel") return n;
      }
      return NodeId{};
    });
    NodeId row;
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const auto name = on_page(u, "Ember Wings");
      if (!name) return false;
      // Climbs three parents from the name's label to the item's whole row, which holds the price
      // field, the button and the badge. This count follows the row's nesting: a wrapper added or
      // removed around the name makes `row` a different node.
      row = *u.node(*u.node(*u.node(*name)->parent)->parent)->parent;
      return true;
    })) << "the Owner panel never showed";
    NodeId price;
    // Looking inside the row keeps Frost Wings' field out; the price must stay the row's first
    // text field.
    ASSERT_TRUE(on_ui(wake, [&](Ui& u) { price = u.lookup_all(row, "TextField").at(0); }));
    type_into(wake, window, price, "950");
    click_at_rest(wake, window, [&](Ui& u) { return u.lookup_all(row, ".primary-button").at(0); });
    // The toast is searched from the window's root because it lies outside the page. Toast and
    // badge must be seen in the same look, so the badge has to change while the toast is still up.
    EXPECT_TRUE(until_on_ui(wake, [&](Ui& u) {
      bool toast = false;
      for (const NodeId t : u.lookup_all(u.windows()[app::app()->shell_handles().window].root, ".toast")) {
        toast = toast || u.text(u.children(t).back()) == "Saved Ember Wings";
      }
      return toast && find_text(u, row, "Released").has_value();
    })) << "no toast and no new badge";
  });
  bool sent = false;
  for (const auto& r : shell.world().server.requests()) {
    // The price must go out as a JSON number: a quoted "950" would not match.
    sent = sent || (r.path == "/v1/admin/cosmetics/item" && r.body.find(R"("price":950)") != std::string::npos);
  }
  EXPECT_TRUE(sent);
}

TEST(LiveOwner, ABundleAtTwentyPercentOffGoesLive) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  route_service(shell.world().server);
  // Once created, the catalogue lists the bundle. Read by the server's
  // threads until the shell goes.
  std::atomic<bool> created{false};
  // Set after `route_service`, since these two routes have to take the place of the ones it gave
  // for the same paths.
  shell.world().server.route("POST", "/v1/admin/cosmetics/bundle", [&created](const RecordedRequest&) {
    created = true;
    return Reply::json(R"({"ok":true})");
  });
  shell.world().server.route("GET", "/v1/admin/cosmetics", [&created](const RecordedRequest&) {
    Json catalog = Json::parse(kCatalog);
    // The bundle is listed only after the POST has come in, so a catalogue read before that shows
    // none.
    if (created) catalog["bundles"].push_back({{"id", "duo"}, {"name", "Duo"}, {"price", 1600}, {"active", true},
                                               {"items", {"wings_ember", "wings_frost"}}});
    return Reply::json(catalog.dump());
  });
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      *view::state().borrow_mut() = view::OwnerState{};
      // Chosen before `navigate`, so that the page opens on its bundles.
      view::state().borrow_mut()->section = view::Section::Bundles;
      app::app()->net()->core->token->set("session-1");
      sign_in_steve();
      app::app()->navigate(u, "owner");
    }));
    click_label(wake, window, "New bundle");
    for (const char* name : {"Ember Wings", "Frost Wings"}) {
      // The click goes to the parent of the item's name, the node around the label.
      click_at_rest(wake, window, [name](Ui& u) {
        const auto label = on_page(u, name);
        return label ? *u.node(*label)->parent : NodeId{};
      });
    }
    // Both items are in before the discount is used: 1200 + 800 = 2000.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) { return on_page(u, "2 items  \u00b7  2,000 separately").has_value(); }));
    click_label(wake, window, "Use 20% off");
    // 20% off 2000 makes 1600, and the summary works back to the same 20%.
    ASSERT_TRUE(until_on_ui(wake, [](Ui& u) {
      return on_page(u, "2 items  \u00b7  2,000 separately  \u00b7  save 20%").has_value();
    }));
    click_label(wake, window, "Create bundle");
    EXPECT_TRUE(until_on_ui(wake, [](Ui& u) {
      const auto live = on_page(u, "Live");
      // The editor must have closed and the label must carry the green badge's class, so the word
      // "Live" elsewhere on the page is not enough.
      return !view::state().borrow()->editing_bundle.has_value() && live && u.has_class(*live, "badge-green");
    })) << "the new bundle's card never showed live";
  });
  std::string body;
  for (const auto& r : shell.world().server.requests()) {
    if (r.path == "/v1/admin/cosmetics/bundle") body = r.body;
  }
  // Compared as exact text, so key order counts too, and the items stand in the order they were
  // clicked. Id, name and description are empty because the test types none.
  EXPECT_EQ(body, R"({"id":"","name":"","description":"","price":1600,"items":["wings_ember","wings_frost"],)"
                  R"("active":true})");
}

TEST(LiveOwner, CoinsForAPlayerAndADismissedReport) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  ProbePort probe;
  LiveShell shell(probe.address());
  route_service(shell.world().server);
  // Read by the server's threads until the shell goes.
  std::atomic<bool> dismissed{false};
  // Answers with the report until it is resolved and with an empty list afterwards, so a page that
  // reads the list again agrees with the dismissal.
  shell.world().server.route("GET", "/v1/staff/reports", [&dismissed](const RecordedRequest&) {
    return Reply::json(dismissed ? R"({"reports":[]})"
                                 : R"({"reports":[{"id":"r1","reporterName":"Steve","targetName":"Alex"}]})");
  });
  shell.world().server.route("POST", "/v1/staff/reports/resolve", [&dismissed](const RecordedRequest&) {
    dismissed = true;
    return Reply::json(R"({"ok":true})");
  });
  shell.run([&](const dori_ui::app::Wake& wake, const std::string& window) {
    ASSERT_TRUE(on_ui(wake, [](Ui& u) {
      *view::state().borrow_mut() = view::OwnerState{};
      view::state().borrow_mut()->section = view::Section::Players;
      app::app()->net()->core->token->set("session-1");
      sign_in_steve();
      app::app()->navigate(u, "owner");
    }));
    NodeId query;
    // The field may not be there right after `navigate`, so the look is repeated until the page
    // has one, and its id is kept for the typing.
    ASSERT_TRUE(until_on_ui(wake, [&](Ui& u) {
      const std::vector<NodeId> pages = u.children(content_host());
      const auto fields = pages.empty() ? std::vector<NodeId>{} : u.lookup_all(pages.back(), "TextField");
      if (fields.empty()) return false;
      query = fields.front();
      return true;
    }));
    type_into(wake, window, query, "Steve");
    click_label(wake, window, "Look up");
    click_label(wake, window, "+100");
    // The lookup gave 1000, so "1,100" can show only once the coins have been given.
    EXPECT_TRUE(until_on_ui(wake, [](Ui& u) { return on_page(u, "1,100").has_value(); })) << "the balance stayed";

    // Reports: a dismissed report leaves the list.
    click_label(wake, window, "Reports");
    click_label(wake, window, "Dismiss");
    // Waits for the empty list's own text and not just for the card to go, since a page without
    // its reports yet would have no card either.
    EXPECT_TRUE(until_on_ui(wake, [](Ui& u) {
      return on_page(u, "No open reports. Chat reports from players land here (and in Discord, if the reports "
                        "webhook is set).")
          .has_value();
    })) << "the card stayed";
  });
}

}  // namespace
}  // namespace dori_launcher::testing
