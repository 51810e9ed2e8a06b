// The locker watch's rounds against real files: what another program's
// writes report, what the launcher's own writes and half-written files do
// not, account switches and the capes folder's signature.

#include "dori/launcher/screens/home/player/locker_watch.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/core/files/files.hpp"
#include "dori/core/settings/file_state.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::home_player {

void PrintTo(const WatchReport& r, std::ostream* os) {
  *os << "{library_changed=" << r.library_changed << ", equip_changed=" << r.equip_changed << "}";
}

namespace {

namespace fs = std::filesystem;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using namespace std::chrono_literals;

constexpr WatchReport kNothing{};
constexpr WatchReport kEquip{false, true};
constexpr WatchReport kLibrary{true, false};

// Each test starts and ends without an active account.
class NoAccount {
 public:
  NoAccount() { dori_core::data::cape_library::set_player(std::nullopt); }
  ~NoAccount() { dori_core::data::cape_library::set_player(std::nullopt); }
};

struct Watch {
  NoAccount no_account;
  TempDir data;
  WatchState state;

  WatchReport round() { return watch_round(state, data.path()); }
  fs::path file(const std::string& name) const { return dori_core::settings::account_config_path(data.path(), name); }
  // Another program's write: in place, unknown to the launcher.
  void write(const std::string& name, const std::string& bytes) const { write_file(file(name), bytes); }
  // Moves the file's time by `by` (another program touching it).
  void touch(const std::string& name, std::chrono::seconds by) const {
    fs::last_write_time(file(name), fs::last_write_time(file(name)) + by);
  }
};

TEST(LockerWatch, TheFirstRoundOnlyRecords) {
  Watch w;
  w.write("cosmetics-wings.json", R"({"wingsId":"a"})");
  fs::create_directories(w.data.path() / "capes" / "one");
  EXPECT_EQ(w.round(), kNothing);
  auto& registry = dori_core::settings::registry();
  std::lock_guard lock(registry.mutex);
  ASSERT_TRUE(registry.known.contains(w.file("cosmetics-wings.json")));
  EXPECT_EQ(registry.known.at(w.file("cosmetics-wings.json")).kind, dori_core::settings::FileState::Kind::Present);
  EXPECT_EQ(registry.known.at(w.file("cosmetics-aura.json")).kind, dori_core::settings::FileState::Kind::Missing);
}

// One step of another program on one file, and what the round after it reports.
struct Step {
  enum class Do { Write, Remove, Touch, Nothing } what;
  std::string bytes;
  WatchReport then;
};

TEST(LockerWatch, ChangesByAnotherProgramAreReportedOnce) {
  using D = Step::Do;
  struct Case {
    const char* name;
    const char* file;
    std::optional<std::string> before;  // none: missing before the first round
    std::vector<Step> steps;
  } cases[] = {
      {"same bytes rewritten", "cosmetics-wings.json", R"({"wingsId":"a"})",
       {{D::Write, R"({"wingsId":"a"})", kNothing}, {D::Nothing, "", kNothing}}},
      {"new content", "cosmetics-wings.json", R"({"wingsId":"a"})",
       {{D::Write, R"({"wingsId":"b"})", kEquip}, {D::Nothing, "", kNothing}}},
      {"same content under a new time", "cosmetics-wings.json", R"({"wingsId":"a"})",
       {{D::Touch, "", kNothing}, {D::Nothing, "", kNothing}}},
      {"half-written JSON, then whole", "cosmetics-cape.json", R"({"equippedCapeId":"a"})",
       {{D::Write, R"({"equippedCapeId":)", kNothing},
        {D::Nothing, "", kNothing},
        {D::Write, R"({"equippedCapeId":"b"})", kEquip},
        {D::Nothing, "", kNothing}}},
      {"deleted, then staying missing", "cosmetics-aura.json", R"({"auraId":"a"})",
       {{D::Remove, "", kEquip}, {D::Nothing, "", kNothing}, {D::Nothing, "", kNothing}}},
      {"a new file", "name-style.json", std::nullopt,
       {{D::Write, R"({"style":"gold"})", kEquip}, {D::Nothing, "", kNothing}}},
      {"the last file of the list, not JSON", "loadout-active.txt", "one",
       {{D::Write, "two {", kEquip}, {D::Nothing, "", kNothing}}},
      {"a file the list does not name", "cosmetics-other.json", R"({"a":1})",
       {{D::Write, R"({"a":2})", kNothing}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Watch w;
    if (c.before) w.write(c.file, *c.before);
    ASSERT_EQ(w.round(), kNothing);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      switch (s.what) {
        case D::Write: w.write(c.file, s.bytes); break;
        case D::Remove: fs::remove(w.file(c.file)); break;
        case D::Touch: w.touch(c.file, 10s); break;
        case D::Nothing: break;
      }
      EXPECT_EQ(w.round(), s.then) << "step " << i;
    }
  }
}

// A file older than the fresh window whose time and length match the table
// is only stat-ed: content swapped under them is not read.
TEST(LockerWatch, AnOldFileWithItsRecordedTimeAndLengthIsNotReadAgain) {
  Watch w;
  w.write("cosmetics-wings.json", R"({"wingsId":"a"})");
  const auto old = fs::last_write_time(w.file("cosmetics-wings.json")) - 1h;
  fs::last_write_time(w.file("cosmetics-wings.json"), old);
  ASSERT_EQ(w.round(), kNothing);
  w.write("cosmetics-wings.json", R"({"wingsId":"b"})");
  fs::last_write_time(w.file("cosmetics-wings.json"), old);
  EXPECT_EQ(w.round(), kNothing);
  w.write("cosmetics-wings.json", R"({"wingsId":"bb"})");
  fs::last_write_time(w.file("cosmetics-wings.json"), old);
  EXPECT_EQ(w.round(), kEquip) << "another length";
}

TEST(LockerWatch, TheLaunchersOwnAtomicWritesAreSilent) {
  Watch w;
  w.write("cosmetics-wings.json", R"({"wingsId":"a"})");
  ASSERT_EQ(w.round(), kNothing);
  ASSERT_TRUE(dori_core::files::write_atomic(w.file("cosmetics-wings.json"), R"({"wingsId":"b"})"));
  ASSERT_TRUE(dori_core::files::write_atomic(w.file("cosmetics-shield.json"), R"({"shieldId":"s"})"));
  EXPECT_EQ(w.round(), kNothing);
  EXPECT_EQ(w.round(), kNothing);
}

TEST(LockerWatch, AnAccountSwitchOnlyRecordsTheNewAccountsFiles) {
  Watch w;
  w.write("cosmetics-wings.json", R"({"wingsId":"shared"})");
  ASSERT_EQ(w.round(), kNothing);

  dori_core::data::cape_library::set_player("0123456789abcdef0123456789abcdef");
  w.write("cosmetics-wings.json", R"({"wingsId":"mine"})");
  fs::create_directories(w.data.path() / "capes" / "new");
  EXPECT_EQ(w.round(), kNothing) << "switch round";
  EXPECT_EQ(w.round(), kNothing);
  w.write("cosmetics-wings.json", R"({"wingsId":"mine too"})");
  EXPECT_EQ(w.round(), kEquip) << "the new account's own change";

  dori_core::data::cape_library::set_player(std::nullopt);
  w.write("cosmetics-wings.json", R"({"wingsId":"shared again"})");
  EXPECT_EQ(w.round(), kNothing) << "signed out";
}

TEST(LockerWatch, TheCapesFolderReportsNewAndRemovedEntries) {
  Watch w;
  const fs::path capes = w.data.path() / "capes";
  fs::create_directories(capes / "one");
  ASSERT_EQ(w.round(), kNothing);
  EXPECT_EQ(w.round(), kNothing);
  fs::create_directories(capes / "two");
  EXPECT_EQ(w.round(), kLibrary);
  EXPECT_EQ(w.round(), kNothing);
  write_file(capes / "two" / "cape.png", "png");  // inside an entry: the entry's time moves
  fs::last_write_time(capes / "two", fs::last_write_time(capes / "two") + 5s);
  EXPECT_EQ(w.round(), kLibrary);
  fs::remove_all(capes);
  EXPECT_EQ(w.round(), kLibrary) << "unlistable after a listing";
  EXPECT_EQ(w.round(), kNothing) << "still unlistable";
  w.write("cosmetics-wings.json", R"({"wingsId":"a"})");
  fs::create_directories(capes / "one");
  EXPECT_EQ(w.round(), (WatchReport{true, true}));
}

TEST(LibrarySignature, ZeroForAFolderThatCannotBeListed) {
  TempDir tmp;
  EXPECT_EQ(library_signature(tmp.path() / "missing"), 0u);
  write_file(tmp.path() / "file", "x");
  EXPECT_EQ(library_signature(tmp.path() / "file"), 0u);
  fs::create_directory(tmp.path() / "empty");
  EXPECT_EQ(library_signature(tmp.path() / "empty"), 0u);
}

TEST(LibrarySignature, NamesLengthsAndTimesInNameOrder) {
  TempDir tmp;
  const auto at = fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1'700'000'000)));
  const auto make = [&](const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& files) {
    fs::create_directories(folder);
    for (const auto& [name, bytes] : files) {
      write_file(folder / name, bytes);
      fs::last_write_time(folder / name, at);
    }
    return library_signature(folder);
  };
  // The reference: SipHash-1-3 (zero keys) of le64(1) le64(3) "a.z", and
  // (5 << 40) ^ 1700000000000 for the five bytes at that time.
  const std::uint64_t one = make(tmp.path() / "one", {{"a.z", "12345"}});
  EXPECT_EQ(one, ((5ull << 40) ^ 1'700'000'000'000ull) + 0x06b495073491a2d3ull);
  // Entries in name order whatever order the folder lists them in: the
  // signature folds a, b, c (x 31 each step), wrapping.
  EXPECT_EQ(make(tmp.path() / "cab", {{"c", "333"}, {"a", "1"}, {"b", "22"}}), 0x66b4e3b4e8c49b4eull);
  EXPECT_EQ(make(tmp.path() / "bca", {{"b", "22"}, {"c", "333"}, {"a", "1"}}), 0x66b4e3b4e8c49b4eull);
  EXPECT_NE(make(tmp.path() / "ab2", {{"a", "1"}, {"b", "22"}}), make(tmp.path() / "ab3", {{"a", "1"}, {"b", "2"}}));
}

// The UI side: the locker page is shown again through its registered action;
// other pages but Home are left alone.
TEST(LockerWatch, AChangeShowsTheLockerAgainAndLeavesOtherPagesAlone) {
  for (const auto& [page, shown] : {std::pair{"locker", 1}, std::pair{"servers", 0}, std::pair{"store", 0}}) {
    SCOPED_TRACE(page);
    TempDir data;
    dori_ui::ui::Ui ui;
    app::AppParts parts;
    parts.env.data_dir = data.path();
    const auto owner = std::make_shared<app::App>(std::move(parts));
    int shows = 0;
    owner->set_page_action(std::make_shared<const std::function<void(dori_ui::ui::Ui&)>>([&](dori_ui::ui::Ui&) { ++shows; }));
    owner->state().borrow_mut()->page = page;
    on_locker_changed(owner, ui);
    EXPECT_EQ(shows, shown);
  }
}

}  // namespace
}  // namespace dori_launcher::screens::home_player
