// A save of a one-choice equip file (the name style, the pet, the cloak)
// keeps a file it could not read aside before it writes the new choice.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "data/cosmetics_fixture.hpp"
#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/data/name_style.hpp"
#include "dori/core/data/pets.hpp"

namespace {

namespace fs = std::filesystem;
namespace data = dori_core::data;

// The files beside `file` that hold a set-aside copy.
std::vector<fs::path> set_aside(const fs::path& file) {
  std::vector<fs::path> out;
  // The search stays in the file's own folder. The prefix is the full file name plus ".broken-",
  // so the file itself does not match and whatever suffix follows is accepted.
  for (const auto& entry : fs::directory_iterator(file.parent_path()))
    if (entry.path().filename().string().starts_with(file.filename().string() + ".broken-")) out.push_back(entry.path());
  return out;
}

TEST(EquipSaves, AnUnreadableFileIsKeptAsideBeforeTheNewChoiceIsWritten) {
  const struct {
    const char* file;
    std::function<dori::Status(const dori_core::Env&)> save;
  } kinds[] = {
      {"name-style.json",
       [](const dori_core::Env& env) {
         return data::name_style::save(env.data_dir, dori_core::shared::name_style::default_style(), true);
       }},
      {"pets.json", [](const dori_core::Env& env) { return data::pets::set_equipped(env.data_dir, "ember"); }},
      {"cosmetics-cape.json",
       [](const dori_core::Env& env) { return data::cape_library::set_equipped(env, std::string("cape_a")); }},
  };
  for (const auto& kind : kinds) {
    // Three ways to be unreadable: JSON cut off inside a string, valid JSON whose root is an array
    // and not an object, and bytes that are not UTF-8 text.
    for (const char* unreadable : {"{\"style\": \"1|glitch", "[\"not an object\"]", "\xff\xfe"}) {
      SCOPED_TRACE(std::string(kind.file) + " holding " + unreadable);
      // Built inside the loops, so each of the nine passes has its own folders and a copy kept by
      // one pass is not counted by the next.
      cosmetics_test::Account account;
      cosmetics_test::Folders folders;
      const fs::path file = folders.env.data_dir / "config" / kind.file;
      dori::testsupport::write_file(file, unreadable);

      ASSERT_TRUE(kind.save(folders.env));
      const std::vector<fs::path> kept = set_aside(file);
      // This has to end the test on a mismatch, because front() on an empty vector is undefined. A
      // count of one also rules out a second copy from the same save.
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_EQ(dori::testsupport::read_file(kept.front()), unreadable);
      EXPECT_NE(dori::testsupport::read_file(file), unreadable);
    }
  }
}

TEST(EquipSaves, AReadableFileIsReplacedWithNothingSetAside) {
  cosmetics_test::Account account;
  cosmetics_test::Folders folders;
  const fs::path file = folders.env.data_dir / "config" / "pets.json";
  // This content parses as an object, so the save may overwrite it and no copy is expected.
  dori::testsupport::write_file(file, R"({"pet":"fox"})");
  ASSERT_TRUE(data::pets::set_equipped(folders.env.data_dir, "ember"));
  EXPECT_EQ(dori::testsupport::read_file(file), R"({"pet":"ember"})");
  EXPECT_TRUE(set_aside(file).empty());
}

}  // namespace
