#include "dori/launcher/data/active_modules.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dori/testsupport/temp_home.hpp"

namespace dori_launcher::app {
namespace {

using Names = std::optional<std::vector<std::string>>;

TEST(ActiveModules, TrimmedNonEmptyLinesInFileOrder) {
  const struct {
    const char* name;
    std::optional<std::string> file;
    Names want;
  } cases[] = {
      {"lines", "Zoom\n\n  Freelook \r\nHud", std::vector<std::string>{"Zoom", "Freelook", "Hud"}},
      {"carriage returns", "Zoom\r\nHud\r\n", std::vector<std::string>{"Zoom", "Hud"}},
      {"empty", "", std::vector<std::string>{}},
      {"not UTF-8", "Zoom\n\xff\xfe\n", std::nullopt},
      {"missing", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    dori::testsupport::TempDir game;
    if (c.file) dori::testsupport::write_file(game / "config/dado-divovu/active-modules.txt", *c.file);
    EXPECT_EQ(read_active_modules(game.path()), c.want) << c.name;
  }
}

}  // namespace
}  // namespace dori_launcher::app
