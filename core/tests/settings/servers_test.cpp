/*
 * Exercises two JSON lists in the config folder: the saved servers and the most recent starts.
 * Tests plant file text, call SavedServer or QuickLaunch, and compare the parsed entries or the
 * exact bytes written. The two files are linked, because a first load of the servers adds a
 * partner entry unless the recent starts show that a server was already played. The quick launch
 * fixture builds on the servers fixture and adds a fake clock, which supplies the time of each
 * recorded start.
 */
#include "dori/core/settings/servers.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <regex>
#include <thread>

#include "dori/core/endpoints.hpp"
#include "dori/core/log_file.hpp"
#include "dori/testsupport/console_capture.hpp"
#include "dori/testsupport/fake_clock.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "record_test_support.hpp"

namespace {

using dori::testsupport::FakeClock;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori_core::settings::QuickLaunch;
using dori_core::settings::SavedServer;
namespace fs = std::filesystem;

// The third group must begin with 4, the version, and the fourth with 8, 9, a or b, the variant.
// Only lower-case hex matches.
const std::regex kUuidV4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

// Both paths lie under one temporary folder because load_all consults both files. GoogleTest
// builds a new fixture for each test, so no list carries over.
class ServersFiles : public testing::Test {
 protected:
  fs::path servers() const { return dir.path() / "config" / "servers.json"; }
  fs::path quick() const { return dir.path() / "config" / "quick_launch.json"; }

  TempDir dir;
};

TEST_F(ServersFiles, FirstUseSeedsThePartnerServer) {
  // A null text means that no quick launch file is written. The cast gives the braced list a
  // single element type, without which it would not compile. A blank address and an absent one
  // both count as no server played.
  for (const char* quick_text : {static_cast<const char*>(nullptr), R"([{"instanceId": "p", "serverAddress": "   "}])",
                                 R"([{"instanceId": "p"}])"}) {
    SCOPED_TRACE(quick_text ? quick_text : "no quick launch file");
    // Each case needs its own folder, since the first load writes the servers file and the next
    // case would then find it.
    TempDir d;
    if (quick_text) write_file(d / "config/quick_launch.json", quick_text);
    auto list = SavedServer::load_all(d.path());
    ASSERT_EQ(list.size(), 1u);
    // Compared with the configured endpoints, so the test need not repeat the partner's name or
    // address.
    auto partner = dori_core::endpoints::current();
    ASSERT_TRUE(list[0].id.has_value());
    EXPECT_TRUE(std::regex_match(*list[0].id, kUuidV4)) << *list[0].id;
    EXPECT_EQ(list[0].name, partner.partner_server_name);
    EXPECT_EQ(list[0].host, partner.partner_server_host);
    EXPECT_EQ(list[0].port, 25565);
    EXPECT_FALSE(list[0].instance_id.has_value());

    // Ids are random, so the same id on a second load shows that the entry came from the file.
    auto again = SavedServer::load_all(d.path());
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].id, list[0].id) << "the seed was written, not made again";
  }
}

TEST_F(ServersFiles, PlayedServerPreventsTheSeedButTheFileIsCreated) {
  // The spaces around the address do not make it blank, so this counts as a server already played.
  write_file(quick(), R"([{"instanceId": "p", "serverAddress": " mc.example.net "}])");
  EXPECT_TRUE(SavedServer::load_all(dir.path()).empty());
  EXPECT_EQ(read_file(servers()), "[]");
}

TEST_F(ServersFiles, UnusableFileReadsEmptyAndIsNotSeeded) {
  // In turn: an object instead of a list, a port given as text, a null host, a non-object after a
  // good entry, and text after the list. Each one discards the whole list, good entries included.
  for (const char* text : {R"({"host": "a"})", R"([{"host": "a", "port": "25565"}])", R"([{"host": null}])",
                           R"([{"host": "a"}, 3])", "[{\"host\": \"a\"}] x"}) {
    SCOPED_TRACE(text);
    write_file(servers(), text);
    EXPECT_TRUE(SavedServer::load_all(dir.path()).empty());
    // Loading must leave the text byte for byte, so that the user's data is still there to be
    // repaired or set aside.
    EXPECT_EQ(read_file(servers()), text);
  }
}

TEST_F(ServersFiles, LoadNormalisesAddressesWithoutWritingBack) {
  // The first entry has its port inside the host, which is split off on load. In the second, port
  // 0 becomes 25565 and a null id reads as no id.
  const char* text = R"([{"host": "mc.example.net:25570"}, {"id": null, "host": "b.example", "port": 0}])";
  write_file(servers(), text);
  auto list = SavedServer::load_all(dir.path());
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].host, "mc.example.net");
  EXPECT_EQ(list[0].port, 25570);
  EXPECT_EQ(list[1].host, "b.example");
  EXPECT_EQ(list[1].port, 25565);
  EXPECT_FALSE(list[1].id.has_value());
  EXPECT_EQ(read_file(servers()), text);
}

TEST_F(ServersFiles, UpdateReplacesByIdKeepsUnknownKeysAndAlwaysRewrites) {
  write_file(servers(), R"([{"tag": 1, "id": "a", "name": "A", "host": "old", "port": 25565, "instanceId": "p"},
                            {"id": "b", "host": "x.example:25570"}])");
  auto list = SavedServer::load_all(dir.path());
  ASSERT_EQ(list.size(), 2u);
  SavedServer edited = list[0];
  // The port in the host text wins over the 25565 the entry still carries, giving port 25571.
  edited.host = "new.example:25571";
  ASSERT_TRUE(SavedServer::update(dir.path(), edited).ok());
  // Entry b was not edited, yet its host is split as well, because the whole list is written in
  // normalised form. Unknown keys such as tag move behind the known ones, and absent optional
  // fields are left out instead of being written as null.
  EXPECT_EQ(read_file(servers()),
            "[\n"
            "  {\n"
            "    \"id\": \"a\",\n"
            "    \"name\": \"A\",\n"
            "    \"host\": \"new.example\",\n"
            "    \"port\": 25571,\n"
            "    \"instanceId\": \"p\",\n"
            "    \"tag\": 1\n"
            "  },\n"
            "  {\n"
            "    \"id\": \"b\",\n"
            "    \"host\": \"x.example\",\n"
            "    \"port\": 25570\n"
            "  }\n"
            "]");

  // Compact text with an unsplit host, so any rewrite is visible.
  write_file(servers(), R"([{"id":"b","host":"x.example:25570"}])");
  SavedServer stranger;
  // This id matches no entry, and the call still reports success.
  stranger.id = "zzz";
  stranger.host = "ignored";
  ASSERT_TRUE(SavedServer::update(dir.path(), stranger).ok());
  EXPECT_EQ(read_file(servers()),
            "[\n  {\n    \"id\": \"b\",\n    \"host\": \"x.example\",\n    \"port\": 25570\n  }\n]")
      << "no entry added, but the list is written again";
}

TEST_F(ServersFiles, UpdateWithoutIdReplacesEveryEntryWithoutId) {
  // An absent id matches every other absent id. Updating with no id therefore turns both a and c
  // into the new server and leaves only k as it was.
  write_file(servers(), R"([{"host": "a"}, {"id": "k", "host": "b"}, {"host": "c"}])");
  SavedServer s;
  s.host = "d.example:25599";
  ASSERT_TRUE(SavedServer::update(dir.path(), s).ok());
  auto list = SavedServer::load_all(dir.path());
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].host, "d.example");
  EXPECT_EQ(list[0].port, 25599);
  EXPECT_EQ(list[1].host, "b");
  EXPECT_EQ(list[2].host, "d.example");
}

TEST_F(ServersFiles, SaveAllEscapesAndSetsAsideAnUnusableFile) {
  // The host is a number, which makes the old file unusable; its text has to be kept before the
  // new list takes its place.
  write_file(servers(), "[{\"host\": 5}]");
  SavedServer s;
  s.name = "<Tom & Jerry's>";
  s.host = "a";
  s.port = 1;
  ASSERT_TRUE(SavedServer::save_all(dir.path(), {s}).ok());
  EXPECT_EQ(read_file(servers()),
            "[\n  {\n    \"name\": \"\\u003cTom \\u0026 Jerry\\u0027s\\u003e\",\n    \"host\": \"a\",\n"
            "    \"port\": 1\n  }\n]");
  auto aside = record_test::set_aside_copies(servers());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(read_file(aside[0]), "[{\"host\": 5}]");
}

// Fails the way a system call does, with -1 returned and the reason in errno.
ssize_t failing_entropy(void*, std::size_t, unsigned) {
  errno = EIO;
  return -1;
}

TEST_F(ServersFiles, EntropyFailureEndsTheSeedWithoutWriting) {
  // The previous source is put back before the first ASSERT, because a failed ASSERT leaves the
  // test at once and later tests would be stuck with the failing source. That is why the results
  // are gathered first and checked afterwards.
  auto previous = dori_core::settings::detail::set_entropy_for_tests(&failing_entropy);
  auto id = dori_core::settings::random_uuid();
  testing::internal::CaptureStderr();
  auto list = SavedServer::load_all(dir.path());
  dori_core::flush_log();  // the console copies are written
  std::string err = testing::internal::GetCapturedStderr();
  dori_core::settings::detail::set_entropy_for_tests(previous);

  ASSERT_FALSE(id.ok());
  // Searching backwards from position 0 can only match at the start, so this is a prefix check
  // that leaves the system's error text open.
  EXPECT_EQ(id.error().message.rfind("could not retrieve random bytes for uuid: ", 0), 0u) << id.error().message;
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(fs::exists(servers()));
  EXPECT_NE(err.find("could not retrieve random bytes for uuid: "), std::string::npos) << err;
}

TEST(RandomUuid, IsVersionFourAndFresh) {
  auto a = dori_core::settings::random_uuid();
  auto b = dori_core::settings::random_uuid();
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_TRUE(std::regex_match(*a, kUuidV4)) << *a;
  // Two equal values would mean that the random bytes are reused; chance alone practically never
  // produces them.
  EXPECT_NE(*a, *b);
}

class QuickLaunchFile : public ServersFiles {
 protected:
  // Records a start at the given wall-clock millisecond.
  void record_at(std::int64_t millis, const std::string& profile, std::optional<std::string> server = std::nullopt) {
    // The clock has to be set before the call, since the entry takes its time from it.
    clock.set_wall(dori::clock::WallTime(std::chrono::milliseconds(millis)));
    QuickLaunch::record(dir.path(), profile, server);
  }

  FakeClock clock;
};

TEST_F(QuickLaunchFile, NewestFirstAtMostSixAndOneEntryPerProfileAndServer) {
  // An entry with only an unknown key. With the five starts below it makes exactly six, so the
  // limit is reached but nothing is dropped yet.
  write_file(quick(), R"([{"note": "kept"}])");
  for (int i = 1; i <= 5; ++i) record_at(i, "p" + std::to_string(i));
  auto list = QuickLaunch::load(dir.path());
  ASSERT_EQ(list.size(), 6u);
  EXPECT_FALSE(list[5].instance_id.has_value()) << "an entry without a profile stays until it falls off";
  EXPECT_EQ(list[5].extra["note"], "kept");

  // A repeated profile moves to the front without adding an entry, so the list still holds six.
  record_at(10, "p2");
  record_at(11, "p3", "mc.example.net");  // another server: a separate entry
  list = QuickLaunch::load(dir.path());
  ASSERT_EQ(list.size(), 6u);
  std::vector<std::string> order;
  // The @ marks an entry with a server, which keeps the two p3 entries apart in the comparison.
  for (const auto& q : list) order.push_back(q.instance_id.value_or("-") + (q.server_address ? "@" : ""));
  // After five starts the list is p5, p4, p3, p2, p1, note. Starting p2 gives p2, p5, p4, p3, p1,
  // note. Starting p3 with a server adds a seventh entry at the front, and the note at the end
  // falls off.
  EXPECT_EQ(order, (std::vector<std::string>{"p3@", "p2", "p5", "p4", "p3", "p1"}));
  EXPECT_EQ(list[0].last_launched_epoch_millis, 11);
  EXPECT_EQ(list[1].last_launched_epoch_millis, 10);

  // The same profile and server again only renews the time of the front entry, so p2 stays second.
  record_at(12, "p3", "mc.example.net");
  list = QuickLaunch::load(dir.path());
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[0].last_launched_epoch_millis, 12);
  EXPECT_EQ(list[1].instance_id, "p2");
}

TEST_F(QuickLaunchFile, WrittenInTheFileForm) {
  // The equals sign is written as an escape, and the time is far beyond 32 bits.
  record_at(1700000000000, "p", "a=b");
  EXPECT_EQ(read_file(quick()),
            "[\n  {\n    \"instanceId\": \"p\",\n    \"serverAddress\": \"a\\u003db\",\n"
            "    \"lastLaunchedEpochMillis\": 1700000000000\n  }\n]");
}

TEST_F(QuickLaunchFile, UnusableFileReadsEmptyAndIsSetAsideOnRecord) {
  for (const char* text : {R"([{"lastLaunchedEpochMillis": 1.5}])", R"([{"instanceId": 7}])", R"({})", "["}) {
    SCOPED_TRACE(text);
    // A folder for each case keeps the count of set-aside copies at one.
    TempDir d;
    write_file(d / "config/quick_launch.json", text);
    EXPECT_TRUE(QuickLaunch::load(d.path()).empty());
    // Recording starts a new list with this single start and takes nothing from the bad text.
    QuickLaunch::record(d.path(), "p", std::nullopt);
    EXPECT_EQ(QuickLaunch::load(d.path()).size(), 1u);
    auto aside = record_test::set_aside_copies(d / "config/quick_launch.json");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(read_file(aside[0]), text);
  }
}

TEST_F(QuickLaunchFile, FailedSaveIsLoggedAndTheStartGoesOn) {
  // With a plain file named config the folder cannot be created, so the save has to fail.
  write_file(dir / "config", "a file where the folder belongs");
  dori::testsupport::capture_stderr();
  record_at(5, "p");
  dori_core::flush_log();  // the console copies are written
  std::string err = testing::internal::GetCapturedStderr();
  // The message must be the very first output and at info level; the reason after the colon is
  // left open.
  EXPECT_EQ(err.rfind("[INFO] Couldn't save quick launch: ", 0), 0u) << err;
}

TEST(QuickLaunchConcurrency, TwoThreadsRecordingKeepBothStarts) {
  TempDir dir;
  auto worker = [&](const std::string& prefix) {
    // Two threads with three different profiles each make six starts, exactly the limit. None can
    // fall off the end, so a shorter list means that one thread overwrote the other's start.
    for (int i = 0; i < 3; ++i) QuickLaunch::record(dir.path(), prefix + std::to_string(i), std::nullopt);
  };
  std::thread a(worker, "a");
  std::thread b(worker, "b");
  a.join();
  b.join();
  auto list = QuickLaunch::load(dir.path());
  EXPECT_EQ(list.size(), 6u);
}

}  // namespace

namespace {

TEST(SavedServerText, EntriesAsWrittenInFileOrderElseNone) {
  // Works on text alone, with no folder, and so neither splits addresses nor fills in ports.
  const auto list = dori_core::settings::SavedServer::parse_all(
      R"([{"name": "A", "host": "http://a.example.net:25570/x", "port": 25565, "instanceId": "p"},
          {"host": "b.example.net", "port": 0, "motd": "hi"}])");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "A");
  EXPECT_EQ(list[0].host, "http://a.example.net:25570/x");  // not normalised
  EXPECT_EQ(list[0].port, 25565);
  EXPECT_EQ(list[0].instance_id, "p");
  EXPECT_FALSE(list[1].name.has_value());
  EXPECT_FALSE(list[1].instance_id.has_value());
  // Port 0 stays 0 here, whereas load_all turns it into 25565.
  EXPECT_EQ(list[1].port, 0);
  EXPECT_EQ(list[1].extra.dump(), R"({"motd":"hi"})");
  // A wrong root, a wrong element, a wrong field type or broken syntax each give an empty list, so
  // callers cannot tell these from a list with no entries.
  for (const char* bad : {"", "{}", "[1]", R"([{"port": "x"}])", "[{]"}) {
    EXPECT_TRUE(dori_core::settings::SavedServer::parse_all(bad).empty()) << bad;
  }
}

}  // namespace
