/*
 * Checks how a Java executable is picked for a game version: the major read from the version JSON,
 * the module check on a runtime's release file, and the decision between the launcher's own
 * runtime and a downloaded one. The choice tests build a throwaway runtime folder and pass it to
 * choose_java with a version object and a fake download. They then compare the returned path,
 * major and own flag, plus the recorded download calls and captured log lines. The fake touches no
 * network, so a failed download is staged with a flag.
 */
#include "dori/core/launch/java_choice.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dori/core/env.hpp"
#include "dori/core/launch/listener.hpp"
#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "log_capture.hpp"

namespace {

namespace fs = std::filesystem;
using namespace dori_core::launch;
using dori_core::Env;
using dori_core::Json;
using dori::testsupport::LogCapture;
using dori::testsupport::TempDir;
using dori::testsupport::write_fake_java;
using dori::testsupport::write_file;

// Holds both java.compiler and jdk.naming.dns, the two names the module check turns on. kNoDns
// lacks the second, so a Java 25 runtime that carries it sends the choice to a download.
constexpr const char* kFullModules =
    R"(MODULES="java.base java.compiler java.datatransfer java.desktop jdk.naming.dns jdk.zipfs")";
constexpr const char* kNoDns = R"(MODULES="java.base java.compiler java.desktop jdk.zipfs")";

class NullListener final : public Listener {
 public:
  void phase(std::string_view) override {}
  void progress(double) override {}
  void bytes(std::uint64_t, std::uint64_t) override {}
};

// A launcher runtime in {dir}/jre with a real `java` file and, when given,
// a `release` file.
Env runtime(const TempDir& dir, std::uint32_t major, std::optional<std::string> modules_line, bool with_java = true) {
  // With with_java false the bin folder exists but stays empty, so java_home looks set up while
  // the executable is missing.
  Env env;
  env.java_home = dir / "jre";
  env.java_major = major;
  fs::create_directories(env.java_home / "bin");
  if (with_java) write_fake_java(env.java_home / "bin", dir / "args.txt", 0, static_cast<int>(major));
  // The MODULES text lands on the second line, after JAVA_VERSION. Passing nullopt leaves the
  // release file out altogether, which the module check treats differently from a file that lacks
  // a module.
  if (modules_line)
    write_file(env.java_home / "release", "JAVA_VERSION=\"" + std::to_string(major) + ".0.1\"\n" + *modules_line + "\n");
  return env;
}

// The component lives inside javaVersion, so it is dropped when no major is given. Without a major
// the whole javaVersion object is absent, which is how the fallback to 17 is reached.
Json version(std::optional<int> major, std::optional<std::string> component = std::nullopt) {
  Json v = {{"id", "1.21.4"}};
  if (major) {
    v["javaVersion"] = {{"majorVersion", *major}};
    if (component) v["javaVersion"]["component"] = *component;
  }
  return v;
}

// Stands in for the real runtime download and records what it was asked for. The function from
// fn() holds a pointer to this object, so the object must outlive every call of that function.
struct FakeDownload {
  bool fail = false;
  std::vector<std::pair<std::string, std::uint32_t>> calls;

  RuntimeDownload fn() {
    return [this](const Env&, const std::string& component, std::uint32_t major, Listener&) -> dori::Result<JavaChoice> {
      // Recorded before the fail check, so a refused download is counted as a call too.
      calls.emplace_back(component, major);
      if (fail) return dori::Error("Mojang has no " + component + " Java runtime for linux. Install Java " +
                                   std::to_string(major));
      return JavaChoice{"/runtimes/" + component + "/bin/java", major, false};
    };
  }
};

TEST(JavaChoice, MajorOfTheVersion) {
  struct Case {
    Json json;
    std::uint32_t major;
  };
  // Zero is a valid major and stays 0, while a missing, negative, fractional, text or too large
  // value becomes 17. 4294967296 is 2^32, one past the 32-bit range; plain truncation would turn
  // it into 0 instead of 17.
  const std::vector<Case> cases = {
      {version(21), 21},
      {version(8), 8},
      {version(0), 0},
      {version(std::nullopt), 17},
      {Json{{"javaVersion", {{"majorVersion", -1}}}}, 17},
      {Json{{"javaVersion", {{"majorVersion", 21.5}}}}, 17},
      {Json{{"javaVersion", {{"majorVersion", "21"}}}}, 17},
      {Json{{"javaVersion", {{"majorVersion", 4294967296LL}}}}, 17},
      {Json{{"javaVersion", 21}}, 17},
      {Json::array(), 17},
  };
  for (const Case& c : cases) EXPECT_EQ(java_major_of(c.json), c.major) << c.json.dump();
}

TEST(JavaChoice, ReleaseFileModulesCheck) {
  struct Case {
    std::optional<std::string> release;
    bool passes;
  };
  // A missing file or a file without a MODULES line passes, because only a list that lacks a
  // needed module counts against the runtime. Names must match whole: java.compilers and
  // jdk.naming.dnsx don't count. The quotes are optional, and neither a trailing carriage return
  // nor a stray non-UTF-8 byte spoils the match.
  const std::vector<Case> cases = {
      {std::nullopt, true},
      {"JAVA_VERSION=\"25\"\n", true},
      {std::string(kFullModules) + "\n", true},
      {"MODULES=java.base java.compiler jdk.naming.dns\r\n", true},
      {R"(MODULES="java.compiler jdk.naming.dns")", true},
      {std::string(kNoDns) + "\n", false},
      {"MODULES=\"java.base jdk.naming.dns\"\n", false},
      {"MODULES=java.compilers jdk.naming.dns\n", false},
      {"MODULES=java.compiler  jdk.naming.dnsx\n", false},
      {"MODULES=\"java.base\"\nMODULES=\"java.compiler jdk.naming.dns\"\n", false},  // the first line counts
      {"MODULES=\"java.compiler \xff jdk.naming.dns\"\n", true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (c.release) write_file(dir / "release", *c.release);
    EXPECT_EQ(runtime_has_game_modules(dir.path()), c.passes) << (c.release ? *c.release : "(no file)");
  }
  TempDir dir;
  // A folder named release exists but can't be read as a file; it is treated like a missing one.
  fs::create_directories(dir / "release");
  EXPECT_TRUE(runtime_has_game_modules(dir.path())) << "unreadable release file";
}

TEST(JavaChoice, ChoosesBetweenTheLaunchersRuntimeAndMojangs) {
  // The defaults describe the plain outcome: java present, all modules there, no download and no
  // log line. A short row therefore expects the launcher's own runtime.
  struct Case {
    const char* name;
    std::uint32_t own;
    std::optional<int> game;
    bool exact;
    std::optional<std::string> component = std::nullopt;
    bool with_java = true;
    const char* modules = kFullModules;
    // Expected: a Mojang download (component, major), else the own runtime.
    std::optional<std::pair<std::string, std::uint32_t>> download = std::nullopt;
    const char* log = nullptr;
  };
  const char* exact21 = "[INFO] A mod needs exactly Java 21 - using Mojang's runtime instead of the launcher's Java 25";
  // Own 25 serves a game that wants 21 unless the major must be exact; then 21 is downloaded. The
  // component is java-runtime-delta unless the version names another, but missing modules on 25
  // ask for java-runtime-epsilon with major 25, even for a game that wants 21. An exact mismatch
  // is logged even when the launcher's java is missing too, while a missing or too old java alone
  // logs nothing.
  const std::vector<Case> cases = {
      {"newer launcher Java serves", 25, 21, false},
      {"equal majors", 21, 21, true},
      {"exact major wanted", 25, 21, true, std::nullopt, true, kFullModules,
       std::pair<std::string, std::uint32_t>{"java-runtime-delta", 21}, exact21},
      {"exact major with the version's component", 25, 21, true, "java-runtime-gamma", true, kFullModules,
       std::pair<std::string, std::uint32_t>{"java-runtime-gamma", 21}, exact21},
      {"launcher Java too old", 21, 25, false, std::nullopt, true, kFullModules,
       std::pair<std::string, std::uint32_t>{"java-runtime-delta", 25}},
      {"no javaVersion means 17", 17, std::nullopt, true},
      {"no javaVersion, exact", 21, std::nullopt, true, std::nullopt, true, kFullModules,
       std::pair<std::string, std::uint32_t>{"java-runtime-delta", 17},
       "[INFO] A mod needs exactly Java 17 - using Mojang's runtime instead of the launcher's Java 21"},
      {"launcher java missing", 21, 21, false, std::nullopt, false, kFullModules,
       std::pair<std::string, std::uint32_t>{"java-runtime-delta", 21}},
      {"launcher java missing, exact", 25, 21, true, std::nullopt, false, kFullModules,
       std::pair<std::string, std::uint32_t>{"java-runtime-delta", 21}, exact21},
      {"modules missing on 25", 25, 25, false, std::nullopt, true, kNoDns,
       std::pair<std::string, std::uint32_t>{"java-runtime-epsilon", 25},
       "[INFO] The launcher's Java is missing modules the game needs - using Mojang's runtime"},
      {"modules missing on 25 for an older game", 25, 21, false, std::nullopt, true, kNoDns,
       std::pair<std::string, std::uint32_t>{"java-runtime-epsilon", 25},
       "[INFO] The launcher's Java is missing modules the game needs - using Mojang's runtime"},
      {"modules only matter on 25", 21, 21, false, std::nullopt, true, kNoDns},
      {"no release file", 25, 25, false, std::nullopt, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    LogCapture log;
    // A null modules pointer has to become nullopt here, since building a std::string from null is
    // undefined.
    Env env = runtime(dir, c.own, c.modules ? std::optional<std::string>(c.modules) : std::nullopt, c.with_java);
    FakeDownload download;
    NullListener listener;
    auto choice = choose_java(env, version(c.game, c.component), listener, c.exact, download.fn());
    ASSERT_TRUE(choice) << choice.error().full();
    if (c.download) {
      // Comparing the whole list also proves that the download ran exactly once.
      EXPECT_EQ(download.calls, (std::vector<std::pair<std::string, std::uint32_t>>{*c.download}));
      EXPECT_EQ(choice->path, fs::path("/runtimes/" + c.download->first + "/bin/java"));
      EXPECT_EQ(choice->major, c.download->second);
      EXPECT_FALSE(choice->own);
    } else {
      EXPECT_TRUE(download.calls.empty());
      EXPECT_EQ(choice->path, env.java_home / "bin" / "java");
      EXPECT_EQ(choice->major, c.own);
      EXPECT_TRUE(choice->own);
    }
    // The complete log is compared, so an extra line fails the case as well as a missing one.
    if (c.log) EXPECT_EQ(log.lines(), std::vector<std::string>{c.log});
    else EXPECT_TRUE(log.lines().empty());
  }
}

TEST(JavaChoice, FailedDownloadEndsTheChoiceUnlessItWasOnlyForModules) {
  NullListener listener;
  {
    TempDir dir;
    // Java 21 can't run a game that needs 25, so there is nothing to fall back on and the
    // download's error comes back unchanged.
    Env env = runtime(dir, 21, kFullModules);
    FakeDownload download;
    download.fail = true;
    auto choice = choose_java(env, version(25), listener, false, download.fn());
    ASSERT_FALSE(choice);
    EXPECT_EQ(choice.error().text(), "Mojang has no java-runtime-delta Java runtime for linux. Install Java 25");
  }
  {
    TempDir dir;
    LogCapture log;
    // Java 25 meets the wanted major and only lacks a module. When the download fails, the
    // launcher's runtime is still chosen, and the error text survives only in the warning.
    Env env = runtime(dir, 25, kNoDns);
    FakeDownload download;
    download.fail = true;
    auto choice = choose_java(env, version(25), listener, false, download.fn());
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->path, env.java_home / "bin" / "java");
    EXPECT_EQ(choice->major, 25u);
    EXPECT_TRUE(choice->own);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "[INFO] The launcher's Java is missing modules the game needs - using Mojang's runtime",
                               "[WARN] Couldn't get Mojang's runtime, using the launcher's Java: Mojang has no "
                               "java-runtime-epsilon Java runtime for linux. Install Java 25"}));
  }
}

}  // namespace
