/*
 * Runs the name-style functions against a temporary data folder, comparing both the raw file text
 * and the values read back. Tests either save through the code under test or write the JSON by
 * hand, then read the flag and the style separately. Where the file holds nothing usable, reads
 * fall back to a disabled state and the default style.
 */
#include "dori/core/data/name_style.hpp"

#include <gtest/gtest.h>

#include "data/cosmetics_fixture.hpp"

namespace {

namespace name_style = dori_core::data::name_style;
namespace ns = dori_core::shared::name_style;
using cosmetics_test::Account;
using cosmetics_test::Folders;
using dori::testsupport::read_file;
using dori::testsupport::write_file;

class NameStyleFile : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return data() / "config" / "name-style.json"; }
  const std::filesystem::path& data() const { return folders_.env.data_dir; }

  Account account_;
  Folders folders_;
};

TEST_F(NameStyleFile, SavedCompactAndReadBack) {
  EXPECT_EQ(name_style::style(data()), ns::default_style());
  EXPECT_FALSE(name_style::enabled(data()));
  EXPECT_EQ(name_style::read_file(data()), std::nullopt);

  // The index is tied to the literal text below, so moving another preset to position 7 breaks the
  // comparison.
  ns::NameStyle glitch = ns::presets()[7].style;
  ASSERT_TRUE(name_style::save(data(), glitch, true));
  EXPECT_EQ(read_file(file()), R"({"enabled":true,"style":"1|glitch|16|b|00ffd0,ff2d7a,ffffff|19|ctn"})");
  EXPECT_EQ(name_style::style(data()), glitch);
  EXPECT_TRUE(name_style::enabled(data()));
  EXPECT_FALSE(std::filesystem::exists(data() / "config" / "locker-show.json"));
}

TEST_F(NameStyleFile, LooselyTypedMembersAndBrokenFiles) {
  const struct {
    const char* content;
    bool enabled;
    bool default_style;
  } cases[] = {
      {R"({"enabled": "True", "style": "1|mint|10||3ddc97|18|ctn"})", true, true},  // mint is no effect
      {R"({"enabled": "tRUE", "style": "1|solid|10||3ddc97|18|ctn"})", true, false},
      {R"({"enabled": 1, "style": null})", false, true},
      {R"({"enabled": " true", "style": 7})", false, true},
      {R"({"enabled": true})", true, true},
      {R"(["enabled"])", false, true},
      {"{\"enabled\": true, \"style\": \"\xff\"}", false, true},  // not UTF-8
      {"not json", false, true},
  };
  // The flag and the style fall back separately: a file with just enabled set to true is enabled
  // with the default style, while a file that fails to parse loses both.
  for (const auto& c : cases) {
    write_file(file(), c.content);
    EXPECT_EQ(name_style::enabled(data()), c.enabled) << c.content;
    EXPECT_EQ(name_style::style(data()) == ns::default_style(), c.default_style) << c.content;
  }
}

TEST_F(NameStyleFile, AFailedSaveIsReported) {
  account_.break_folder(data());
  EXPECT_FALSE(name_style::save(data(), ns::default_style(), true));
}

}  // namespace
