/*
 * Checks how a start text becomes a game launch: parse_start and to_json convert between JSON and
 * a Start, while run and main read the text from a file or an inherited descriptor, split its flat
 * argument list into LaunchSettings and call the launcher they are given. The SandboxRun tests
 * pass a launcher that only records its input, so `seen` tells whether the hand-over took place. A
 * normal case goes from start() through to_json into a start file with mode 0600, then through run
 * to the recorded settings. A refused case must leave `seen` empty, so a test that goes on after a
 * successful run resets it first.
 */
#include "dori/core/sandbox/sandbox.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dori/testsupport/deep_json.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori_core::sandbox::parse_start;
using dori_core::sandbox::Start;
using modrinth_sandbox::LaunchSettings;

// These are bare members, a key with its value and no braces, so that a case can leave one out,
// repeat it or change the order. They hold the values that expect_parsed looks for.
constexpr const char* kJava = R"("java":"/rt/bin/java")";
constexpr const char* kArgs = R"("args":["-cp","a.jar","Main"])";
constexpr const char* kGameDir = R"("game_dir":"/g")";
constexpr const char* kEnv = R"("env":{"B":"2","A":"1"})";

// Joins the members as plain text, which keeps repeated keys and the given order. The comma
// depends on `out` having grown past the opening brace: object({kJava, kGameDir}) gives
// {"java":"/rt/bin/java","game_dir":"/g"}.
std::string object(const std::vector<std::string>& members) {
  std::string out = "{";
  for (const auto& m : members) out += (out.size() > 1 ? "," : "") + m;
  return out + "}";
}

// The ASSERT keeps the lines below from reading a value that is not there. It leaves only this
// helper, so the caller's loop goes on with its next text.
void expect_parsed(const dori::Result<Start>& start) {
  ASSERT_TRUE(start) << start.error().full();
  EXPECT_EQ(start->java, "/rt/bin/java");
  EXPECT_EQ(start->args, (std::vector<std::string>{"-cp", "a.jar", "Main"}));
  EXPECT_EQ(start->game_dir, "/g");
  EXPECT_EQ(start->env, (std::map<std::string, std::string>{{"A", "1"}, {"B", "2"}}));
}

TEST(SandboxStart, WrittenFileReadsBack) {
  // The ü checks text outside ASCII, the quote inside x"y checks escaping, and Z before A shows
  // that the order of the environment entries does not matter.
  Start start{"/rt/bin/java", {"-cp", "a.jar", "Main", "ü"}, "/g", {{"Z", "1"}, {"A", "x\"y"}}};
  const std::string text = dori_core::sandbox::to_json(start);
  // rfind with position 0 can match only at the very start, so this pins `java` and then `args` as
  // the first members written.
  EXPECT_EQ(text.rfind(R"({"java":"/rt/bin/java","args":[)", 0), 0u) << text;
  auto back = parse_start(text);
  ASSERT_TRUE(back) << back.error().full();
  EXPECT_EQ(back->java, start.java);
  EXPECT_EQ(back->args, start.args);
  EXPECT_EQ(back->game_dir, start.game_dir);
  EXPECT_EQ(back->env, start.env);
}

TEST(SandboxStart, AcceptedForms) {
  // Members may come in any order with white space around the object, and an unknown member is
  // skipped even when it appears twice. The last text is the form without keys, where position
  // decides: java, args, game_dir, env.
  const std::vector<std::string> texts = {
      object({kJava, kArgs, kGameDir, kEnv}),
      object({kEnv, kGameDir, kArgs, kJava}),
      " \n\t" + object({kJava, kArgs, kGameDir, kEnv}) + " \r\n",
      object({R"("extra":{"x":[1,2]})", kJava, kArgs, R"("extra":null)", kGameDir, kEnv}),
      R"(["/rt/bin/java",["-cp","a.jar","Main"],"/g",{"B":"2","A":"1"}])",
  };
  for (const auto& text : texts) {
    SCOPED_TRACE(text);
    expect_parsed(parse_start(text));
  }
}

TEST(SandboxStart, DeepNestingIsRefused) {
  // The refusal has to arrive as an ordinary error. kDeepLevels must stay above the 128 levels
  // named in the message, or this would no longer reach the limit.
  dori::testsupport::run_on_worker([] {
    auto start = parse_start(dori::testsupport::deep_member("env", dori::testsupport::kDeepLevels));
    ASSERT_FALSE(start);
    EXPECT_EQ(start.error().full(), "JSON nested deeper than 128 levels");
  });
}

TEST(SandboxStart, Rejected) {
  struct Case {
    std::string text;
    std::string error;  // exact text, or "" for any failure
  };
  // A second `game_dir` is refused although its value differs from the first, so neither one
  // silently wins. The array form needs exactly four values. A wrong type inside a list or map is
  // reported under the member's name: in ["-cp",1] the number is blamed on `args`, without its
  // index.
  const std::vector<Case> cases = {
      {object({kArgs, kGameDir, kEnv}), "missing field `java`"},
      {object({kJava, kGameDir, kEnv}), "missing field `args`"},
      {object({kJava, kArgs, kEnv}), "missing field `game_dir`"},
      {object({kJava, kArgs, kGameDir}), "missing field `env`"},
      {object({kJava, kArgs, kGameDir, kEnv, R"("game_dir":"/h")"}), "duplicate field `game_dir`"},
      {object({kJava, kJava, kArgs, kGameDir, kEnv}), "duplicate field `java`"},
      // A repeated field is reported even when the text breaks later on.
      {object({kJava, kJava}) + "x", "duplicate field `java`"},
      {object({kJava, kArgs, kGameDir, kEnv}) + " x", ""},
      {object({kJava, kArgs, kGameDir, kEnv}) + "{}", ""},
      {"", ""},
      {R"(["/rt/bin/java",["-cp"],"/g"])", "invalid length 3, expected an array of 4 values"},
      {R"(["/rt/bin/java",["-cp"],"/g",{},1])", "invalid length 5, expected an array of 4 values"},
      {R"("java")", "invalid type: string, expected an object or an array"},
      {object({R"("java":5)", kArgs, kGameDir, kEnv}), "invalid type for `java`: number, expected a string"},
      {object({kJava, R"("args":["-cp",1])", kGameDir, kEnv}), "invalid type for `args`: number, expected a string"},
      {object({kJava, kArgs, kGameDir, R"("env":{"A":null})"}), "invalid type for `env`: null, expected a string"},
      {object({kJava, kArgs, R"("game_dir":null)", kEnv}), "invalid type for `game_dir`: null, expected a string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto start = parse_start(c.text);
    ASSERT_FALSE(start);
    // An empty expected text leaves the wording open, but the check after it still demands some
    // message.
    if (!c.error.empty()) {
      EXPECT_EQ(start.error().full(), c.error);
    }
    EXPECT_FALSE(start.error().full().empty());
  }
}

// A profile folder, a start file for it and a launcher that records what it
// was given.
class SandboxRun : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, and `game` and `start_file` are built
  // from dir_, so dir_ has to stay above them.
  TempDir dir_;
  fs::path game = dir_ / "game";
  fs::path start_file = dir_ / "sandbox.json";
  // Empty until the launcher is called, which makes it the proof that a refused command never got
  // that far.
  std::optional<LaunchSettings> seen;
  fs::path seen_game;
  bool home_ready = false;
  int exit_code = 0;

  // Lays the command out as JVM options, "-cp", `tail`, then the game arguments. `tail` normally
  // holds the class path followed by the main class; leaving it and `game_args` empty gives a
  // command that stops right after "-cp". The profile folder is read from `game` at the time of
  // the call, so a test that moves `game` must do so first.
  Start start(std::vector<std::string> jvm, std::vector<std::string> tail = {"a.jar::b.jar", "net.Main"},
              std::vector<std::string> game_args = {"--username", "u", "--assetsDir", "/assets", "--demo"}) const {
    Start s{"/rt/bin/java", std::move(jvm), game.string(), {{"TOKEN", "t"}}};
    s.args.push_back("-cp");
    s.args.insert(s.args.end(), tail.begin(), tail.end());
    s.args.insert(s.args.end(), game_args.begin(), game_args.end());
    return s;
  }

  // The returned launcher writes into this fixture and reads exit_code only when called, so a test
  // may set the code after making it. home_ready is sampled at that moment because the client
  // mod's folder has to exist before the game starts, not merely after the run.
  dori_core::sandbox::Launcher fake() {
    return [this](const LaunchSettings& settings, const fs::path& game_dir) -> dori::Result<int> {
      seen = settings;
      seen_game = game_dir;
      home_ready = fs::is_directory(game / "sandbox-home" / "dori");
      return exit_code;
    };
  }

  // The start file as the launcher makes it: owner-only.
  void write_start(const std::string& text) const {
    // The mode is replaced after writing, since a start file with anything but 0600 is refused
    // before its text is parsed.
    write_file(start_file, text);
    fs::permissions(start_file, fs::perms::owner_read | fs::perms::owner_write);
  }

  dori::Result<int> run(const Start& s) {
    write_start(dori_core::sandbox::to_json(s));
    return dori_core::sandbox::run(start_file, fake());
  }

  // Expects the run to fail before the launcher is called. A run that succeeds returns "", which
  // matches none of the errors the callers expect. `seen` must be empty beforehand, or an earlier
  // run would be taken for this one.
  std::string failure(const Start& s) {
    auto result = run(s);
    EXPECT_FALSE(seen) << "the game was started";
    return result ? "" : result.error().full();
  }
};

TEST_F(SandboxRun, HandsTheCommandToTheSandboxAndPassesTheExitCodeOn) {
  // 3 differs from the 1 that main returns for its own failures, so the code can only have come
  // from the launcher.
  exit_code = 3;
  // The natives path is given twice and the later one, /n2, wins; both options are taken out of
  // the JVM options and passed on as natives_dir. The given dori.home is replaced where it stands
  // by the folder inside the sandbox home, so the order of the other options is kept.
  const Start s = start({"-Xmx2G", "-Djava.library.path=/n1", "-Ddori.home=/elsewhere", "-Djava.library.path=/n2",
                         "-Dfoo=bar"});
  write_start(dori_core::sandbox::to_json(s));
  EXPECT_EQ(dori_core::sandbox::main(start_file, fake()), 3);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen_game, game);
  // The test never creates the profile folder itself, so the run has to make it along with the
  // folders below it.
  EXPECT_TRUE(home_ready);
  EXPECT_FALSE(fs::exists(start_file)) << "the start file holds tokens and must not stay";

  // The Java home is two levels above the program: /rt/bin/java gives /rt.
  EXPECT_EQ(seen->java_home, fs::path("/rt"));
  EXPECT_EQ(seen->jvm_options,
            (std::vector<std::string>{"-Xmx2G", "-Ddori.home=" + (game / "sandbox-home" / "dori").string(), "-Dfoo=bar"}));
  EXPECT_EQ(seen->natives_dir, fs::path("/n2"));
  // The empty entry between the two colons of a.jar::b.jar is kept, so the class path has three
  // entries.
  EXPECT_EQ(seen->classpath, (std::vector<fs::path>{"a.jar", "", "b.jar"}));
  EXPECT_EQ(seen->main_class, "net.Main");
  // --assetsDir is only read, not removed: the game still gets it while assets_dir carries the
  // same path to the sandbox.
  EXPECT_EQ(seen->game_args, (std::vector<std::string>{"--username", "u", "--assetsDir", "/assets", "--demo"}));
  EXPECT_EQ(seen->assets_dir, fs::path("/assets"));
  EXPECT_TRUE(seen->outside_paths.empty());
  EXPECT_EQ(seen->env, s.env);
  EXPECT_EQ(seen->sandbox_home, game / "sandbox-home");
}

TEST_F(SandboxRun, LongClasspathOptionAndArrayForm) {
  // The long option -classpath must work like -cp, here with the positional form and an empty
  // environment. The assets folder is the last argument, with nothing after its value.
  write_start(R"(["/rt/bin/java",["-Djava.library.path=/n","-classpath","x.jar","M","--assetsDir","/a"],")" +
                             game.string() + R"(",{}])");
  ASSERT_TRUE(dori_core::sandbox::run(start_file, fake()));
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->classpath, (std::vector<fs::path>{"x.jar"}));
  EXPECT_EQ(seen->main_class, "M");
}

TEST_F(SandboxRun, CommandsTheSandboxCannotUse) {
  const std::string natives = "-Djava.library.path=/n";
  struct Case {
    Start start;
    std::string error;
  };
  // Java needs a folder two levels up. A bare "java" has no parent folder, and "/java" has only
  // the root above it, so neither names a Java home.
  Start bare_java = start({natives});
  bare_java.java = "java";
  Start root_java = start({natives});
  root_java.java = "/java";
  Start no_args = start({});
  no_args.args.clear();
  // Only the "-cp" word is removed. Its value and the main class stay in the list and must not be
  // taken for a class path on their own.
  Start no_cp = start({natives});
  no_cp.args.erase(std::find(no_cp.args.begin(), no_cp.args.end(), "-cp"));
  // Each command lacks one thing, and the error names it. An option without its value counts as
  // absent, as with --assetsDir at the end, while a command that stops after "-cp" is reported as
  // having no main class.
  const std::vector<Case> cases = {
      {no_args, "no classpath"},
      {no_cp, "no classpath"},
      {start({natives}, {}, {}), "no main class"},
      {start({natives}, {"a.jar"}, {}), "no main class"},
      {start({"-Xmx1G"}), "no natives folder"},
      {start({natives}, {"a.jar", "M"}, {"--assetsDir"}), "no assets folder"},
      {start({natives}, {"a.jar", "M"}, {"--username", "u"}), "no assets folder"},
      {bare_java, "no Java folder"},
      {root_java, "no Java folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(to_json(c.start));
    EXPECT_EQ(failure(c.start), c.error);
  }
}

TEST_F(SandboxRun, OptionsNamingPathsOutsideTheProfile) {
  const fs::path outside = dir_.path() / "classes.jsa";
  write_file(outside, "cds");
  write_file(game / "inside.jsa", "cds");
  // Of all these, only the first archive path is to be reported as outside. The same check leaves
  // out paths inside the profile, also when written with "/./", a path that does not exist, a
  // relative one and an empty value. The value begins after the first "=", so x=/... is not an
  // absolute path, and an option without "=" has no value at all.
  const std::vector<std::string> jvm = {
      "-Djava.library.path=/n",
      "-XX:SharedArchiveFile=" + outside.string(),
      "-XX:SharedArchiveFile=" + (game / "inside.jsa").string(),
      "-XX:SharedArchiveFile=" + (game / "." / "inside.jsa").string(),
      "-Dmissing=" + (dir_.path() / "nothing-here").string(),
      "-Drelative=classes.jsa",
      "-Dempty=",
      "-Dnested=x=" + outside.string(),
      "-D" + outside.string(),
  };
  ASSERT_TRUE(run(start(jvm)));
  ASSERT_TRUE(seen);
  // Reporting a path does not change the options: everything after the natives option is passed on
  // as written, in the same order.
  EXPECT_EQ(seen->jvm_options, std::vector<std::string>(jvm.begin() + 1, jvm.end()));
  EXPECT_EQ(seen->outside_paths, (std::vector<fs::path>{outside}));
}

TEST_F(SandboxRun, FailuresBeforeTheGameStarts) {
  // main turns each failure into exit code 1, first with no start argument at all and then with a
  // path where nothing exists.
  EXPECT_EQ(dori_core::sandbox::main(std::nullopt, fake()), 1);
  EXPECT_EQ(dori_core::sandbox::main(start_file, fake()), 1) << "the start file is missing";

  // This text is valid JSON but lacks three members. The first missing one is reported, and the
  // file stays, unlike one that was read as a start and handed on.
  write_start(R"({"java":"/rt/bin/java"})");
  auto unparsed = dori_core::sandbox::run(start_file, fake());
  ASSERT_FALSE(unparsed);
  EXPECT_EQ(unparsed.error().full(), "missing field `args`");
  EXPECT_TRUE(fs::exists(start_file)) << "a file that is no start file is left alone";

  // No folder can be created below a regular file, so preparing the sandbox home has to fail. The
  // wording is left open, but some error must come back and the launcher must not be called.
  write_file(game, "a file where the profile folder should be");
  EXPECT_NE(failure(start({"-Djava.library.path=/n"})), "");
}

// The command builder puts JVM options after the class path too (a loader's
// -DFabricMcEmu, the launcher's own -Ddori.* properties).
TEST_F(SandboxRun, OptionsAfterTheClasspath) {
  const std::string natives = "-Djava.library.path=/n";
  const std::string knot = "net.fabricmc.loader.impl.launch.knot.KnotClient";
  // Expected only where the command itself sets dori.home; the other cases show that the option is
  // not added when it is absent.
  const std::string home = "-Ddori.home=" + (game / "sandbox-home" / "dori").string();
  struct Case {
    std::vector<std::string> before;
    std::vector<std::string> after;  // between the class path and the game arguments
    // A case succeeds exactly when this equals `knot`; any other text is compared with the error,
    // and `jvm` and `natives` then go unused.
    std::string want;                // the main class, or the failure
    std::vector<std::string> jvm;
    std::string natives = "/n";
    bool game_args = true;  // false: the command ends after `after`
  };
  // The main class is the first argument that is neither an option nor the value of one. So
  // "--add-opens" and "-p" must take the next word along, or java.base/java.lang=ALL-UNNAMED would
  // be run as the main class. A later natives path wins across the class path too, giving /late.
  // Argument files and a second class path are refused on either side of "-cp", also in the form
  // --class-path=b.jar. With -jar, game.jar is not accepted as a main class.
  const std::vector<Case> cases = {
      {{natives, "-Xmx2G"},
       {"-DFabricMcEmu= net.minecraft.client.main.Main ", "-Ddori.parkSignal=/p/park.signal", knot},
       knot,
       {"-Xmx2G", "-DFabricMcEmu= net.minecraft.client.main.Main ", "-Ddori.parkSignal=/p/park.signal"}},
      {{natives}, {"--add-opens", "java.base/java.lang=ALL-UNNAMED", "-p", "/mods", knot}, knot,
       {"--add-opens", "java.base/java.lang=ALL-UNNAMED", "-p", "/mods"}},
      {{"-Djava.library.path=/early"}, {"-Djava.library.path=/late", "-Ddori.home=/x", knot}, knot, {home}, "/late"},
      {{natives}, {knot}, knot, {}},
      {{natives}, {"@/tmp/args.txt", knot}, "argument files are not supported: @/tmp/args.txt", {}},
      {{natives, "@more"}, {knot}, "argument files are not supported: @more", {}},
      {{natives}, {"-cp", "b.jar", knot}, "more than one classpath", {}},
      {{natives, "--class-path=b.jar"}, {knot}, "more than one classpath", {}},
      {{natives}, {"-Dfoo=bar", "-Dbaz=1"}, "no main class", {}, "/n", false},
      {{natives}, {"-Dfoo=bar", "--add-modules"}, "no main class", {}, "/n", false},
      {{natives}, {"-jar", "game.jar"}, "no main class", {}},
  };
  for (const auto& c : cases) {
    // `after` goes in where start() puts the game arguments, directly behind the class path. The
    // real game arguments are added next, unless the case needs the command to end there.
    Start s = start(c.before, {"a.jar"}, c.after);
    if (c.game_args) s.args.insert(s.args.end(), {"--assetsDir", "/assets", "--demo"});
    SCOPED_TRACE(to_json(s));
    // Earlier cases in this loop succeed and fill `seen`, so without the reset a refused case
    // would look as if it had been launched.
    seen.reset();
    auto result = run(s);
    if (c.want != knot) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().full(), c.want);
      EXPECT_FALSE(seen);
      continue;
    }
    ASSERT_TRUE(result) << result.error().full();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->main_class, knot);
    EXPECT_EQ(seen->jvm_options, c.jvm);
    EXPECT_EQ(seen->game_args, (std::vector<std::string>{"--assetsDir", "/assets", "--demo"}));
    EXPECT_EQ(seen->classpath, (std::vector<fs::path>{"a.jar"}));
    EXPECT_EQ(seen->natives_dir, fs::path(c.natives));
  }
}

// Inside the sandbox the game may write its profile folder, but not the
// files the launcher trusts there, nor the data folder's own folders.
TEST_F(SandboxRun, TrustedFilesAndDataFoldersStayReadOnly) {
  const fs::path data = dir_ / "data";
  // Moves the profile to data/instances/p, the layout in which the data folder's own folders can
  // be told from the profile. This has to come before start(), which copies the path. Only two of
  // the trusted files exist beforehand, so the run must supply the others.
  game = data / "instances" / "p";
  write_file(game / "instance.json", "{}");
  write_file(game / "installed-mods.json", "[]");
  Start s = start({"-Djava.library.path=/n"}, {"a.jar", "M"},
                  {"--assetsDir", (data / "gamedata" / "assets").string()});
  // Whether the descriptor holds the very thing `path` names.
  const auto holds = [](int fd, const fs::path& path) {
    // Device and inode together identify a file, so an equal name or equal content is not enough.
    // lstat does not follow a link, so a link at `path` never passes for the file it points to.
    struct stat held{};
    struct stat named{};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino && (held.st_mode & S_IFMT) == (named.st_mode & S_IFMT);
  };
  // Filled from inside the launcher, because the descriptors have to be open and match their names
  // while the game would be running.
  std::vector<std::string> held_during_run;
  bool game_dir_held = false;
  const auto launcher = [&](const LaunchSettings& settings, const fs::path&) -> dori::Result<int> {
    seen = settings;
    game_dir_held = holds(settings.game_dir_fd, game);
    // The paths in read_only_files are relative to the profile folder. One that is not held, or is
    // not a regular file, is left out here and makes the comparison with `trusted` fail.
    for (const auto& f : settings.read_only_files)
      if (holds(f.fd, game / f.path) && fs::is_regular_file(fs::symlink_status(game / f.path)))
        held_during_run.push_back(f.path.string());
    // This file did not exist before the run, so it starts as one made for the game. Writing to it
    // meanwhile must save it from the removal afterwards.
    write_file(game / "party-sync.json", "{\"written\":\"meanwhile\"}");
    return 0;
  };
  write_start(dori_core::sandbox::to_json(s));
  ASSERT_TRUE(dori_core::sandbox::run(start_file, launcher));
  ASSERT_TRUE(seen);
  // Compared as a list, so the order in which the files are passed on counts as well.
  const std::vector<std::string> trusted = {"instance.json",     "doctor.json", "installed-mods.json",
                                            "installed-resourcepacks.json", "installed-shaderpacks.json",
                                            "fabric-loader.txt", "party-sync.json"};
  EXPECT_TRUE(game_dir_held);
  EXPECT_EQ(held_during_run, trusted) << "each is held open; missing ones are made before the game starts";
  // The test creates none of these four folders, yet all are expected, in this order.
  EXPECT_EQ(seen->write_protected, (std::vector<fs::path>{data / "config", data / "launcher-native",
                                                          data / "runtimes", data / "gamedata"}));
  // The files made only for the game go again; what was there stays.
  EXPECT_TRUE(fs::exists(game / "instance.json"));
  // Tells the two kinds apart: installed-mods.json was there before and stays, while doctor.json
  // and fabric-loader.txt were only made for the run and go. The removal of doctor.json also frees
  // its name for the link below.
  EXPECT_TRUE(fs::exists(game / "installed-mods.json"));
  EXPECT_FALSE(fs::exists(game / "doctor.json"));
  EXPECT_FALSE(fs::exists(game / "fabric-loader.txt"));
  EXPECT_TRUE(fs::exists(game / "party-sync.json")) << "written by the launcher while the game ran";

  // A link in the place of a trusted file (left by an earlier game) refuses
  // the start: holding it read-only would expose its target.
  fs::create_symlink(dir_ / "secret", game / "doctor.json");
  // A start file is gone after a successful run, so the second attempt needs a new one, from the
  // same Start.
  write_start(dori_core::sandbox::to_json(s));
  seen.reset();
  auto refused = dori_core::sandbox::run(start_file, launcher);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().full(), "doctor.json in the profile folder is not a regular file");
  EXPECT_FALSE(seen);
}

// The start reaches the wrapper over a descriptor it inherits: an
// anonymous file that nothing in the profile folder can swap.
TEST_F(SandboxRun, StartFromAnInheritedDescriptor) {
  // After the write the file offset stands at the end of the text, so the reader cannot rely on
  // the offset it inherits and has to begin at 0. The mode is set explicitly because it is checked
  // for descriptors just as for files.
  const auto descriptor = [](const std::string& text, mode_t mode) {
    const int fd = ::memfd_create("start", 0);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    EXPECT_EQ(::fchmod(fd, mode), 0);
    return fd;
  };
  const std::string text = to_json(start({"-Djava.library.path=/n"}));
  exit_code = 5;
  const int fd = descriptor(text, 0600);
  EXPECT_EQ(dori_core::sandbox::main("--start-fd=" + std::to_string(fd), fake()), 5);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->main_class, "net.Main");
  // fcntl with F_GETFD fails on a number that is no longer open, which shows the close without
  // touching the content.
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "the descriptor is closed once read";

  seen.reset();
  // The same text as before, so only the mode 0644 can be the reason for the refusal.
  const int open_to_all = descriptor(text, 0644);
  auto refused = dori_core::sandbox::run("--start-fd=" + std::to_string(open_to_all), fake());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().full(), "the start file has mode 0644, not 0600");
  EXPECT_FALSE(seen);
  // No number, no digits, a negative number and a descriptor that is not open: each must give an
  // error instead of a launch.
  for (const std::string bad : {"--start-fd=", "--start-fd=x", "--start-fd=-1", "--start-fd=999999"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(dori_core::sandbox::run(bad, fake()));
    EXPECT_FALSE(seen);
  }
}

// Only a regular file of this user that no one else may read or change is
// taken for a start file.
TEST_F(SandboxRun, StartFilesThatAreRefused) {
  const std::string text = to_json(start({"-Djava.library.path=/n"}));
  // The link's target is a valid start file with the right mode, so that case can fail only
  // because a link is not followed.
  write_file(dir_ / "real.json", text);
  fs::permissions(dir_ / "real.json", fs::perms::owner_read | fs::perms::owner_write);
  struct Case {
    std::function<void()> make;
    std::string error;
  };
  // `make` puts one wrong thing at the start file's path. owner_all with group_read is 0740, which
  // the message repeats in octal. The text for the link is the system's own for ELOOP, the error
  // of opening a link without following it. The pipe has mode 0600, so its type alone must refuse
  // it.
  std::vector<Case> cases = {
      {[&] { write_file(start_file, text); fs::permissions(start_file, fs::perms::owner_all | fs::perms::group_read, fs::perm_options::replace); },
       "the start file has mode 0740, not 0600"},
      {[&] { fs::create_symlink(dir_ / "real.json", start_file); }, "Too many levels of symbolic links"},
      {[&] { fs::create_directory(start_file); }, "the start file is not a regular file"},
      // Never waits for a writer.
      {[&] { ASSERT_EQ(::mkfifo(start_file.c_str(), 0600), 0); }, "the start file is not a regular file"},
  };
  // Giving a file to another user takes root rights, so this case joins the table only when the
  // test runs as root.
  if (::geteuid() == 0) {
    cases.push_back({[&] {
                       write_start(text);
                       EXPECT_EQ(::chown(start_file.c_str(), 65534, 65534), 0);
                     },
                     "the start file belongs to another user"});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    // The cases leave a file, a link, a folder or a pipe at the same path. remove_all clears each
    // kind and removes a link without touching real.json behind it.
    fs::remove_all(start_file);
    c.make();
    auto refused = dori_core::sandbox::run(start_file.string(), fake());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().full(), c.error);
    EXPECT_FALSE(seen);
  }
}

// The game may have left a link in the place of its sandbox home: the
// launcher never creates the client mod's folder through it.
TEST_F(SandboxRun, SandboxHomeIsNeverMadeThroughALink) {
  const fs::path elsewhere = dir_ / "autostart";
  fs::create_directories(elsewhere);
  // The link stands first for sandbox-home itself and then for the dori folder inside a real
  // sandbox-home, so both levels of the path have to be checked.
  for (const auto& [link, inside] : std::vector<std::pair<fs::path, fs::path>>{
           {game / "sandbox-home", elsewhere / "dori"}, {game / "sandbox-home" / "dori", elsewhere}}) {
    SCOPED_TRACE(link);
    // Removes the link of the previous round but not its target. The next line then makes the
    // link's parent: the profile folder in the first round, a real sandbox-home in the second.
    fs::remove_all(game / "sandbox-home");
    fs::create_directories(link.parent_path());
    fs::create_directory_symlink(elsewhere, link);
    EXPECT_NE(failure(start({"-Djava.library.path=/n"})), "");
    EXPECT_FALSE(fs::exists(elsewhere / "dori"));
    // Also catches anything made in the link's target under a name other than dori.
    EXPECT_TRUE(fs::is_empty(elsewhere));
  }
}

}  // namespace
