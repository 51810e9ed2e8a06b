#include "dori/launcher/shell/home_search.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dori_launcher::shell::home_search {
namespace {

std::vector<std::string> titles(const std::vector<SearchEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.title);
  return out;
}

TEST(HomeSearch, EveryWordMatchesTitleSubtitleOrKeywordsInIndexOrder) {
  const std::vector<SearchEntry> index = {
      {"Survival", "Fabric 1.21.4", "1.21.4 fabric", nullptr, nullptr},
      {"Servers", "Page", "multiplayer", nullptr, nullptr},
      {"Old world", "Fabric 1.20.1", "1.20.1 fabric", nullptr, nullptr},
      {"Home", "Page", "start", nullptr, nullptr},
  };
  const struct {
    const char* query;
    std::vector<std::string> want;
  } cases[] = {
      {"", {"Survival", "Servers", "Old world", "Home"}},
      {" \t ", {"Survival", "Servers", "Old world", "Home"}},
      {"  SERVERS  ", {"Servers"}},
      {"1.21 fabric", {"Survival"}},
      {"fabric 1.21", {"Survival"}},
      {"page", {"Servers", "Home"}},
      {"nothing here", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(titles(filter(index, c.query)), c.want) << "'" << c.query << "'";
}

TEST(HomeSearch, UpAndDownWrapAndScrollOnlyLongLists) {
  const struct {
    std::size_t selected;
    std::size_t n;
    bool down;
    std::size_t want;
    double scroll;
  } cases[] = {
      {11, 12, true, 0, 0.0},   // Down on the last wraps to the top
      {0, 12, false, 11, 1.0},  // Up on the first selects the last, scrolled down
      {4, 5, true, 0, 0.0},     // a short list stays at the top
      {0, 5, false, 4, 0.0},
      {0, 0, true, 0, 0.0},     // nothing to move between
  };
  for (const auto& c : cases) {
    const std::size_t next = step(c.selected, c.n, c.down);
    EXPECT_EQ(next, c.want) << c.selected << "/" << c.n;
    EXPECT_DOUBLE_EQ(scroll_position(next, c.n), c.scroll) << c.selected << "/" << c.n;
  }
}

TEST(HomeSearch, PopupHeightShowsNineRowsAtMost) {
  EXPECT_EQ(popup_height(0), 58);
  EXPECT_EQ(popup_height(5), 5 * 46 + 12);
  EXPECT_EQ(popup_height(12), 426);
  EXPECT_TRUE(store_items().empty());
}

}  // namespace
}  // namespace dori_launcher::shell::home_search
