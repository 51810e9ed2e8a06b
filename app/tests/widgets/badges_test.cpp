#include "dori/launcher/widgets/badges.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dori/core/data/badges.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/net/core/context.hpp"
#include "dori/net/http.hpp"
#include "dori/net/social/store.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::widgets {
namespace {

// The badge follows the file the OG badge's owner keeps for the data
// folder, read as that owner reads its flags: a missing "use" is off, as
// the account page's switch shows it.
TEST(OwnBadge, OgOnlyWhenEligibleAndTurnedOn) {
  struct Case {
    const char* file;  // null: no file
    const char* badge;
  } cases[] = {
      {R"({"eligible":true,"use":true})", "og"},     {R"({"eligible":"TRUE","use":"true"})", "og"},
      {R"({"eligible":true})", "dori"},              {R"({"eligible":true,"use":"no"})", "dori"},
      {R"({"eligible":true,"use":false})", "dori"},  {R"({"eligible":false,"use":true})", "dori"},
      {R"({"use":true})", "dori"},                   {"[true]", "dori"},
      {"{broken", "dori"},                           {nullptr, "dori"},
  };
  for (const auto& c : cases) {
    dori::testsupport::TempDir data;
    if (c.file) dori::testsupport::write_file(data.path() / "config" / "og-badge.json", c.file);
    EXPECT_EQ(own_badge(data.path()), c.badge) << (c.file ? c.file : "no file");
  }
}

// With a player signed in, the badge still follows the one file the
// account page and the thank-you offer write: a choice made after the
// first read shows, whichever player's folder the config reads go to.
TEST(OwnBadge, FollowsTheChoiceWithAPlayerSignedIn) {
  dori::testsupport::TempDir data;
  ASSERT_TRUE(dori_core::data::badges::save_og(data.path(), "eligible", true));
  ASSERT_TRUE(dori_core::data::badges::save_og(data.path(), "use", false));
  dori_core::data::cape_library::set_player("feedface");
  const struct SignOut {
    ~SignOut() { dori_core::data::cape_library::set_player(std::nullopt); }
  } sign_out;
  EXPECT_EQ(own_badge(data.path()), "dori");
  ASSERT_TRUE(dori_core::data::badges::save_og(data.path(), "use", true));
  EXPECT_EQ(own_badge(data.path()), "og") << "the choice made after the first read";
}

TEST(Rarity, NamedInAnyCaseElseByPriceBands) {
  auto shared = std::make_shared<dori_net::core::SharedCore>();
  dori_net::social::store::StoreState store(shared, dori_net::http::Agent());
  store.change_fields([](auto& fields) {
    fields.rarities["cape-a"] = "LEGENDARY";
    fields.rarities["cape-b"] = "shiny";
    fields.rarities["cape-c"] = "Mythic";
  });
  EXPECT_EQ(rarity_of(store, "cape-a", 0), Rarity::Legendary);
  EXPECT_EQ(rarity_of(store, "cape-b", 2000), Rarity::Epic);
  EXPECT_EQ(rarity_of(store, "cape-c", 0), Rarity::Mythic);
  EXPECT_EQ(rarity_of(store, "CAPE-A", 0), Rarity::Common);  // ids are exact

  struct Band {
    std::int64_t price;
    Rarity rank;
  } bands[] = {{-5, Rarity::Common},      {600, Rarity::Common},      {601, Rarity::Rare},
               {1500, Rarity::Rare},      {1501, Rarity::Epic},       {2500, Rarity::Epic},
               {2501, Rarity::Legendary}, {3000, Rarity::Legendary}, {3001, Rarity::Mythic}};
  for (const auto& b : bands) EXPECT_EQ(rarity_of(store, "unknown", b.price), b.rank) << b.price;
}

TEST(Badge, OgIsTwiceAsWideAndDrawnAtDoubleSize) {
  dori_ui::ui::Ui ui;
  res::clear_cache();
  const NodeId og = badge(ui, "og", 18);
  EXPECT_DOUBLE_EQ(ui.node(og)->kind.get<dori_ui::node::ImageViewData>()->fit_width, 36);
  EXPECT_TRUE(res::cached(res::image_key("badges/og.png", 72, 36)));
  static_cast<void>(badge(ui, "dori", 18));
  EXPECT_TRUE(res::cached(res::image_key("badges/dori.png", 36, 36)));

  const NodeId tag = name_tag(ui, "", "dori");
  const auto kids = ui.children(tag);
  ASSERT_EQ(kids.size(), 2u);
  EXPECT_TRUE(ui.node(kids[0])->kind.get<dori_ui::node::ImageViewData>()->image.has_value());
  EXPECT_TRUE(ui.has_class(tag, "name-tag"));
  EXPECT_TRUE(ui.has_class(kids[1], "name-tag-plain"));
}

}  // namespace
}  // namespace dori_launcher::widgets
