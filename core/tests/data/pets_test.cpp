/*
 * Checks the built-in pet list, which depends on the date and the catalogue, and the file that
 * holds the equipped pet. The list is built once and kept for the process, so list tests that
 * depend on the date fix the zone and clock and drop the old list first. The file tests call
 * set_equipped and then look at the JSON text, the recorded time and the number of notifications.
 */
#include "dori/core/data/pets.hpp"

#include <gtest/gtest.h>

#include <ctime>

#include "data/cosmetics_fixture.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/scoped_env.hpp"

namespace {

namespace pets = dori_core::data::pets;
namespace fs = std::filesystem;
using cosmetics_test::Account;
using cosmetics_test::catalog_of;
using cosmetics_test::count_notifications;
using cosmetics_test::Folders;
using cosmetics_test::InstalledBackend;
using dori::testsupport::FakeClock;
using dori::testsupport::read_file;
using dori::testsupport::ScopedEnv;
using dori::testsupport::write_file;
using dori_core::Json;

// Noon UTC of the day, in a zone without daylight saving.
std::chrono::system_clock::time_point day(int year, int month, int mday) {
  // tm counts years from 1900 and months from 0, so 1 December 2024 becomes 124, 11, 1. timegm
  // reads the fields as UTC whatever TZ holds.
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = mday;
  tm.tm_hour = 12;
  return std::chrono::system_clock::from_time_t(::timegm(&tm));
}

// A clock set to the day; the list in use is built again from it.
class Season {
 public:
  explicit Season(std::chrono::system_clock::time_point when) {
    clock_.set_wall(when);
    pets::detail::forget_builtins_for_tests();
  }
  // The body runs before the members are destroyed, so the list is dropped first and the next test
  // builds its own.
  ~Season() { pets::detail::forget_builtins_for_tests(); }

 private:
  ScopedEnv zone_{"TZ", "UTC"};
  FakeClock clock_;
};

TEST(PetsList, OnlyBuiltInPetsTheCatalogueCarries) {
  Season november(day(2024, 11, 30));
  Folders folders;
  // pet_unicorn has the right type but is no built-in, and pet_cat has another type, so two of the
  // four entries remain. The ember entry gives its price and inStore as text and its preview as a
  // number, and they are converted.
  folders.write_catalog(catalog_of({Json{{"id", "pet_unicorn"}, {"type", "pet"}},
                                    Json{{"id", "pet_fox"}, {"type", "pet"}, {"description", "Sly."}},
                                    Json{{"id", "pet_ember"}, {"type", "pet"}, {"price", "1800"}, {"inStore", "TRUE"},
                                         {"files", {{"sheet", "s1"}, {"preview", 7}}}},
                                    Json{{"id", "pet_cat"}, {"type", "wear"}}}));
  const auto all = pets::all(folders.env);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].id, "pet_ember") << "in the order of the built-in list";
  EXPECT_EQ(all[0].price, 1800u);
  EXPECT_TRUE(all[0].in_store);
  EXPECT_EQ(all[0].sheet, "s1");
  EXPECT_EQ(all[0].sheet_hd, std::nullopt);
  EXPECT_EQ(all[0].preview, "7");
  const pets::Pet& fox = all[1];
  EXPECT_EQ(fox.name, "Rusty the Fox");
  EXPECT_EQ(fox.accent, "#ff8a3a");
  // The fox entry has no price, so 2400 comes from the built-in list, while the description is the
  // catalogue's.
  EXPECT_EQ(fox.price, 2400u);
  EXPECT_EQ(fox.description, "Sly.");
  EXPECT_FALSE(fox.in_store);
  EXPECT_EQ(pets::find(folders.env, "fox"), fox);
  EXPECT_EQ(pets::find(folders.env, "unicorn"), std::nullopt);
}

TEST(PetsList, TheReindeerComesOnlyInDecember) {
  {
    Season november(day(2024, 11, 30));
    EXPECT_EQ(pets::builtins()->size(), 31u);
    EXPECT_EQ(pets::builtin("reindeer"), std::nullopt);
    EXPECT_EQ(pets::display_name("reindeer"), "None");
  }
  {
    Season december(day(2024, 12, 1));
    EXPECT_EQ(pets::builtins()->size(), 32u);
    EXPECT_EQ(pets::display_name("reindeer"), "Jingle the Reindeer");
    // Index 11 of 32 means the reindeer is not simply added at the end.
    EXPECT_EQ(pets::builtins()->at(11).key, "reindeer");
  }
  Season december(day(2024, 12, 31));
  EXPECT_EQ(pets::display_name("reindeer"), "Jingle the Reindeer");
  pets::builtins();
  // This clock moves the date without dropping the list, so the December list still answers.
  FakeClock january;
  january.set_wall(day(2025, 1, 2));
  EXPECT_EQ(pets::display_name("reindeer"), "Jingle the Reindeer") << "the list is kept for the process";
  EXPECT_EQ(pets::display_name(std::nullopt), "None");
  EXPECT_EQ(pets::display_name("chameleon"), "Kiwi the Chameleon");
}

TEST(PetsList, OwnershipAsksForThePetPrefix) {
  InstalledBackend backend;
  backend->own({"pet_fox"});
  EXPECT_TRUE(pets::is_owned("fox"));
  EXPECT_FALSE(pets::is_owned("pet_fox"));
}

class PetsFile : public cosmetics_test::KindFile {
 protected:
  PetsFile() : KindFile("pets.json", pets::changed()) {}
};

TEST_F(PetsFile, EquippingWritesCompactTextAndRecordsTheTime) {
  EXPECT_TRUE(pets::set_equipped(data(), std::nullopt));
  EXPECT_EQ(read_file(file()), R"({"pet":null})");
  EXPECT_FALSE(fs::exists(seen()));
  EXPECT_EQ(pets::equipped(data()), std::nullopt);
  EXPECT_TRUE(pets::set_equipped(data(), "ember"));
  EXPECT_EQ(read_file(file()), R"({"pet":"ember"})");
  EXPECT_EQ(pets::equipped(data()), "ember");
  EXPECT_TRUE(dori_core::settings::read_json_file(seen()).contains("pets"));
  const std::string stamped = read_file(seen());
  EXPECT_TRUE(pets::set_equipped(data(), std::nullopt));
  EXPECT_EQ(read_file(seen()), stamped) << "taking a pet off records nothing";
  // Each of the three calls notifies, including the two that take the pet off.
  EXPECT_EQ(*notified_, 3);

  write_file(file(), R"({"pet": 12})");
  EXPECT_EQ(pets::equipped(data()), "12");
  write_file(file(), R"(["ember"])");
  EXPECT_EQ(pets::equipped(data()), std::nullopt);
}

TEST_F(PetsFile, AFailedWriteIsToldAndStillNotifies) {
  account_.break_folder(data());
  EXPECT_FALSE(pets::set_equipped(data(), "fox"));
  EXPECT_EQ(*notified_, 1);
  EXPECT_EQ(pets::equipped(data()), std::nullopt);
}

}  // namespace
