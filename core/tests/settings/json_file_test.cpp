/*
 * Checks the tolerant JSON reader for settings files and the choice of a config file per account.
 * read_json_file answers an empty object for content it cannot use, retries with growing pauses
 * and remembers the failed version in a registry shared by the process. account_config_path
 * depends on the active account that set_player stores, and asking it for a path may also create a
 * folder and copy a file. The last tests cover the writers of these files: they keep unreadable
 * content aside and must not lose each other's keys.
 */
#include "dori/core/settings/json_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <optional>
#include <thread>

#include "dori/clock.hpp"
#include "dori/core/data/badges.hpp"
#include "dori/core/data/equip_file.hpp"
#include "dori/core/env.hpp"
#include "dori/core/settings/file_state.hpp"
#include "dori/guards.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::FakeClock;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori_core::Json;
using dori_core::data::cape_library::set_player;
using dori_core::settings::account_config_path;
using dori_core::settings::active_account;
using dori_core::settings::mark_locker_show;
using dori_core::settings::read_json_file;

// Milliseconds slept on the fake clock for one damaged file, 210 in total.
const std::vector<long long> kSixAttempts{10, 20, 30, 40, 50, 60};

// The registry is shared between threads, so its mutex is held for the lookup.
bool marked_unreadable(const fs::path& path) {
  auto& reg = dori_core::settings::registry();
  std::lock_guard lock(reg.mutex);
  return reg.unreadable.count(path) != 0;
}

// Leaves the access time alone and sets the modification time to a whole second, so two separate
// writes can be given the same stamp.
void set_mtime(const fs::path& path, std::int64_t seconds) {
  struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class ReadJsonFile : public ::testing::Test {
 protected:
  TempDir tmp_;
  FakeClock clock_;
};

// Valid JSON is not enough: an array counts as damaged because the reader hands out objects.
TEST_F(ReadJsonFile, DamagedFileIsRetriedSixTimesOncePerStamp) {
  const fs::path path = tmp_ / "cosmetics-aura.json";
  write_file(path, "[1, 2]");
  set_mtime(path, 1'600'000'000);
  EXPECT_EQ(read_json_file(path), Json::object());
  EXPECT_EQ(clock_.sleeps_ms(), kSixAttempts);
  EXPECT_TRUE(marked_unreadable(path));

  // Unchanged stamp: answered at once, even when the bytes differ.
  write_file(path, "[1, 3]");
  set_mtime(path, 1'600'000'000);
  EXPECT_EQ(read_json_file(path), Json::object());
  EXPECT_EQ(clock_.sleeps_ms().size(), 6u);

  // Written without resetting the time, so the stamp differs from the remembered one and the file
  // is read again. Success must also remove the mark. The dump shows that b stays before a, as in
  // the file.
  write_file(path, R"({"b": 1, "a": 2})");
  auto value = read_json_file(path);
  EXPECT_EQ(value.dump(), R"({"b":1,"a":2})");
  EXPECT_EQ(clock_.sleeps_ms().size(), 6u);
  EXPECT_FALSE(marked_unreadable(path));
}

// A frame does not wait for a file being written: the UI thread reads it
// once, and a worker reading the same version afterwards still retries it.
TEST_F(ReadJsonFile, DamagedFileIsNotRetriedOnTheUiThread) {
  const fs::path path = tmp_ / "og-badge.json";
  write_file(path, R"({"use": tr)");
  {
    // Holds for this block alone; the thread counts as the UI thread until the guard is destroyed.
    const auto ui_thread = dori::thread::mark_ui_thread();
    EXPECT_EQ(read_json_file(path), Json::object());
  }
  EXPECT_TRUE(clock_.sleeps_ms().empty());
  // A mark set after this single attempt would make the worker below answer at once, without its
  // retries.
  EXPECT_FALSE(marked_unreadable(path));

  std::thread worker([&] { EXPECT_EQ(read_json_file(path), Json::object()); });
  worker.join();
  EXPECT_EQ(clock_.sleeps_ms(), kSixAttempts);
  EXPECT_TRUE(marked_unreadable(path));
}

TEST_F(ReadJsonFile, MissingFileIsEmptyWithoutRetry) {
  EXPECT_EQ(read_json_file(tmp_ / "missing.json"), Json::object());
  EXPECT_TRUE(clock_.sleeps_ms().empty());
}

// Refused are a byte order mark, a second document, a trailing comma, empty text, roots that are
// not objects and a string with invalid UTF-8. White space around the object is fine.
TEST_F(ReadJsonFile, StrictFormsAreUnreadable) {
  const std::string texts[] = {
      "\xEF\xBB\xBF{}", R"({"a": 1} {"b": 2})", R"({"a": 1},)", "", "null", R"("text")", "{\"a\": \"\xff\"}",
  };
  int n = 0;
  for (const auto& text : texts) {
    const fs::path path = tmp_ / ("f" + std::to_string(n++) + ".json");
    write_file(path, text);
    // The clock adds up the sleeps of the whole loop, so each text is judged by the difference.
    // The separate file names keep a mark left by one text from answering for the next.
    auto before = clock_.sleeps_ms().size();
    EXPECT_EQ(read_json_file(path), Json::object()) << text;
    EXPECT_EQ(clock_.sleeps_ms().size() - before, 6u) << text;
  }
  write_file(tmp_ / "ok.json", " \n{\"a\": [1]}\n\t ");
  EXPECT_EQ(read_json_file(tmp_ / "ok.json").dump(), R"({"a":[1]})");
}

// Hyphens are dropped and letters lowered, so "0A1B-2C3D-EF" becomes "0a1b2c3def". Text of white
// space alone clears the account, although white space around an id is kept.
TEST(SetPlayer, NormalisesOrClearsTheActiveAccount) {
  struct Case {
    std::optional<std::string> uuid;
    std::optional<std::string> id;
  } cases[] = {
      {"0A1B-2C3D-EF", "0a1b2c3def"},
      {"069A79F4-44E9-4726-A5BE-FCA90E38AAF5", "069a79f444e94726a5befca90e38aaf5"},
      {" Ab-C\t", " abc\t"},  // surrounding white space stays
      {" \t\n ", std::nullopt},
      {"", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // Gives the clearing cases something to clear; otherwise an account that was already unset
    // would pass.
    set_player("previous");
    set_player(c.uuid);
    EXPECT_EQ(active_account(), c.id) << c.uuid.value_or("<none>");
  }
  set_player(std::nullopt);
}

// The active account outlives a single test, so it is reset on both sides: a leftover id would
// send the next test to an account folder.
class AccountFiles : public ::testing::Test {
 protected:
  void SetUp() override { set_player(std::nullopt); }
  void TearDown() override { set_player(std::nullopt); }

  fs::path data() const { return tmp_.path(); }
  fs::path config(const std::string& rel) const { return tmp_ / "config" / rel; }

  TempDir tmp_;
};

TEST_F(AccountFiles, WithoutAnAccountTheSharedPathIsUsed) {
  EXPECT_EQ(account_config_path(data(), "cosmetics-aura.json"), config("cosmetics-aura.json"));
  EXPECT_FALSE(fs::exists(config("accounts")));
}

// The first account to ask while a shared file exists is recorded in legacy-owner.txt and gets a
// copy. Other accounts get their own folder but no copy, even of a file the owner has not asked
// for yet, as the wings file shows for bbbb.
TEST_F(AccountFiles, FirstAccountTakesOverSharedFilesTheNextStartsEmpty) {
  write_file(config("cosmetics-aura.json"), R"({"aura": "flame"})");
  write_file(config("cosmetics-wings.json"), R"({"wings": "bat"})");

  set_player("AAAA-1");
  EXPECT_EQ(account_config_path(data(), "cosmetics-aura.json"), config("accounts/aaaa1/cosmetics-aura.json"));
  EXPECT_EQ(read_file(config("accounts/legacy-owner.txt")), "aaaa1");
  EXPECT_EQ(read_file(config("accounts/aaaa1/cosmetics-aura.json")), R"({"aura": "flame"})");
  EXPECT_TRUE(fs::exists(config("cosmetics-aura.json")));  // copied, not moved

  // A copy that exists is never replaced by the shared file.
  write_file(config("accounts/aaaa1/cosmetics-aura.json"), "{}");
  EXPECT_EQ(account_config_path(data(), "cosmetics-aura.json"), config("accounts/aaaa1/cosmetics-aura.json"));
  EXPECT_EQ(read_file(config("accounts/aaaa1/cosmetics-aura.json")), "{}");

  set_player("BBBB");
  EXPECT_EQ(account_config_path(data(), "cosmetics-aura.json"), config("accounts/bbbb/cosmetics-aura.json"));
  EXPECT_TRUE(fs::is_directory(config("accounts/bbbb")));
  EXPECT_FALSE(fs::exists(config("accounts/bbbb/cosmetics-aura.json")));
  EXPECT_EQ(account_config_path(data(), "cosmetics-wings.json"), config("accounts/bbbb/cosmetics-wings.json"));
  EXPECT_FALSE(fs::exists(config("accounts/bbbb/cosmetics-wings.json")));
  EXPECT_EQ(read_file(config("accounts/legacy-owner.txt")), "aaaa1");

  // The owner takes each further shared file the first time it asks.
  set_player("aaaa1");
  account_config_path(data(), "cosmetics-wings.json");
  EXPECT_EQ(read_file(config("accounts/aaaa1/cosmetics-wings.json")), R"({"wings": "bat"})");
}

TEST_F(AccountFiles, OwnerFileIsComparedTrimmedAndWrittenOnlyWhenNeeded) {
  set_player("cccc");
  account_config_path(data(), "cosmetics-cape.json");
  // No shared file existed, so ownership is not yet claimed and a later account could still take
  // it.
  EXPECT_FALSE(fs::exists(config("accounts/legacy-owner.txt")));  // nothing to take over

  write_file(config("cosmetics-cape.json"), "{}");
  // Compared untrimmed, this text would not equal "cccc" and the shared file would not be copied.
  write_file(config("accounts/legacy-owner.txt"), "  cccc\n");
  account_config_path(data(), "cosmetics-cape.json");
  EXPECT_TRUE(fs::exists(config("accounts/cccc/cosmetics-cape.json")));
}

// Joined to config/accounts, this id would lead two levels up, to the escape folder checked below.
TEST_F(AccountFiles, IdThatIsNotAFolderNameUsesTheSharedPath) {
  set_player("../../escape");
  EXPECT_EQ(account_config_path(data(), "cosmetics-aura.json"), config("cosmetics-aura.json"));
  EXPECT_FALSE(fs::exists(tmp_ / "escape"));
}

// Each writer of these files keeps one the reader could not read aside
// before it writes its own; a readable one or none is simply replaced.
TEST_F(AccountFiles, AnUnreadableFileIsKeptAsideBeforeASave) {
  const FakeClock clock;  // the reader's retries sleep on it
  dori_core::Env env;
  env.data_dir = data();
  const struct {
    const char* file;
    std::function<dori::Status()> save;
  } writers[] = {
      {"cosmetics-aura.json",
       [&] { return dori_core::data::equip_file::update(env, "cosmetics-aura.json", [](Json& d) { d["aura"] = "x"; }, "no"); }},
      {"og-badge.json", [&] { return dori_core::data::badges::save_og(data(), "use", true); }},
      {"locker-show.json", [&] { mark_locker_show(data(), "cape"); return dori::ok(); }},
  };
  const struct {
    const char* what;
    std::optional<std::string> before;  // none: no file
    bool kept;
  } states[] = {
      {"not JSON", "{\"aura\": ", true},
      {"not an object", "[1, 2]", true},
      {"readable", R"({"kept": 1})", false},
      {"missing", std::nullopt, false},
  };
  for (const auto& w : writers) {
    for (const auto& c : states) {
      SCOPED_TRACE(std::string(w.file) + ", " + c.what);
      const fs::path file = config(w.file);
      // Clears the whole config folder, including copies set aside by the previous case, which
      // would otherwise be counted again.
      fs::remove_all(config(""));
      if (c.before) write_file(file, *c.before);
      ASSERT_TRUE(w.save());
      EXPECT_EQ(dori::testsupport::kept_aside(file),
                c.kept ? std::vector<std::string>{*c.before} : std::vector<std::string>{});
      EXPECT_TRUE(Json::parse(read_file(file)).is_object());
    }
  }
}

// Without a kind nothing is written. With one, its stamp replaces the old value in place, so cape
// stays the first of three keys. dddd is the first account here and takes over those three; wings
// makes four.
TEST_F(AccountFiles, LockerShowStampsTheKindAndKeepsOtherKeys) {
  mark_locker_show(data(), std::nullopt);
  EXPECT_FALSE(fs::exists(config("locker-show.json")));

  write_file(config("locker-show.json"), R"({"cape": 5, "custom": "x", "aura": 7})");
  const std::int64_t before = dori::clock::now_millis();
  mark_locker_show(data(), "cape");
  Json v = Json::parse(read_file(config("locker-show.json")));
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v.begin().key(), "cape");
  ASSERT_TRUE(v["cape"].is_number_integer());
  EXPECT_GE(v["cape"].get<std::int64_t>(), before);
  EXPECT_EQ(v["custom"], "x");
  EXPECT_EQ(v["aura"], 7);

  set_player("dddd");
  mark_locker_show(data(), "wings");
  Json own = Json::parse(read_file(config("accounts/dddd/locker-show.json")));
  EXPECT_EQ(own.size(), 4u);  // taken over from the shared file, then stamped
  EXPECT_TRUE(own.contains("wings"));
}

// Each mark reads the file, adds a key and writes it back. If two threads interleaved those steps,
// one would overwrite the other's key and fewer than 40 would remain.
TEST_F(AccountFiles, ConcurrentMarksKeepEveryKey) {
  constexpr int kEach = 20;
  auto worker = [&](const std::string& prefix) {
    for (int i = 0; i < kEach; ++i) mark_locker_show(data(), prefix + std::to_string(i));
  };
  std::thread cape(worker, "cape");
  std::thread aura(worker, "aura");
  cape.join();
  aura.join();
  Json v = Json::parse(read_file(config("locker-show.json")));
  EXPECT_EQ(v.size(), 2u * kEach);
  EXPECT_TRUE(v.contains("cape0"));
  EXPECT_TRUE(v.contains("aura19"));
}

}  // namespace
