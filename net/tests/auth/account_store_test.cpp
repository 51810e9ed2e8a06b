/*
 * Runs the account store against real files in a temporary home and compares the bytes, modes and
 * leftovers on disk with what its calls promise. Tests either save through the store or plant file
 * texts by hand, then read back through the loader, the bare parser or the raw file. The fixture
 * keeps a fake clock beside the store, so retry pauses show up as recorded sleeps and the
 * set-aside copy gets a chosen time in its name. Warnings are checked through captured stderr, and
 * the log has to be flushed before a capture whose text matters is read. Rename failures come from
 * a process-wide hook that a scoped object installs and puts back.
 */
#include "dori/net/auth/session.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <thread>

#include "dori/core/files/detail.hpp"
#include "dori/core/json.hpp"
#include "dori/core/log_file.hpp"
#include "dori/testsupport/console_capture.hpp"
#include "dori/testsupport/deep_json.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/thread_time.hpp"

namespace {

namespace fs = std::filesystem;
using namespace dori_net::auth::session;
using dori::testsupport::FakeClock;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;

// Derives both tokens from the uuid, so account("u1", "Steve") carries mc-token-u1 and
// ms-refresh-u1. A test can then tell whose tokens ended up in a slot, and the log test can search
// for the fixed prefixes.
MinecraftSession account(std::string uuid, std::string name) {
  MinecraftSession s;
  s.uuid = std::move(uuid);
  s.username = std::move(name);
  // Reads s.uuid and not the parameter, which was moved from two lines up.
  s.minecraft_access_token = "mc-token-" + s.uuid;
  s.access_token_expires_at_epoch_millis = 1700000000000;
  s.microsoft_refresh_token = "ms-refresh-" + s.uuid;
  return s;
}

// Keeps the nine permission bits and drops the file type, so a regular file with owner read and
// write compares equal to 0600. A failed stat is recorded as a test failure, and the zeroed struct
// keeps the return from reading unset memory.
unsigned mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 0777;
}

// Matches by prefix, so the main file, its .bak, a .tmp and a .broken copy count alike and a
// leftover temporary file raises the total. The order is whatever the directory gives, so callers
// may rely on the count but not on positions.
std::vector<fs::path> config_files(const fs::path& config) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(config))
    if (e.path().filename().string().rfind("account.json", 0) == 0) out.push_back(e.path());
  return out;
}

dori_core::Env env_for(const fs::path& data_dir) {
  dori_core::Env env;
  env.data_dir = data_dir;
  return env;
}

class AccountStoreTest : public ::testing::Test {
 protected:
  AccountStoreTest() : store_(env_for(dir_.path())) {}

  fs::path file() const { return dir_ / "config/account.json"; }
  fs::path bak() const { return dir_ / "config/account.json.bak"; }

  // The order of these members matters: store_ is built from dir_.path(), so dir_ has to be
  // declared before it, and it then also outlives the store.
  TempDir dir_;
  FakeClock clock_;
  AccountStore store_;
};

TEST_F(AccountStoreTest, RoundTripInTheFileForm) {
  MinecraftSession bare;
  bare.uuid = "u2";
  bare.username = "a<b";
  remember_session(store_, account("u1", "Steve"));
  // Remembered last, so u2 is the active account in the text below. With no tokens set their keys
  // are left out, while the expiry is written even as 0.
  remember_session(store_, bare);

  EXPECT_EQ(read_file(file()),
            "{\n"
            "  \"accounts\": [\n"
            "    {\n"
            "      \"minecraftAccessToken\": \"mc-token-u1\",\n"
            "      \"accessTokenExpiresAtEpochMillis\": 1700000000000,\n"
            "      \"microsoftRefreshToken\": \"ms-refresh-u1\",\n"
            "      \"uuid\": \"u1\",\n"
            "      \"username\": \"Steve\"\n"
            "    },\n"
            "    {\n"
            "      \"accessTokenExpiresAtEpochMillis\": 0,\n"
            "      \"uuid\": \"u2\",\n"
            "      \"username\": \"a\\u003cb\"\n"
            "    }\n"
            "  ],\n"
            "  \"activeUuid\": \"u2\"\n"
            "}");

  // The reading half: the escape turns back into a plain character, and a key that was left out
  // comes back as an unset value instead of an empty string.
  AccountsFile loaded = load_accounts(store_);
  ASSERT_EQ(loaded.accounts.size(), 2u);
  EXPECT_EQ(loaded.accounts[0].minecraft_access_token, "mc-token-u1");
  EXPECT_EQ(loaded.accounts[1].username, "a<b");
  EXPECT_FALSE(loaded.accounts[1].microsoft_refresh_token);
  EXPECT_EQ(active_session(store_)->uuid, "u2");

  // Remembering a stored account moves it to the end and makes it active.
  remember_session(store_, account("u1", "Steve2"));
  loaded = load_accounts(store_);
  ASSERT_EQ(loaded.accounts.size(), 2u);
  EXPECT_EQ(loaded.accounts[1].username, "Steve2");
  EXPECT_EQ(loaded.active_uuid, "u1");
  // The stored order is now u2, u1, yet u1 is shown first because it is active: the order for
  // display differs from the order in the file.
  EXPECT_EQ(display_order(loaded)[0].uuid, "u1");

  switch_account(store_, "u2");
  EXPECT_EQ(load_accounts(store_).active_uuid, "u2");
  // A uuid that is not stored changes nothing, so activeUuid cannot be made to point at a missing
  // account this way.
  switch_account(store_, "nobody");
  EXPECT_EQ(load_accounts(store_).active_uuid, "u2");

  // Forgetting the active u2 returns the account that takes over, u1. Forgetting the last one
  // returns nothing, and the file stays with an empty list and no activeUuid key instead of being
  // deleted.
  EXPECT_EQ(forget_account(store_, "u2")->uuid, "u1");
  EXPECT_FALSE(forget_account(store_, "u1"));
  EXPECT_EQ(read_file(file()), "{\n  \"accounts\": []\n}");
}

TEST_F(AccountStoreTest, ARenewedAccountKeepsItsPlaceAndTheActiveAccount) {
  remember_session(store_, account("u1", "Steve"));
  remember_session(store_, account("u2", "Alex"));
  MinecraftSession renewed = account("u1", "Steve");
  renewed.minecraft_access_token = "renewed";
  // Unlike remember_session, this swaps the entry where it stands: u1 stays at index 0 and u2
  // stays active. A token renewal in the background must not change which account the user picked.
  replace_account(store_, renewed);
  AccountsFile loaded = load_accounts(store_);
  ASSERT_EQ(loaded.accounts.size(), 2u);
  EXPECT_EQ(loaded.accounts[0].uuid, "u1");
  EXPECT_EQ(loaded.accounts[0].minecraft_access_token, "renewed");
  EXPECT_EQ(loaded.accounts[1].minecraft_access_token, "mc-token-u2");
  EXPECT_EQ(loaded.active_uuid, "u2");

  // Signed out meanwhile: the renewal does not bring it back.
  const std::string before = read_file(file());
  replace_account(store_, account("gone", "Gone"));
  EXPECT_EQ(read_file(file()), before);
}

TEST_F(AccountStoreTest, ActiveSessionFallsBackToTheFirstAccount) {
  // "zzz" matches neither stored uuid, so the first account in file order is used; an empty list,
  // further down, gives no session.
  write_file(file(), R"({"accounts": [{"uuid": "a"}, {"uuid": "b"}], "activeUuid": "zzz"})");
  EXPECT_EQ(active_session(store_)->uuid, "a");
  write_file(file(), R"({"accounts": [{"uuid": "a"}, {"uuid": "b"}], "activeUuid": "b"})");
  EXPECT_EQ(display_order(load_accounts(store_))[0].uuid, "b");
  write_file(file(), R"({"accounts": []})");
  EXPECT_FALSE(active_session(store_));
}

// Pairs whole file texts with whether the parser accepts them. Unknown keys pass, and null passes
// for activeUuid and the Minecraft token but not for uuid or the expiry. One bad field refuses the
// whole text instead of dropping a single account, so the loader can turn to the backup. The
// largest expiry taken is 9223372036854775807, the top of a signed 64-bit integer; one more is
// refused.
TEST(AccountFileReading, RulesOfTheText) {
  struct Case {
    const char* text;
    bool readable;
  };
  const Case cases[] = {
      {R"({"accounts": [], "activeUuid": null, "other": 1})", true},
      {R"({"accounts": [{"uuid": "a", "minecraftAccessToken": null, "x": [1]}]})", true},
      {R"({"accounts": [{"uuid": "a", "accessTokenExpiresAtEpochMillis": -5}]})", true},
      {R"({"accounts": [{"uuid": "a", "accessTokenExpiresAtEpochMillis": 9223372036854775807}]})", true},
      {R"({"uuid": "a", "username": "old form"})", true},
      {R"({"uuid": "", "username": "old form"})", false},
      {R"({"username": "no uuid"})", false},
      {R"({"accounts": null})", false},
      {R"({"accounts": [1]})", false},
      {R"({"accounts": [], "activeUuid": 3})", false},
      {R"({"accounts": [{"uuid": null}]})", false},
      {R"({"accounts": [{"uuid": "a", "username": 5}]})", false},
      {R"({"accounts": [{"uuid": "a", "microsoftRefreshToken": 5}]})", false},
      {R"({"accounts": [{"uuid": "a", "accessTokenExpiresAtEpochMillis": 1.5}]})", false},
      {R"({"accounts": [{"uuid": "a", "accessTokenExpiresAtEpochMillis": null}]})", false},
      {R"({"accounts": [{"uuid": "a", "accessTokenExpiresAtEpochMillis": 9223372036854775808}]})", false},
      {R"({"accounts": [{"uuid": "a", "uuid": "b"}]})", false},
      {R"({"accounts": [], "accounts": []})", false},
      {R"([{"uuid": "a"}])", false},
      {R"({"accounts": [})", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_accounts(c.text).has_value(), c.readable) << c.text;

  // A bare account object is the older form. It becomes a list of one, and that account is also
  // the active one.
  auto old = parse_accounts(R"({"uuid": "a", "username": "old form"})");
  ASSERT_EQ(old->accounts.size(), 1u);
  EXPECT_EQ(old->active_uuid, "a");
}

TEST(AccountFileReading, DeepNestingIsUnreadable) {
  // The refusal has to come back as an empty result: a parser that recursed without a limit would
  // run out of stack and end the whole test program.
  dori::testsupport::run_on_worker([] {
    EXPECT_FALSE(parse_accounts(dori::testsupport::deep_member("accounts", dori::testsupport::kDeepLevels)));
  });
}

// A huge account, or a long list of them, is read in time that keeps pace
// with the plain parse of the same text; a key given twice is still refused.
TEST(AccountFileReading, HugeFilesKeepPaceWithThePlainParse) {
  // Both long texts are left open here and closed in the table, so that a row can still append a
  // second "k7" before the brackets. The loop adds 19,999 entries to the first, which makes 20,000
  // accounts; their equal uuids are accepted, since the duplicate rule concerns keys within one
  // object.
  const std::string account = R"({"accounts":[{"uuid":"a",)" + dori::testsupport::many_members(20'000);
  std::string accounts = R"({"accounts":[{"uuid":"a"})";
  for (int i = 1; i < 20'000; ++i) accounts += R"(,{"uuid":"a"})";
  const struct {
    const char* name;
    std::string text;
    bool readable;
  } cases[] = {
      {"a huge account", account + "}]}", true},
      {"a huge account holding a key twice", account + R"(,"k7":1}]})", false},
      {"many accounts", accounts + "]}", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool read = false;
    // Compares two timings of the same text, so the speed of the machine largely cancels out. A
    // check that compared each key with the ones before it would need about 200 million
    // comparisons for 20,000 keys and lose touch with the plain parse.
    const double ratio = dori::testsupport::time_ratio([&] { read = parse_accounts(c.text).has_value(); },
                                                       [&] { EXPECT_TRUE(dori_core::parse_json(c.text)); });
    EXPECT_EQ(read, c.readable);
    EXPECT_LT(ratio, 20.0);
  }
}

TEST_F(AccountStoreTest, MissingFileIsEmptySilentAndSavesWithoutBackup) {
  // A missing main file means no accounts, not damage, so this backup must be ignored. That is
  // also why no warning appears and no retry pause is recorded.
  write_file(bak(), R"({"accounts": [{"uuid": "from-backup"}]})");
  dori::testsupport::capture_stderr();
  AccountsFile loaded = load_accounts(store_);
  dori_core::flush_log();  // the console copies are written
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(loaded.accounts.empty());
  EXPECT_TRUE(clock_.sleeps_ms().empty());

  // The planted backup has to go first, or the check that a first save makes none would find it.
  fs::remove(bak());
  remember_session(store_, account("u1", "Steve"));
  EXPECT_TRUE(fs::exists(file()));
  EXPECT_FALSE(fs::exists(bak()));
  remember_session(store_, account("u2", "Alex"));
  EXPECT_EQ(parse_accounts(read_file(bak()))->accounts.size(), 1u);  // one save old
}

TEST_F(AccountStoreTest, UnreadableFileFallsBackToItsBackup) {
  write_file(file(), "{broken");
  write_file(bak(), R"({"accounts": [{"uuid": "good"}], "activeUuid": "good"})");
  testing::internal::CaptureStderr();
  AccountsFile loaded = load_accounts(store_);
  dori_core::flush_log();  // the console copies are written
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(loaded.accounts.size(), 1u);
  EXPECT_EQ(loaded.accounts[0].uuid, "good");
  EXPECT_NE(err.find("account.json couldn't be read - using the last good copy (account.json.bak)"), std::string::npos);
  // The main file is tried again after pauses that grow by 80 ms each, 480 ms in total, before the
  // backup is used. A file caught in the middle of a write gets that time to become readable.
  EXPECT_EQ(clock_.sleeps_ms(), (std::vector<long long>{80, 160, 240}));
  // The flag stays down because a good copy was found; raised, it would make the next save set the
  // main file aside.
  EXPECT_FALSE(store_.damaged.load());

  // The unreadable target is overwritten and the good backup stays.
  std::string good_backup = read_file(bak());
  remember_session(store_, account("new", "New"));
  EXPECT_EQ(read_file(bak()), good_backup);
  // remember_session loads before it saves, and that load also came from the backup, so the new
  // account joins "good" instead of replacing it.
  EXPECT_EQ(load_accounts(store_).accounts.size(), 2u);
}

TEST_F(AccountStoreTest, UnreadableFileWithoutBackupIsSetAsideOnce) {
  write_file(file(), "{broken");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(load_accounts(store_).accounts.empty());
  dori_core::flush_log();  // the console copies are written
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("account.json couldn't be read and has no good copy - it is kept aside on the next save"),
            std::string::npos);
  // Loading leaves the broken file where it is and just raises this flag. The next save acts on it
  // and lowers it again.
  EXPECT_TRUE(store_.damaged.load());

  // The wall time in milliseconds becomes the suffix of the set-aside name, here broken-1234567.
  clock_.set_wall(std::chrono::system_clock::time_point(std::chrono::milliseconds(1234567)));
  save_accounts(store_, AccountsFile{{account("u1", "Steve")}, "u1"});
  fs::path aside = dir_ / "config/account.json.broken-1234567";
  EXPECT_EQ(read_file(aside), "{broken");
  EXPECT_FALSE(store_.damaged.load());
  EXPECT_FALSE(fs::exists(bak()));
  EXPECT_EQ(load_accounts(store_).accounts.size(), 1u);

  // With the flag lowered, this save makes no second set-aside copy. It does back up the readable
  // file from the save before, which adds the .bak.
  save_accounts(store_, AccountsFile{});
  EXPECT_EQ(config_files(dir_ / "config").size(), 3u);  // account.json, .bak, one set-aside copy
}

TEST_F(AccountStoreTest, EveryFileIsOwnerOnlyWhateverTheMask) {
  // With a mask of 0 nothing strips the group and other bits, so a file ends at 0600 just because
  // the store sees to it. The mask belongs to the whole process and is restored before the ASSERT
  // below, which could leave the test early.
  mode_t old_mask = ::umask(0);
  // Leftovers with wide bits are narrowed before tokens go into them.
  write_file(dir_ / "config/account.json.tmp", "old");
  ::chmod((dir_ / "config/account.json.tmp").c_str(), 0666);
  write_file(file(), "{broken");
  testing::internal::CaptureStderr();
  load_accounts(store_);  // damaged: the next save sets it aside
  testing::internal::GetCapturedStderr();
  remember_session(store_, account("u1", "Steve"));  // set-aside copy
  ::chmod(file().c_str(), 0644);
  // The main file was widened to 0644 just before, so a backup that took over the mode of its
  // source would fail the check at the end.
  remember_session(store_, account("u2", "Alex"));  // backup copy
  ::chmod(bak().c_str(), 0666);
  remember_session(store_, account("u3", "Sam"));  // backup replaced
  ::umask(old_mask);

  auto files = config_files(dir_ / "config");
  // Three are expected: the main file, the backup and the set-aside copy. The planted .tmp must
  // have been used up by a save, or there would be four.
  ASSERT_EQ(files.size(), 3u);
  for (const auto& f : files) EXPECT_EQ(mode_of(f), 0600u) << f;
}

TEST_F(AccountStoreTest, ConcurrentRememberKeepsEveryAccount) {
  clock_.set_yield(true);
  std::vector<std::thread> threads;
  // Each call is a load, a change and a save. If two of them overlapped, the later save would
  // write a list without the other's account. The index is captured by value because the loop goes
  // on changing it while the threads run.
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([this, i] { remember_session(store_, account("u" + std::to_string(i), "p")); });
  for (auto& t : threads) t.join();
  AccountsFile loaded = load_accounts(store_);
  EXPECT_EQ(loaded.accounts.size(), 8u);
  EXPECT_FALSE(fs::exists(dir_ / "config/account.json.tmp"));
}

// Makes the store's renames fail a number of times before they go through.
class FailingRenames {
 public:
  // The hook is a plain function pointer, so the counters it uses are static and shared by all
  // objects of this class. Use one object at a time, and create it while no save is running, since
  // the counters are reset after the hook is in place.
  explicit FailingRenames(int failures) : previous_(dori_core::files::detail::set_rename_for_tests(&rename)) {
    failures_left_ = failures;
    calls_ = 0;
  }
  ~FailingRenames() { dori_core::files::detail::set_rename_for_tests(previous_); }
  // A copy would put the previous hook back a second time, possibly in the middle of another
  // object's life.
  FailingRenames(const FailingRenames&) = delete;
  FailingRenames& operator=(const FailingRenames&) = delete;
  static int calls() { return calls_; }

 private:
  // Keeps the contract of std::rename: -1 with errno set on failure. With 2 failures asked for,
  // calls one and two fail with EBUSY, the third reaches the real rename, and calls() gives 3.
  static int rename(const char* from, const char* to) {
    ++calls_;
    if (failures_left_ > 0) {
      --failures_left_;
      errno = EBUSY;
      return -1;
    }
    return std::rename(from, to);
  }
  static inline int failures_left_ = 0;
  static inline int calls_ = 0;
  dori_core::files::RenameFn previous_;
};

TEST_F(AccountStoreTest, RenameIsRetriedThenTheTargetIsWrittenInPlace) {
  struct Case {
    int failures;
    int renames;
    std::vector<long long> sleeps_ms;
  };
  // At most five tries are made, and failure number n is followed by a pause of n times 60 ms.
  // Four failures mean 60 + 120 + 180 + 240 ms and a fifth rename that works; five failures add
  // 300 ms and then the target is written directly. Further failures change nothing, as the last
  // row shows.
  const Case cases[] = {
      {0, 1, {}},
      {2, 3, {60, 120}},
      {4, 5, {60, 120, 180, 240}},
      {5, 5, {60, 120, 180, 240, 300}},  // the fifth failure: written in place
      {1000, 5, {60, 120, 180, 240, 300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failures);
    // Runs before the hook is installed, so its rename is not counted. It also makes "before" the
    // active account, which the backup must show after the next save.
    remember_session(store_, account("before", "Old"));
    // The clock keeps the pauses of earlier rows; this marks where those of the current row begin.
    const std::size_t slept = clock_.sleeps_ms().size();
    const std::string uuid = "u" + std::to_string(c.failures);
    {
      FailingRenames renames(c.failures);
      save_accounts(store_, AccountsFile{{account(uuid, "Steve")}, uuid});
      EXPECT_EQ(FailingRenames::calls(), c.renames);
    }
    const auto sleeps = clock_.sleeps_ms();
    EXPECT_EQ(std::vector<long long>(sleeps.begin() + static_cast<std::ptrdiff_t>(slept), sleeps.end()), c.sleeps_ms);
    auto saved = parse_accounts(read_file(file()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->active_uuid, uuid);
    EXPECT_EQ(mode_of(file()), 0600u);
    EXPECT_FALSE(fs::exists(dir_ / "config/account.json.tmp"));
    EXPECT_EQ(parse_accounts(read_file(bak()))->active_uuid, "before");
  }
}

TEST_F(AccountStoreTest, AFailedSaveLeavesNoTemporaryCopyOfTheTokens) {
  // Renames keep failing and the target is a link, so the in-place write fails too.
  fs::create_directories(dir_ / "config");
  // The link leads into a folder that does not exist, so a write that followed it could not create
  // the file either.
  fs::create_symlink(dir_ / "nowhere/account.json", file());
  {
    FailingRenames renames(1000);
    testing::internal::CaptureStderr();
    save_accounts(store_, AccountsFile{{account("u1", "Steve")}, "u1"});
    dori_core::flush_log();  // the console copies are written
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Failed to save account session"), std::string::npos) << err;
  }
  // The temporary file holds tokens, so it has to go even when the save gives up. The link must
  // survive as a link, neither replaced nor removed.
  EXPECT_FALSE(fs::exists(dir_ / "config/account.json.tmp"));
  EXPECT_TRUE(fs::is_symlink(file()));
}

TEST_F(AccountStoreTest, FailedSaveLogsOneLineWithoutTokens) {
  fs::create_directories(dir_.path());
  // A plain file under the folder's name makes it impossible to create the folder. The save does
  // not throw; the failure shows as a warning in the log.
  write_file(dir_ / "config", "a file where the folder should be");
  testing::internal::CaptureStderr();
  save_accounts(store_, AccountsFile{{account("u1", "Steve")}, "u1"});
  dori_core::flush_log();  // the console copies are written
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[WARN] Failed to save account session: "), std::string::npos) << err;
  // Both tokens made by account() start with these prefixes, so a logged token would be found
  // here.
  EXPECT_EQ(err.find("mc-token"), std::string::npos);
  EXPECT_EQ(err.find("ms-refresh"), std::string::npos);
}

}  // namespace
