/*
 * Checks how a server's message of the day is broken into runs of text that share one style. Input
 * is either a plain string with section-sign codes or a tree of JSON components, and both end in
 * the same flat list. Most behaviour sits in a table of named cases, each giving the JSON and the
 * exact runs expected; the legacy-code routine is also called directly with a style and a list
 * that already has content.
 */
#include "dori/net/net/motd.hpp"

#include <gtest/gtest.h>

#include "dori/core/json.hpp"

namespace dori_net::net::motd {

// Readable failures: the text and the style of a run.
void PrintTo(const Run& run, std::ostream* os) {
  // GoogleTest finds this printer by argument-dependent lookup, so it must stay in the namespace
  // of Run.
  const auto& s = run.style;
  *os << '"' << run.text << "\" " << std::hex << s.color << (s.bold ? " b" : "") << (s.italic ? " i" : "")
      << (s.underlined ? " u" : "") << (s.strikethrough ? " s" : "");
}

}  // namespace dori_net::net::motd

namespace {

using MotdRun = dori_net::net::motd::Run;
using dori_net::net::motd::Style;
namespace motd = dori_net::net::motd;

// Colours are alpha, red, green and blue from the top byte down, with alpha always FF in these
// expectations.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kGreen = 0xFF55FF55;
constexpr std::uint32_t kRed = 0xFFFF5555;
constexpr std::uint32_t kGold = 0xFFFFAA00;

// A style from a colour and flag letters: b bold, i italic, u underlined, s strikethrough.
Style st(std::uint32_t color, std::string_view flags = "") {
  // Letters may come in any order, and flags not named stay off, so "bsui" sets all four.
  Style s;
  s.color = color;
  s.bold = flags.find('b') != std::string_view::npos;
  s.italic = flags.find('i') != std::string_view::npos;
  s.underlined = flags.find('u') != std::string_view::npos;
  s.strikethrough = flags.find('s') != std::string_view::npos;
  return s;
}


struct MotdCase {
  // Becomes part of the test's name, so it must be unique and use only letters, digits and
  // underscores.
  const char* name;
  const char* json;
  std::vector<MotdRun> expected;
};

class MotdParse : public ::testing::TestWithParam<MotdCase> {};

TEST_P(MotdParse, GivesTheRuns) {
  const auto value = dori_core::Json::parse(GetParam().json);
  const auto runs = motd::parse(&value);
  // Whole lists are compared, so an extra empty run or a split in the wrong place fails as well as
  // a wrong style.
  EXPECT_EQ(runs, GetParam().expected);
}

// A colour code clears the style flags, so "§l§obold§cred" ends in plain red. Reset goes back to
// the component's own style, which is white only for a bare string. Codes that aren't understood
// stay in the text. In components, an unusable colour keeps the inherited one, and text comes
// before extra whatever the key order. In "flag_values" the string "yes" and the number 1 switch
// an inherited flag off, while null and an array leave it inherited.
INSTANTIATE_TEST_SUITE_P(
    Values, MotdParse,
    ::testing::Values(
        // Legacy codes in a plain string.
        MotdCase{"plain", R"("A Minecraft Server")", {{"A Minecraft Server", st(kWhite)}}},
        MotdCase{"color_then_bold", R"("§aHello §lWorld")", {{"Hello ", st(kGreen)}, {"World", st(kGreen, "b")}}},
        MotdCase{"codes_ignore_case", R"("§Lbold §Ccaps")", {{"bold ", st(kWhite, "b")}, {"caps", st(kRed)}}},
        MotdCase{"all_style_codes", R"("§l§m§n§ox")", {{"x", st(kWhite, "bsui")}}},
        MotdCase{"obfuscated_is_text", R"("a§kb")", {{"a§kb", st(kWhite)}}},
        MotdCase{"section_at_end", R"("end§")", {{"end§", st(kWhite)}}},
        MotdCase{"doubled_section", R"("§§cred")", {{"§", st(kWhite)}, {"red", st(kRed)}}},
        MotdCase{"non_ascii_after_section", R"("§éx")", {{"§éx", st(kWhite)}}},
        MotdCase{"color_clears_flags", R"("§l§obold§cred")", {{"bold", st(kWhite, "bi")}, {"red", st(kRed)}}},
        MotdCase{"reset_to_white", R"("§c§lx§ry")", {{"x", st(kRed, "b")}, {"y", st(kWhite)}}},
        MotdCase{"codes_only", R"("§a§l")", {}},
        MotdCase{"empty_string", R"("")", {}},
        MotdCase{"null", "null", {}},
        // Components.
        MotdCase{"reset_returns_to_component_style",
                 R"({"text":"a§cb§rc","color":"gold","italic":true})",
                 {{"a", st(kGold, "i")}, {"b", st(kRed)}, {"c", st(kGold, "i")}}},
        MotdCase{"hex_color_and_string_flag", R"({"text":"hi","color":"#FF8000","bold":"TRUE"})",
                 {{"hi", st(0xFFFF8000, "b")}}},
        MotdCase{"short_hex_keeps_color", R"({"color":"gold","extra":[{"text":"x","color":"#F80A"}]})",
                 {{"x", st(kGold)}}},
        MotdCase{"bad_hex_keeps_color", R"({"color":"red","extra":[{"text":"x","color":"#GG0000"}]})",
                 {{"x", st(kRed)}}},
        MotdCase{"unknown_and_uppercase_names_keep_color",
                 R"({"color":"red","extra":[{"text":"a","color":"Gold"},{"text":"b","color":"pink"}]})",
                 {{"a", st(kRed)}, {"b", st(kRed)}}},
        MotdCase{"extra_strings_inherit", R"({"text":"","color":"green","underlined":true,"extra":["one","two"]})",
                 {{"one", st(kGreen, "u")}, {"two", st(kGreen, "u")}}},
        MotdCase{"text_before_extra_whatever_the_key_order",
                 R"({"extra":[{"text":"2","strikethrough":true}],"text":"1","bold":true})",
                 {{"1", st(kWhite, "b")}, {"2", st(kWhite, "bs")}}},
        MotdCase{"flag_values",
                 R"({"bold":true,"italic":true,"underlined":true,"strikethrough":true,"extra":[
                     {"text":"a","bold":"yes","italic":1,"underlined":null,"strikethrough":[]}]})",
                 {{"a", st(kWhite, "us")}}},
        MotdCase{"number_text", R"({"text":42})", {{"42", st(kWhite)}}},
        MotdCase{"top_level_array", R"(["§ax",{"text":"y","color":"red"},7,true,null])",
                 {{"x", st(kGreen)}, {"y", st(kRed)}, {"7", st(kWhite)}, {"true", st(kWhite)}}},
        MotdCase{"nested_object_text_ignored", R"({"text":{"text":"no"},"translate":"x"})", {}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A null pointer stands for an absent field, a different case from the JSON null in the table;
// both give no runs.
TEST(MotdParse, MissingValueGivesNothing) { EXPECT_TRUE(motd::parse(nullptr).empty()); }

TEST(MotdAppendLegacy, StartsFromTheGivenStyleAndAppends) {
  std::vector<MotdRun> runs{{"before", st(kWhite)}};
  // The given style is gold and bold. The underline code adds to it for y, and reset returns z to
  // gold and bold, not to white. The run already in the list must stay untouched.
  motd::append_legacy("x§ny§rz", st(kGold, "b"), runs);
  EXPECT_EQ(runs, (std::vector<MotdRun>{{"before", st(kWhite)}, {"x", st(kGold, "b")}, {"y", st(kGold, "bu")},
                                    {"z", st(kGold, "b")}}));
}

}  // namespace
