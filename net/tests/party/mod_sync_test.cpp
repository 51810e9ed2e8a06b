// Party mod sync on real profile folders: the leader's jars from the
// loopback file host, the member's jars kept in the backup and brought back.

#include "dori/net/party/mod_sync.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include "dori/core/instance/paths.hpp"
#include "dori/core/trusted_files.hpp"
#include "dori/core/launch/supported_versions.hpp"
#include "dori/net/social/party.hpp"
#include "dori/unique_fd.hpp"
#include "social/social_fixture.hpp"

namespace dori_net::party::mod_sync {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::write_file;
using social::testing::Reply;

// Every file name below `folder`, relative and sorted.
std::vector<std::string> files_in(const fs::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  // A missing folder gives the same empty list as an empty one, so tests that care about the
  // difference ask fs::exists as well.
  if (!fs::exists(folder, ec)) return out;
  // The iterator doesn't descend into linked folders, so files behind a link to a directory aren't
  // listed.
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) out.push_back(fs::relative(entry.path(), folder).string());
  }
  // Directory order is unspecified. Sorting is by byte, which puts upper-case names first:
  // "Fabric-API-1.jar" comes before "a.jar".
  std::sort(out.begin(), out.end());
  return out;
}

// Fixture with one saved profile, p1. profile_ is the copy a caller would hold, while stored()
// reads the record on disk again each time; several tests depend on the two drifting apart.
// progress_ collects the texts of syncs and restores until a test clears it.
class ModSyncTest : public social::testing::SocialTest {
 protected:
  ModSyncTest() {
    use_world_as_file_host();
    context_.data_dir = world_.data_dir();
    profile_.id = "p1";
    profile_.name = "Mine";
    profile_.mc_version = "0.0.1";
    EXPECT_TRUE(Instance::save(world_.data_dir(), profile_));
  }
  fs::path mods() const { return dori_core::instance::mods_dir(world_.data_dir(), "p1"); }
  fs::path folder() const { return dori_core::instance::dir(world_.data_dir(), "p1"); }
  std::optional<Instance> stored() {
    // p is a reference into the loaded list, so the move spares a copy; the list lives until the
    // loop ends.
    for (auto& p : dori_core::instance::load_all(world_.data_dir()))
      if (p.id == profile_.id) return std::move(p);
    return std::nullopt;
  }
  std::string stored_version() {
    const auto p = stored();
    // "missing" means there is no record at all, "null" a record without a version.
    return p ? p->mc_version.value_or("null") : "missing";
  }
  // A list entry served by the file host.
  Json served(const std::string& file, const std::string& bytes) {
    // Sets up the route and the matching list entry together. Tests that need a bad entry change
    // one field of the result, so that field alone explains the refusal.
    server().route("GET", "/data/" + file, Reply::text(bytes));
    return Json{{"file", file}, {"sha1", sha1_hex(bytes)}, {"url", world_.base_url() + "/data/" + file}};
  }
  dori::Result<Applied> sync(const Json& list) {
    return sync_profile(context_, profile_, list, "Leader",
                        [this](const std::string& text) { progress_.push_back(text); });
  }
  dori::Status restore_now() {
    // restore is called with context_.lock held, whereas sync_profile is called without it.
    std::lock_guard lock(context_.lock);
    return restore(context_, profile_, [this](const std::string& text) { progress_.push_back(text); });
  }

  Context context_;
  Instance profile_;
  std::vector<std::string> progress_;
};

// A full round trip: a list of good and bad entries is applied, the record is checked, the member
// adds a jar, and the restore undoes it all.
TEST_F(ModSyncTest, SyncKeepsTheMembersJarsAndRestoreBringsThemBack) {
  // A version the launcher supports, so the sync does switch the profile to it.
  const std::string newest = dori_core::launch::SupportedVersion::all().back().mc_version;
  // The first two are the member's jars and go to the backup. The next two match the own-jar names
  // whatever their case and stay in mods, as does notes.txt, which is no jar.
  for (const char* name : {"mine.jar", "off.JAR.disabled", "Fabric-API-1.jar", "DADO-divovu-2.jar", "notes.txt"})
    write_file(mods() / name, std::string("own ") + name);
  const std::string cached_bytes = "cached jar";
  write_file(world_.data_dir() / "cache/party-mods" / (sha1_hex(cached_bytes) + ".jar"), cached_bytes);
  std::string upper = sha1_hex(cached_bytes);
  // toupper is undefined for negative values, hence the cast to unsigned char.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // There is no url, so b.jar can come only from the cache. The cache file is named by the
  // lower-case digest, so the upper-case one in the list has to be matched without regard to case.
  Json cached_entry{{"file", "b.jar"}, {"sha1", upper}};
  Json other_host = served("c.jar", "c");
  other_host["url"] = "https://elsewhere.example/c.jar";
  // Of the eight entries a.jar and b.jar are installed. c.jar, on another host, and d.jar, with a
  // malformed digest, are reported missing. The two names holding a path, the launcher's own jar
  // and the bare number are skipped without a report.
  Json list{{"mods",
             Json::array({served("a.jar", "party a"), cached_entry, Json{{"file", "../evil.jar"}, {"sha1", "00"}},
                          Json{{"file", "x\\y.jar"}, {"sha1", "00"}}, other_host,
                          Json{{"file", "d.jar"}, {"sha1", "ab..cd"}}, served("dado-divovu-9.jar", "theirs"), 7})},
            {"mcVersion", newest},
            {"profile", "Leader's pack"},
            {"setAt", 77}};

  auto applied = sync(list);
  ASSERT_TRUE(applied) << applied.error().text();
  EXPECT_EQ(applied->missing, (std::vector<std::string>{"c.jar", "d.jar"}));
  EXPECT_EQ(applied->installed, 2u);
  EXPECT_EQ(files_in(mods()), (std::vector<std::string>{"DADO-divovu-2.jar", "Fabric-API-1.jar", "a.jar", "b.jar",
                                                         "notes.txt"}));
  EXPECT_EQ(read_file(mods() / "a.jar"), "party a");
  EXPECT_EQ(files_in(folder() / "party-backup"), (std::vector<std::string>{"mods/mine.jar", "mods/off.JAR.disabled"}));
  EXPECT_EQ(stored_version(), newest);
  // An own jar in the list is passed over before any request is made.
  EXPECT_EQ(server().count("GET", "/data/dado-divovu-9.jar"), 0u);
  // The total counts the whole list, skipped entries included. b.jar from the cache and the
  // refused c.jar show no download line. The download comes before the backup, so the member's
  // jars are still in place while it runs.
  EXPECT_EQ(progress_, (std::vector<std::string>{"Downloading a.jar (1/8)", "Backing up your mods"}));
  EXPECT_EQ(sent("/data/a.jar").at(0).header("User-Agent"), "DadoDivovuLauncher");

  auto record = Json::parse(read_file(sync_file(world_.data_dir(), profile_)));
  std::vector<std::string> keys;
  // Keys are compared in the order they were written, which Json keeps.
  for (const auto& item : record.items()) keys.push_back(item.key());
  EXPECT_EQ(keys,
            (std::vector<std::string>{"originalMcVersion", "leader", "profile", "setAt", "appliedAt", "installed"}));
  EXPECT_EQ(record["originalMcVersion"], "0.0.1");
  EXPECT_EQ(record["setAt"], 77);
  EXPECT_TRUE(is_synced(world_.data_dir(), profile_));

  // This jar is neither in the record's installed list nor in the backup, so the restore can't
  // tell whose it is and must not delete it.
  write_file(mods() / "new.jar", "added by the member while synced");
  // The sync changed the version on disk; this brings the caller's copy in line, as if the profile
  // had been loaded again.
  profile_.mc_version = newest;
  progress_.clear();
  ASSERT_TRUE(restore_now());
  EXPECT_EQ(files_in(mods()), (std::vector<std::string>{"DADO-divovu-2.jar", "Fabric-API-1.jar", "mine.jar",
                                                         "notes.txt", "off.JAR.disabled"}));
  // Only new.jar is set aside. The installed a.jar and b.jar are named in the record and are
  // simply removed.
  EXPECT_EQ(files_in(folder() / "party-aside"), std::vector<std::string>{"new.jar"});
  EXPECT_FALSE(fs::exists(folder() / "party-backup"));
  EXPECT_FALSE(is_synced(world_.data_dir(), profile_));
  EXPECT_EQ(stored_version(), "0.0.1");
  EXPECT_EQ(progress_, std::vector<std::string>{"Restoring your mods"});
}

// The caller's copy of the profile was read before the player saved a
// change through the profile screens: a sync and a restore write only the
// version, into the record as stored then, and a removed record stays gone.
TEST_F(ModSyncTest, AChangeSavedMeanwhileStaysAndARemovedProfileStaysRemoved) {
  const std::string newest = dori_core::launch::SupportedVersion::all().back().mc_version;
  const Json list{{"mods", Json::array()}, {"mcVersion", newest}};
  // The order counts: the restore in the second step undoes the sync of the first, which is why it
  // expects "0.0.1" again.
  const struct {
    const char* step;
    std::int32_t ram_max_mb;
    bool restoring;
    std::string version;
  } steps[] = {{"sync", 6144, false, newest}, {"restore", 8192, true, "0.0.1"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    // The change goes to disk only. profile_ keeps the old name and memory limit, so writing it
    // back whole would show up below as a lost change.
    Instance changed = stored().value();
    changed.name = std::string("Renamed before the ") + step.step;
    changed.ram_max_mb = step.ram_max_mb;
    ASSERT_TRUE(Instance::save(world_.data_dir(), changed));
    if (step.restoring) {
      ASSERT_TRUE(restore_now());
    } else {
      ASSERT_TRUE(sync(list));
    }
    const auto now = stored();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->name, changed.name);
    EXPECT_EQ(now->ram_max_mb, step.ram_max_mb);
    EXPECT_EQ(now->mc_version, step.version);
  }

  ASSERT_TRUE(sync(list));
  const fs::path record = folder() / "instance.json";
  // From here on there is no record to update, and neither the restore nor a new sync may create
  // one from the caller's copy.
  ASSERT_TRUE(fs::remove(record));
  ASSERT_TRUE(restore_now());
  EXPECT_FALSE(fs::exists(record));
  ASSERT_TRUE(sync(list));
  EXPECT_FALSE(fs::exists(record));
}

TEST_F(ModSyncTest, BadDownloadsAreMissingAndLeaveNothing) {
  Json wrong = served("a.jar", "bytes");
  // The digest is well formed but belongs to other bytes, so the download succeeds and the check
  // afterwards fails.
  wrong["sha1"] = sha1_hex("other bytes");
  server().route("GET", "/data/gone.jar", Reply::text("", 404));
  Json gone{{"file", "gone.jar"}, {"sha1", sha1_hex("x")}, {"url", world_.base_url() + "/data/gone.jar"}};
  auto applied = sync(Json{{"mods", Json::array({wrong, gone})}});
  ASSERT_TRUE(applied);
  EXPECT_EQ(applied->missing, (std::vector<std::string>{"a.jar", "gone.jar"}));
  // Covers finished files and partial ones alike: nothing of a failed download may stay in the
  // cache.
  EXPECT_TRUE(files_in(world_.data_dir() / "cache/party-mods").empty());
  // Called directly because a sync reports just the names of missing jars, not the reason.
  EXPECT_EQ(
      download_mod(context_, world_.base_url() + "/data/gone.jar", world_.data_dir() / "x.jar", "00").error().text(),
      "HTTP 404");
}

TEST_F(ModSyncTest, ListWithoutModsStillBacksUpAndRecords) {
  write_file(mods() / "mine.jar", "own");
  // A caller's copy without a version is what puts "null" into the message and leaves no original
  // version to record.
  profile_.mc_version.reset();
  auto applied = sync(Json{{"mcVersion", "0.0.0-unknown"}});
  ASSERT_TRUE(applied);
  EXPECT_TRUE(applied->missing.empty());
  EXPECT_EQ(applied->installed, 0u);
  // No list of mods works like an empty one: the member's jar still moves to the backup.
  EXPECT_TRUE(files_in(mods()).empty());
  EXPECT_TRUE(is_synced(world_.data_dir(), profile_));
  EXPECT_EQ(progress_.back(),
            "The leader plays Minecraft 0.0.0-unknown, which this launcher doesn't support - keeping null");
  EXPECT_FALSE(Json::parse(read_file(sync_file(world_.data_dir(), profile_))).contains("originalMcVersion"));
}

TEST_F(ModSyncTest, AnInterruptedSyncLosesNoJarAndIsRestored) {
  write_file(mods() / "mine.jar", "current");
  write_file(folder() / "party-backup/mods/mine.jar", "left from before");  // the backup name is taken
  // The backup must not overwrite the older mine.jar already there, so the sync fails and both
  // files stay where they are.
  auto failed = sync(Json{{"mods", Json::array({served("a.jar", "party a")})}, {"setAt", 5}});
  ASSERT_FALSE(failed);
  EXPECT_EQ(read_file(mods() / "mine.jar"), "current");
  EXPECT_EQ(read_file(folder() / "party-backup/mods/mine.jar"), "left from before");
  // The record has to exist before the first move. Otherwise a sync that stops halfway would leave
  // jars in the backup with nothing to say they need bringing back.
  ASSERT_TRUE(is_synced(world_.data_dir(), profile_));  // marked pending before anything moved

  ASSERT_TRUE(restore_now());
  // The backup copy returns to mods, and the jar that held its name is moved to party-aside first.
  // Two different files share one name here, and both survive.
  EXPECT_EQ(read_file(mods() / "mine.jar"), "left from before");
  EXPECT_EQ(read_file(folder() / "party-aside/mine.jar"), "current");
  EXPECT_FALSE(is_synced(world_.data_dir(), profile_));
}

TEST_F(ModSyncTest, ResyncRestoresFirstAndProfilesWithoutIdsAreRefused) {
  write_file(mods() / "mine.jar", "own");
  ASSERT_TRUE(sync(Json{{"mods", Json::array({served("a.jar", "one")})}, {"setAt", 1}}));
  // The second sync undoes the first before it starts. Without that, a.jar would be backed up as
  // if it were the member's own.
  ASSERT_TRUE(sync(Json{{"mods", Json::array({served("b.jar", "two")})}, {"setAt", 2}}));
  EXPECT_EQ(files_in(mods()), std::vector<std::string>{"b.jar"});
  EXPECT_EQ(files_in(folder() / "party-backup"), std::vector<std::string>{"mods/mine.jar"});
  // a.jar was known from the first record, so it was removed and not set aside.
  EXPECT_FALSE(fs::exists(folder() / "party-aside"));

  // No id, a parent folder and an empty id: none of them names a folder of its own below the
  // instances, so both calls must refuse.
  for (const std::optional<std::string>& id : {std::optional<std::string>(), std::optional<std::string>(".."),
                                                std::optional<std::string>("")}) {
    Instance bad = profile_;
    bad.id = id;
    EXPECT_FALSE(sync_profile(context_, bad, Json::object(), "Leader", {}));
    // Taken only after sync_profile has returned, and released at the end of each pass.
    std::lock_guard lock(context_.lock);
    EXPECT_FALSE(restore(context_, bad, {}));
  }
}

TEST_F(ModSyncTest, OffersOnceRestoresWhenSharingStopsAndAnnouncesInvitesOnce) {
  social();
  // The same tracker is used for every apply call, which is how the second call can know what was
  // already announced.
  Tracker tracker{social_, world_.data_dir(), {}, {}};
  std::vector<Action> actions;
  apply(tracker, profile_, actions);
  EXPECT_TRUE(actions.empty());  // no session

  sign_in_token();
  social::State state;
  state.me = social::Me{"me", "Alex", false};
  {
    // The block ends the guard before apply has to look at the same state.
    auto guard = social().lock_state();
    guard->state = state;
    guard->party = Json{{"leader", "lead"},
                        {"members", Json::array({Json{{"uuid", "lead"}, {"name", "Rob"}}})},
                        {"sync", {{"setAt", 9}, {"mods", Json::array()}}}};
    // Two of the three invites agree in party and sender and count as one, so two are announced.
    guard->invites = {Json{{"party", "x"}, {"from", "a"}}, Json{{"party", "x"}, {"from", "a"}},
                      Json{{"party", "y"}, {"from", "a"}}};
  }
  apply(tracker, profile_, actions);
  // Two invites followed by one offer.
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<Invite>(actions[0]));
  EXPECT_TRUE(std::holds_alternative<Invite>(actions[1]));
  ASSERT_TRUE(std::holds_alternative<Offer>(actions[2]));
  // The name comes from the member whose uuid equals the party's leader.
  EXPECT_EQ(std::get<Offer>(actions[2]).leader_name, "Rob");
  actions.clear();
  apply(tracker, profile_, actions);
  EXPECT_TRUE(actions.empty());  // offered once, invites announced once

  ASSERT_TRUE(sync(Json{{"setAt", 9}}));
  // The guard is a temporary and is released at the end of the statement, so apply isn't blocked.
  social().lock_state()->party = Json{{"leader", "lead"}};  // sharing stopped
  apply(tracker, profile_, actions);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(std::get<Restore>(actions[0]).reason, "The leader stopped sharing their mods");
  actions.clear();
  // No restore has run since the last action, so the profile still counts as synced and a second
  // Restore is due, this time with another reason.
  social().lock_state()->party.reset();
  apply(tracker, profile_, actions);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(std::get<Restore>(actions[0]).reason, "You left the party");
}

TEST_F(ModSyncTest, TheSandboxsEmptyPlaceholderIsNoSync) {
  // A sandboxed run binds an empty party-sync.json read-only and leaves it.
  write_file(mods() / "mine.jar", "own");
  write_file(sync_file(world_.data_dir(), profile_), "");
  EXPECT_FALSE(is_synced(world_.data_dir(), profile_));
  // If the empty file counted as a sync, mine.jar would be a jar that no record names and would be
  // moved to party-aside.
  ASSERT_TRUE(restore_now());
  EXPECT_EQ(files_in(mods()), std::vector<std::string>{"mine.jar"});
  EXPECT_FALSE(fs::exists(folder() / "party-aside"));

  social();
  sign_in_token();
  social::State state;
  state.me = social::Me{"me", "Alex", false};
  social().lock_state()->state = state;
  Tracker tracker{social_, world_.data_dir(), {}, {}};
  std::vector<Action> actions;
  apply(tracker, profile_, actions);
  EXPECT_TRUE(actions.empty()) << "no party, and nothing to restore";
}

// A sandboxed game of the profile holds party-sync.json read-only (an empty
// placeholder when there is none): a sync and the restore go into that very
// file, so the hold stays; the restore empties it, which is no sync.
TEST_F(ModSyncTest, SyncAndRestoreWhileASandboxHoldsTheRecord) {
  dori::UniqueFd profile_folder(::open(folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  auto held = dori_core::trusted_files::hold(profile_folder.get(), "party-sync.json");
  // created tells that the file didn't exist and the hold made the empty placeholder.
  ASSERT_TRUE(held && held->created);
  // Compares the inode behind the name with that of the held descriptor. Writing a new file and
  // renaming it over the old one would change the inode and break the hold, even with the same
  // content.
  const auto still_held = [&] {
    struct stat named{};
    struct stat kept{};
    return ::stat(sync_file(world_.data_dir(), profile_).c_str(), &named) == 0 &&
           ::fstat(held->file.get(), &kept) == 0 && named.st_ino == kept.st_ino;
  };
  ASSERT_TRUE(sync(Json{{"mods", Json::array()}}));
  EXPECT_TRUE(still_held());
  EXPECT_TRUE(is_synced(world_.data_dir(), profile_));
  ASSERT_TRUE(restore_now());
  EXPECT_TRUE(still_held());
  // The restore ends the sync by emptying the file, because deleting it would take the name away
  // from the holder.
  EXPECT_EQ(read_file(sync_file(world_.data_dir(), profile_)), "");
  EXPECT_FALSE(is_synced(world_.data_dir(), profile_));
}

TEST_F(ModSyncTest, RestoreNeverReachesOutOfTheProfile) {
  const fs::path outside = world_.data_dir() / "outside";
  write_file(outside / "stolen.jar", "someone else's");
  write_file(mods() / "mine.jar", "own");
  // Moves mine.jar into party-backup/mods, the folder replaced by a link next.
  ASSERT_TRUE(sync(Json{{"mods", Json::array()}}));
  // The game swaps its backup for a link to a folder outside.
  fs::remove_all(folder() / "party-backup" / "mods");
  fs::create_directory_symlink(outside, folder() / "party-backup" / "mods");
  (void)restore_now();
  // Following the link would have moved stolen.jar out of its folder and into the profile.
  EXPECT_EQ(files_in(outside), std::vector<std::string>{"stolen.jar"});
  EXPECT_FALSE(fs::exists(mods() / "stolen.jar"));

  // A jar set aside goes nowhere through a linked party-aside.
  fs::remove(folder() / "party-backup" / "mods");
  // A record written by hand makes the profile count as synced whatever the first restore left. It
  // names no installed jar, so new.jar has to be set aside.
  write_file(sync_file(world_.data_dir(), profile_), R"({"installed": []})");
  write_file(mods() / "new.jar", "added while synced");
  fs::create_directory_symlink(outside, folder() / "party-aside");
  // With party-aside a link there is no place for new.jar, so the restore fails and leaves the jar
  // in mods.
  EXPECT_FALSE(restore_now());
  EXPECT_EQ(files_in(outside), std::vector<std::string>{"stolen.jar"});
  EXPECT_EQ(read_file(mods() / "new.jar"), "added while synced");
}

// The leader's list comes from another player: only a plain jar name and a
// 40-digit SHA-1 are used, and the cache is checked before it is trusted.
TEST_F(ModSyncTest, TheLeadersListIsCheckedBeforeItIsUsed) {
  write_file(mods() / "Veru-Rozoze-2.jar", "own");
  const std::string good = "good jar";
  const std::string digest = sha1_hex(good);
  // Poisoned cache files: one the list can fetch again, one it cannot.
  write_file(world_.data_dir() / "cache/party-mods" / (digest + ".jar"), "poisoned");
  const std::string lost = "lost jar";
  write_file(world_.data_dir() / "cache/party-mods" / (sha1_hex(lost) + ".jar"), "poisoned too");
  // This entry has a url, so its bad cache file can be replaced. The upper-case extension still
  // counts as a jar.
  Json refetched = served("A.JAR", good);
  // Four digests that must not be used: too short, a path, 41 digits, and 40 characters of which
  // the first is no hex digit.
  const struct {
    const char* file;
    const char* sha1;
  } refused_digests[] = {{"abc.jar", "ABC"}, {"dots.jar", "../x"}, {"long.jar", "0123456789abcdef0123456789abcdef012345678"},
                         {"letters.jar", "g123456789abcdef0123456789abcdef01234567"}};
  Json entries = Json::array({refetched, Json{{"file", "lost.jar"}, {"sha1", sha1_hex(lost)}}});
  for (const auto& r : refused_digests) entries.push_back(Json{{"file", r.file}, {"sha1", r.sha1}});
  // The length is given because a plain C string would end at the zero byte and leave just "a".
  const std::string nul_name("a\0b.jar", 7);
  // Every name here carries the good digest, so the name alone is why it is skipped. The long one
  // has 252 + 4 = 256 bytes, one more than a Linux file name may have.
  for (const std::string& skipped : {std::string("."), std::string(".."), std::string("notes.txt"), nul_name,
                                     std::string(252, 'x') + ".jar", std::string("veru-rozoze-9.jar")}) {
    entries.push_back(Json{{"file", skipped}, {"sha1", digest}});
  }
  auto applied = sync(Json{{"mods", entries}});
  ASSERT_TRUE(applied) << applied.error().text();
  // A jar name that can be used with a digest that can't is reported missing, while an entry with
  // an unusable name doesn't appear at all.
  EXPECT_EQ(applied->missing, (std::vector<std::string>{"lost.jar", "abc.jar", "dots.jar", "long.jar", "letters.jar"}));
  EXPECT_EQ(applied->installed, 1u);
  EXPECT_EQ(files_in(mods()), (std::vector<std::string>{"A.JAR", "Veru-Rozoze-2.jar"}));
  EXPECT_EQ(read_file(mods() / "A.JAR"), good);
  // The bad cache file was replaced by the fetched bytes.
  EXPECT_EQ(read_file(world_.data_dir() / "cache/party-mods" / (digest + ".jar")), good);
  // Without a url nothing can replace the bad file, but it is deleted all the same.
  EXPECT_FALSE(fs::exists(world_.data_dir() / "cache/party-mods" / (sha1_hex(lost) + ".jar")));
  EXPECT_EQ(server().count("GET", "/data/A.JAR"), 1u);
}

// The leader's texts are another player's: only short ones without control
// characters reach the saved record or the player's screen, so the record
// always reads back and the restore brings the player's own jars back.
TEST_F(ModSyncTest, HostileLeaderValuesNeverKeepThePlayersJarsAway) {
  // At six bytes each this would come to 4.8 million bytes in the record, far beyond the 1 MiB
  // checked below.
  const std::string controls(800'000, '\x01');  // six bytes each once saved
  Json many = Json::array();
  for (int i = 0; i < 1000; ++i) many.push_back(std::string(1000, '\x02'));
  const std::string jar_bytes = "party jar";
  const std::string digest = sha1_hex(jar_bytes);
  write_file(world_.data_dir() / "cache/party-mods" / (digest + ".jar"), jar_bytes);
  // kept_profile is what the record should hold; nullopt means the key is left out. 256 bytes are
  // kept and 257 dropped whole rather than cut, and the number 7 is kept as the text "7". The jar
  // name of control characters has 254 bytes, so its length isn't what refuses it.
  const struct {
    const char* what;
    Json profile;
    std::string leader;
    std::string version;
    std::string file;
    std::optional<std::string> kept_profile;
  } cases[] = {
      {"a long profile", controls, "Leader", "", "a.jar", std::nullopt},
      {"a profile of 257 letters", std::string(257, 'p'), "Leader", "", "a.jar", std::nullopt},
      {"a large profile that is no string", many, "Leader", "", "a.jar", std::nullopt},
      {"a profile that is a number", 7, "Leader", "", "a.jar", "7"},
      {"a profile with a line break", "Pack\nname", "Leader", "", "a.jar", std::nullopt},
      {"a long leader", "Pack", controls, "", "a.jar", "Pack"},
      {"a long version", "Pack", "Leader", controls, "a.jar", "Pack"},
      {"a jar name of control characters", "Pack", "Leader", "", std::string(250, '\x03') + ".jar", "Pack"},
      {"a profile name of 256 bytes", std::string(256, 'p'), "Leader", "", "a.jar", std::string(256, 'p')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(mods() / "mine.jar", "own");
    write_file(mods() / "off.jar.disabled", "own off");
    // The entry has no url, so the jar comes from the cache filled above and no request is needed.
    Json list{{"mods", Json::array({Json{{"file", c.file}, {"sha1", digest}}})}, {"profile", c.profile}, {"setAt", 3}};
    if (!c.version.empty()) list["mcVersion"] = c.version;
    progress_.clear();
    // Called directly because the sync helper always passes "Leader".
    auto applied = sync_profile(context_, profile_, list, c.leader, [this](const std::string& text) {
      progress_.push_back(text);
    });
    ASSERT_TRUE(applied) << applied.error().text();
    EXPECT_EQ(applied->installed, c.file == "a.jar" ? 1u : 0u);
    // The leader's texts also reach the progress lines, so an overlong one must not be shown there
    // either.
    for (const std::string& text : progress_) EXPECT_LT(text.size(), 1000u);
    const std::string saved = read_file(sync_file(world_.data_dir(), profile_));
    EXPECT_LT(saved.size(), 1u << 20);
    const Json record = Json::parse(saved);
    EXPECT_EQ(record.contains("profile") ? std::optional<std::string>(record["profile"].get<std::string>())
                                         : std::nullopt,
              c.kept_profile);
    // An unusable leader name is left out of the record, and the sync goes on without it.
    EXPECT_EQ(record.value("leader", ""), c.leader == "Leader" ? "Leader" : "");

    // This is what the limits are for: the record can be read back, so the player's jars return.
    ASSERT_TRUE(restore_now());
    EXPECT_EQ(files_in(mods()), (std::vector<std::string>{"mine.jar", "off.jar.disabled"}));
    EXPECT_FALSE(fs::exists(folder() / "party-backup"));
    EXPECT_FALSE(is_synced(world_.data_dir(), profile_));
    EXPECT_EQ(stored_version(), "0.0.1");
  }
}

// A record a restore cannot read (one left too large to read, one that is no
// object) names no jar: everything in mods goes aside, the player's own jars
// come back, and the record is kept beside as a broken copy.
TEST_F(ModSyncTest, ARecordThatCannotBeReadStillBringsThePlayersJarsBack) {
  // The first record is valid JSON with a pad of 5 MiB, so only its size is wrong. The second
  // lacks its closing brace. The third parses but is an array.
  const struct {
    const char* what;
    std::string record;
  } cases[] = {
      {"too large to read", "{\"installed\": [\"a.jar\"], \"pad\": \"" + std::string(5 << 20, 'x') + "\"}"},
      {"not json", "{\"installed\": [\"a.jar\"]"},
      {"not an object", "[\"a.jar\"]"},
  };
  const Json list{{"mods", Json::array({served("a.jar", "party a")})}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(mods() / "mine.jar", "own");
    ASSERT_TRUE(sync(list));
    EXPECT_EQ(files_in(mods()), std::vector<std::string>{"a.jar"});
    // Replaces the good record after the sync, when mine.jar exists only in the backup.
    write_file(sync_file(world_.data_dir(), profile_), c.record);

    ASSERT_TRUE(restore_now());
    EXPECT_EQ(files_in(mods()), std::vector<std::string>{"mine.jar"});
    EXPECT_EQ(read_file(mods() / "mine.jar"), "own");
    // After a normal sync a.jar would be deleted as installed. With no readable list it can't be
    // told from a jar the player added, so it is kept here.
    EXPECT_EQ(files_in(folder() / "party-aside"), std::vector<std::string>{"a.jar"});
    EXPECT_FALSE(fs::exists(folder() / "party-backup"));
    EXPECT_FALSE(is_synced(world_.data_dir(), profile_));
    EXPECT_FALSE(fs::exists(sync_file(world_.data_dir(), profile_)));
    std::vector<std::string> broken;
    for (const auto& entry : fs::directory_iterator(folder())) {
      const std::string name = entry.path().filename().string();
      // Only the start of the name is checked, because the ending isn't fixed.
      if (name.starts_with("party-sync.json.broken-")) broken.push_back(name);
    }
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(read_file(folder() / broken[0]), c.record);
    ASSERT_TRUE(restore_now());  // nothing is synced any more: the jars stay
    EXPECT_EQ(files_in(mods()), std::vector<std::string>{"mine.jar"});
    // Clears what this case left, so the next one finds party-aside empty and counts a single
    // broken copy.
    fs::remove_all(folder() / "party-aside");
    fs::remove(folder() / broken[0]);
  }
}

// A leader's list is bounded before it makes a request: one over the most
// mods a list may name is refused whole, and nothing is fetched or moved.
TEST_F(ModSyncTest, AListOfTooManyModsIsRefusedBeforeAnyRequest) {
  write_file(mods() / "mine.jar", "mine");
  const Json one = served("a.jar", "a");
  // The largest list allowed and one entry more. The first must pass, which shows that the limit
  // itself is still accepted.
  for (const std::size_t count : {kMostListedMods, kMostListedMods + 1}) {
    SCOPED_TRACE(count);
    Json entries = Json::array();
    // Repeating one entry is enough, since the limit counts entries and not different jars.
    for (std::size_t i = 0; i < count; ++i) entries.push_back(one);
    // Read on each pass, because the accepted list has already made requests by the time the
    // second one is tried.
    const std::size_t fetched_before = server().count("GET", "/data/a.jar");
    auto applied = sync(Json{{"mods", entries}});
    if (count == kMostListedMods) {
      ASSERT_TRUE(applied) << applied.error().text();
      // Brings mine.jar back into mods, so the check after the refused list starts from the same
      // state.
      ASSERT_TRUE(restore_now());
      continue;
    }
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.error().text(), "the shared list names more than 1000 mods");
    EXPECT_EQ(server().count("GET", "/data/a.jar"), fetched_before);
    EXPECT_EQ(files_in(mods()), std::vector<std::string>{"mine.jar"});
  }
}

TEST(ModSyncNamesTest, SmallRules) {
  EXPECT_TRUE(is_own_jar("veru-rozoze-0.3.jar"));
  EXPECT_TRUE(is_own_jar("VERU-ROZOZE-x.jar"));
  // The dash after the name is part of the match, so a jar without a version isn't taken for the
  // launcher's own. The same holds for fabric-api.jar below.
  EXPECT_FALSE(is_own_jar("veru-rozoze.jar"));
  EXPECT_TRUE(is_own_jar("Dado-Divovu-1.21.jar"));
  EXPECT_TRUE(is_own_jar("FABRIC-API-0.1.jar"));
  EXPECT_FALSE(is_own_jar("fabric-api.jar"));
  // The first argument is the wanted version and the second the current one. A result comes back
  // only when there is a wanted version and it differs.
  EXPECT_EQ(changed_version("1.21", "1.20"), "1.21");
  EXPECT_EQ(changed_version("1.21", "1.21"), std::nullopt);
  EXPECT_EQ(changed_version(std::nullopt, "1.21"), std::nullopt);
  EXPECT_EQ(sha1_hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  // The byte ff can't occur in UTF-8, so it is replaced by U+FFFD, which is ef bf bd in bytes. The
  // name can then be put into JSON.
  EXPECT_EQ(file_name_text("/a/b\xff.jar"), "b\xef\xbf\xbd.jar");
  EXPECT_EQ(file_name_text("/a/.."), "");
  EXPECT_EQ(cdn_url("https://cdn.modrinth.com/data/x.jar"), "https://cdn.modrinth.com/data/x.jar");
  // The allowed host is only the beginning of this longer host name, so comparing the start of the
  // text without the slash after the host would let it through.
  EXPECT_EQ(cdn_url("https://cdn.modrinth.com.evil.example/x.jar"), std::nullopt);
  EXPECT_EQ(cdn_url(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace dori_net::party::mod_sync
