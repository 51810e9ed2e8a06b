// What a bug report carries: the log bundle with its limits, the crash
// reports, the mods, the masking of secrets and the body's key order, read
// from a real data folder.

#include <fcntl.h>
#include <sys/stat.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "dori/clock.hpp"
#include "dori/core/folder_io.hpp"
#include "dori/core/instance/instance.hpp"
#include "dori/launcher/screens/tester/bug_report.hpp"
#include "dori/testsupport/nbt_writer.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace dori_launcher::screens::bug_report {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::write_file;
using dori_core::Json;

constexpr std::int64_t kDay = 86'400;

// Sets the file's modification time `seconds` before now.
void age(const fs::path& file, std::int64_t seconds) {
  const std::int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(dori::clock::wall_now().time_since_epoch()).count();
  const struct timespec times[2] = {{now - seconds, 0}, {now - seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

std::string numbered_lines(int count, const std::string& prefix) {
  std::string out;
  for (int i = 1; i <= count; ++i) out += prefix + std::to_string(i) + "\n";
  return out;
}

// A data folder (in a home of its own) holding "Survival", played last.
struct ReportFolder {
  dori::testsupport::TempHome home;
  dori_core::Env env;

  ReportFolder() {
    env.launcher_version = "2.0.0";
    env.data_dir = home.data_dir();
    env.game_data_dir = home.data_dir();
  }
  fs::path data() const { return env.data_dir; }
  fs::path profile(const std::string& id = "survival") const { return env.data_dir / "instances" / id; }
  void add_profile(const std::string& id, const std::string& name, std::int64_t played_ago) const {
    dori_core::instance::Instance p;
    p.id = id;
    p.name = name;
    p.mc_version = "1.21.4";
    ASSERT_TRUE(dori_core::instance::Instance::save(data(), p));
    write_file(profile(id) / "logs/latest.log", "[10:00:00] [main/INFO]: " + name + " started\n");
    age(profile(id) / "logs/latest.log", played_ago);
  }
  Json body(bool attach = true) const {
    ReportInput input;
    input.body = form_body("It broke", "", "launcher");
    input.attach = attach;
    input.env = env;
    return complete_body(input);
  }
  std::string log() const { return body()["log"].get<std::string>(); }
};

TEST(BugReportLog, TheLauncherLogsKeepTheirLastLinesThenTheirLastCharacters) {
  ReportFolder f;
  write_file(f.data() / "logs/launcher.log", numbered_lines(1000, "line "));
  std::string log = f.log();
  EXPECT_TRUE(log.starts_with("line 401\n")) << log.substr(0, 40);
  EXPECT_TRUE(log.ends_with("line 1000")) << "600 lines joined, no line feed after the last";
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 599);

  std::string long_lines;
  std::string joined;
  for (char c = 'a'; c < 'a' + 10; ++c) {
    long_lines += std::string(20'000, c) + "\n";
    joined += std::string(20'000, c) + (c == 'j' ? "" : "\n");
  }
  write_file(f.data() / "logs/launcher.log", long_lines);
  log = f.log();
  ASSERT_EQ(log.size(), 90'000u) << "the last 90,000 characters, from inside a line";
  EXPECT_EQ(log, joined.substr(joined.size() - 90'000));
  EXPECT_TRUE(log.starts_with(std::string(9'996, 'f') + "\n"));

  // A previous run of blanks adds nothing, one with text its header.
  write_file(f.data() / "logs/launcher.log", "now\n");
  write_file(f.data() / "logs/launcher.log.1", "  \n\t\n");
  EXPECT_EQ(f.log(), "now");
  write_file(f.data() / "logs/launcher.log.1", "before\n");
  EXPECT_EQ(f.log(), "now\n\n==== Previous launcher run (launcher.log.1) ====\nbefore");
}

TEST(BugReportLog, ThePlayedProfileAddsItsLogsNewestCrashReportsAndMods) {
  ReportFolder f;
  f.add_profile("creative", "Creative", 3 * kDay);
  f.add_profile("survival", "Survival", 60);
  dori::testsupport::write_gzip(f.profile() / "logs/2026-12-20-1.log.gz", "old run\n");
  age(f.profile() / "logs/2026-12-20-1.log.gz", 8 * kDay);
  dori::testsupport::write_gzip(f.profile() / "logs/2026-12-28-1.log.gz", "yesterday's run\r\n");
  age(f.profile() / "logs/2026-12-28-1.log.gz", kDay);
  for (const auto& [name, days] : {std::pair{"crash-a.txt", 3}, std::pair{"crash-b.txt", 1}, std::pair{"crash-c.txt", 2}}) {
    write_file(f.profile() / "crash-reports" / name, numbered_lines(400, std::string(name) + " "));
    age(f.profile() / "crash-reports" / name, days * kDay);
  }
  for (const char* mod : {"a.jar", "B.jar", "c.jar.disabled", "readme.txt"}) write_file(f.profile() / "mods" / mod, "x");
  write_file(f.profile() / "config/dado-divovu/active-modules.txt", "zoom\n\n  fps  \n");

  const Json body = f.body();
  EXPECT_EQ(body["system"]["Profile"], "Survival") << "the newest latest.log";
  EXPECT_EQ(body["system"]["Minecraft"], "1.21.4");
  EXPECT_EQ(body["mods"], Json({"B.jar", "a.jar", "c.jar.disabled"}));
  EXPECT_EQ(body["modules"], Json({"zoom", "fps"}));
  const std::string log = body["log"].get<std::string>();
  EXPECT_NE(log.find("==== Game log of \"Survival\" (latest.log) ====\n[10:00:00] [main/INFO]: Survival started"),
            std::string::npos);
  EXPECT_NE(log.find("==== Previous game log (2026-12-28-1.log.gz) ====\nyesterday's run"), std::string::npos);
  EXPECT_EQ(log.find("old run"), std::string::npos) << "8 days old";
  const std::size_t b = log.find("==== Crash report (crash-b.txt) ====\n");
  const std::size_t c = log.find("==== Crash report (crash-c.txt) ====\n");
  ASSERT_NE(b, std::string::npos);
  ASSERT_NE(c, std::string::npos);
  EXPECT_LT(b, c) << "newest first";
  EXPECT_EQ(log.find("crash-a.txt"), std::string::npos) << "only the two newest";
  EXPECT_NE(log.find("crash-b.txt 300\n\n==== Crash report (crash-c.txt)"), std::string::npos) << "the first 300 lines";
  EXPECT_EQ(log.find("crash-b.txt 301"), std::string::npos);
}

TEST(BugReportLog, WithoutAPlayedProfileOrTheBoxTickedLessGoesAlong) {
  ReportFolder f;
  write_file(f.data() / "logs/launcher.log", "only this\n");
  Json body = f.body();
  std::vector<std::string> keys;
  for (const auto& [key, value] : body.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"kind", "source", "title", "message", "area", "system", "log"}));
  std::vector<std::string> system;
  for (const auto& [key, value] : body["system"].items()) system.push_back(key);
  EXPECT_EQ(system, (std::vector<std::string>{"Dori Launcher", "OS", "Java (launcher)"}));
  EXPECT_EQ(body["system"]["Dori Launcher"], "2.0.0");
  EXPECT_EQ(body["system"]["Java (launcher)"], "none - the launcher is native code");
  EXPECT_TRUE(body["system"]["OS"].get<std::string>().starts_with("Linux "));

  body = f.body(false);
  keys.clear();
  for (const auto& [key, value] : body.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"kind", "source", "title", "message", "area"}));
}

TEST(BugReportLog, SecretsAndTheHomeFolderLeaveMasked) {
  ReportFolder f;
  const std::string jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3OCJ9.c2lnbmF0dXJlc2ln";
  write_file(f.data() / "logs/launcher.log", "[10:00:00] [INFO] args --accessToken abc123secret --width 800\n"
                                             "[10:00:01] [INFO] got " + jwt + " from " + f.home.path().string() +
                                                 "/x\n");
  ReportInput input;
  input.body = form_body("s", "", "launcher");
  input.env = f.env;
  input.context = Json{{"area", "launcher-native-crash"},
                       {"hs_err", "# --accessToken hs-secret"},
                       {"file", "hs_err_pid7.log"},
                       {"previousLog", "Authorization: Bearer prev-secret"}};
  const Json body = complete_body(input);
  const std::string sent = body.dump();
  for (const char* secret : {"abc123secret", "hs-secret", "prev-secret"}) {
    EXPECT_EQ(sent.find(secret), std::string::npos) << secret;
  }
  EXPECT_EQ(sent.find(jwt), std::string::npos);
  EXPECT_EQ(body["log"], "[10:00:00] [INFO] args --accessToken <redacted> --width 800\n"
                         "[10:00:01] [INFO] got <redacted> from ~/x");
  EXPECT_EQ(body["context"]["file"], "hs_err_pid7.log");
}

TEST(BugReportLog, ADoctorValueMakesTheAreaModsInItsFirstPlace) {
  ReportFolder f;
  ReportInput input;
  input.body = form_body("Doctor couldn't fix: Missing Fabric API", "", "launcher");
  input.env = f.env;
  input.context = Json{{"area", "x"}};
  input.doctor = Json{{"problem", "fabric-api"}};
  const Json body = complete_body(input);
  std::vector<std::string> keys;
  for (const auto& [key, value] : body.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"kind", "source", "title", "message", "area", "system", "log", "context",
                                            "doctor"}));
  EXPECT_EQ(body["area"], "mods");
  EXPECT_EQ(body["doctor"], input.doctor);
}

// A gzip file of `bytes` bytes whose stream inflates far beyond them: one
// flushed block repeated, so the file costs no more to write than its size.
void write_gzip_bomb(const fs::path& file, std::size_t bytes) {
  z_stream z{};
  ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY), Z_OK);
  std::string input;
  while (input.size() < (1u << 20)) input += "the same line again and again\n";
  std::string out(deflateBound(&z, input.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(input.data());
  z.avail_in = static_cast<uInt>(input.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  ASSERT_EQ(deflate(&z, Z_FULL_FLUSH), Z_OK);
  out.resize(z.total_out);
  deflateEnd(&z);
  // The gzip header is 10 bytes; the block after it starts afresh.
  const std::string header = out.substr(0, 10);
  const std::string block = out.substr(10);
  std::string bomb = header;
  bomb.reserve(bytes + block.size());
  while (bomb.size() < bytes) bomb += block;
  write_file(file, bomb);
}

TEST(BugReportLog, AGzipBombStopsAtTheInflateCap) {
  dori::testsupport::TempDir dir;
  write_gzip_bomb(dir / "bomb.log.gz", 50u << 20);
  const auto folder = dori_core::folder_io::open(dir.path());
  ASSERT_TRUE(folder);
  std::size_t lines_seen = 0;
  const auto lines = read_lines(folder->get(), "bomb.log.gz", End::kLast, 600);
  ASSERT_TRUE(lines) << lines.error().text();
  lines_seen = lines->size();
  EXPECT_EQ(lines_seen, 600u);
  const auto all = read_lines(folder->get(), "bomb.log.gz", End::kFirst, SIZE_MAX);
  ASSERT_TRUE(all);
  std::uint64_t inflated = 0;
  for (const std::string& line : *all) inflated += line.size() + 1;
  EXPECT_LE(inflated, kMostInflatedBytes + 1);
  EXPECT_GE(inflated, kMostInflatedBytes - 64) << "read up to the cap";
}

TEST(BugReportLog, APlainLogIsReadFromItsLast8MiBOnly) {
  dori::testsupport::TempDir dir;
  std::string big(kMostPlainBytes + 1000, 'x');
  big[500] = '\n';
  big += "\nlast line\n";
  write_file(dir / "big.log", big);
  const auto folder = dori_core::folder_io::open(dir.path());
  ASSERT_TRUE(folder);
  const auto lines = read_lines(folder->get(), "big.log");
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), 1u) << "the cut first line of the window is dropped";
  EXPECT_EQ(lines->back(), "last line");
  // A link named like a log is not followed: it cannot be read.
  fs::create_symlink(dir / "big.log", dir / "link.log");
  EXPECT_EQ(read_tail(folder->get(), "link.log", 10, 100).value_or("").rfind("(couldn't read link.log: ", 0), 0u);
  EXPECT_FALSE(read_tail(folder->get(), "missing.log", 10, 100));
}

TEST(BugReportTitle, TheTitleRules) {
  const std::string eighty(80, 'a');
  const struct {
    std::string summary;
    std::string description;
    std::string title;
  } cases[] = {
      {std::string(200, 's'), "ignored", std::string(200, 's')},
      {"  crash on start  ", "", "crash on start"},
      {"", "first line\r\nsecond", "first line"},
      {"   ", "  first\nsecond", "first"},
      {"", eighty + "b", eighty + "..."},
      {"", eighty, eighty},
      {"", "\u00e9" + std::string(80, 'e'), "\u00e9" + std::string(79, 'e') + "..."},
      {"", "", "Bug report"},
      {"  ", " \n ", "Bug report"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(title_of(c.summary, c.description), c.title) << c.summary << " / " << c.description;
  }
  const Json body = form_body(" s ", "  the message \n", "game");
  std::vector<std::string> keys;
  for (const auto& [key, value] : body.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"kind", "source", "title", "message", "area"}));
  EXPECT_EQ(body, Json({{"kind", "bug"}, {"source", "launcher"}, {"title", "s"}, {"message", "the message"},
                        {"area", "game"}}));
}

TEST(BugReportEarlier, TheSentDate) {
  const dori::testsupport::ScopedEnv tz("TZ", "UTC");
  tzset();
  const struct {
    Json report;
    const char* date;
  } cases[] = {
      {{{"createdAt", 1'709'640'000'000}}, "Sent 5 Mar"},
      {{{"createdAt", -86'400'001}}, "Sent 30 Dec"},
      {{{"createdAt", 0}}, ""},
      {{{"createdAt", 1.5}}, ""},
      {{{"createdAt", "1709640000000"}}, ""},
      {{{"createdAt", UINT64_MAX}}, ""},
      {Json::object(), ""},
      {Json::array(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(sent_date(c.report), c.date) << c.report.dump();
}

}  // namespace
}  // namespace dori_launcher::screens::bug_report
