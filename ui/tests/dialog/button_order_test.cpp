/*
 * Checks how a dialog's buttons are ordered and which codes confirm or cancel. A code maps to a
 * rank, the buttons are sorted by it, and equal ranks keep their listed order.
 */
#include "dori/ui/dialog/button_order.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dori_ui::dialog {
namespace {

// Codes are case-sensitive: 'O' ranks 13, but 'o' is unknown and ranks 5 like 'U'. Ranks need not
// be consecutive, as 'R' at 15 follows 'O' at 13.
TEST(ButtonRank, FollowsTheOrderTextAndRanksUnknownCodesAsU) {
  const struct {
    char code;
    std::size_t rank;
  } cases[] = {{'L', 0}, {'_', 1}, {'H', 2}, {'E', 3}, {'+', 4}, {'U', 5}, {'N', 6},  {'Y', 7},  {'A', 8},
               {'C', 9}, {'B', 10}, {'X', 11}, {'I', 12}, {'O', 13}, {'R', 15}, {'o', 5}, {'7', 5}, {'\0', 5}};
  // The code is printed as a number so that '\0' is readable in a failure.
  for (const auto& c : cases) EXPECT_EQ(button_rank(c.code), c.rank) << "code " << int(c.code);
}

// The codes of the buttons, in order, as one text.
std::string codes_after_ordering(std::vector<DialogButton> buttons) {
  order_buttons(buttons);
  std::string out;
  for (const DialogButton& b : buttons) out += b.label;
  return out;
}

// In the third case x1, U2 and 91 all rank 5 and stay as listed, between L at 0 and O at 13.
TEST(OrderButtons, SortsByRankAndKeepsTheListedOrderAmongEquals) {
  // Each label names its code and its listed position.
  const struct {
    std::vector<DialogButton> listed;
    std::string expected;
  } cases[] = {
      {{{"O", 'O'}, {"U", 'U'}, {"C", 'C'}}, "UCO"},
      {{{"C1", 'C'}, {"C2", 'C'}}, "C1C2"},
      {{{"O", 'O'}, {"x1", 'x'}, {"U2", 'U'}, {"91", '9'}, {"L", 'L'}}, "Lx1U291O"},
      {{{"R", 'R'}, {"Y", 'Y'}, {"N", 'N'}, {"A", 'A'}, {"H", 'H'}}, "HNYAR"},
      {{{"O", 'O'}}, "O"},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(codes_after_ordering(c.listed), c.expected);
}

TEST(ButtonRoles, DefaultAndCancelCodes) {
  for (char c : std::string("AOY")) EXPECT_TRUE(is_default_code(c)) << c;
  for (char c : std::string("CN")) EXPECT_TRUE(is_cancel_code(c)) << c;
  for (char c : std::string("ULRaoc")) EXPECT_FALSE(is_default_code(c) || is_cancel_code(c)) << c;
  EXPECT_TRUE(is_cancel_code(ButtonType::close.code));
  std::vector<DialogButton> bar{{"OK", 'O'}, ButtonType::close};
  order_buttons(bar);
  // Both cancel codes rank before 'O', so Close moves ahead of OK.
  EXPECT_EQ(bar.front().label, "Close");
}

}  // namespace
}  // namespace dori_ui::dialog
