// The social client's events reaching the social event handler in the
// started shell, in arrival order and with their codes, and the two buttons
// of the OG badge offer storing the choice and closing it.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/core/json.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/screens/social/events.hpp"
#include "dori/ui/dialog/dialog.hpp"
#include "start/friends_world.hpp"

namespace dori_launcher::screens::social_events {
namespace {

using Seen = std::pair<std::string, std::optional<std::string>>;

class SocialEvents : public ::testing::Test {
 protected:
  SocialEvents() {
    set_handler([this](dori_ui::ui::Ui&, const std::string& type, const std::optional<std::string>& code) {
      seen_.emplace_back(type, code);
    });
  }
  ~SocialEvents() override { set_handler(nullptr); }
  // The event as the social client hands it to its listeners.
  void event(const std::string& type, std::optional<std::string> code = std::nullopt) {
    dori_net::social::Event e = dori_net::social::Event::make(type);
    e.text = std::move(code);
    for (const auto& listener : w_.social().event_listeners()) (*listener)(e);
  }

  testing::FriendsWorld w_;
  std::vector<Seen> seen_;
};

TEST_F(SocialEvents, EveryEventReachesTheHandlerInOrderWithItsCode) {
  event("web_code");
  event("staff_code", "123456");
  event("og_badge");
  EXPECT_TRUE(seen_.empty()) << "handled in a later task of the UI thread";
  w_.settle();
  EXPECT_EQ(seen_, (std::vector<Seen>{{"web_code", std::nullopt}, {"staff_code", "123456"}, {"og_badge", std::nullopt}}));
}

TEST_F(SocialEvents, TheBadgeOfferStoresTheChoiceAndCloses) {
  for (const bool use : {true, false}) {
    dori_ui::dialog::DialogSpec spec;
    spec.content = "Thanks for being here early";
    spec.buttons = {{"Use the OG badge", 'O'}, {"Keep the normal badge", 'C'}};
    dori_ui::dialog::DialogHandle offer = dori_ui::dialog::build(w_.ui(), spec);
    std::vector<dori_ui::dialog::DialogResult> results;
    *offer.on_result = [&results](dori_ui::ui::Ui&, dori_ui::dialog::DialogResult r) { results.push_back(r); };
    app::show_over_shell(w_.ui(), offer);
    choose_og_badge(w_.ui(), offer.popup, offer.on_result, use);
    EXPECT_FALSE(*offer.popup) << "closed";
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0]) << "without a result";
    const auto stored = dori::testsupport::read_file(w_.shell.data_dir() / "config/og-badge.json");
    EXPECT_EQ(dori_core::Json::parse(stored).at("use"), use);
    w_.settle();
  }
}

}  // namespace
}  // namespace dori_launcher::screens::social_events
