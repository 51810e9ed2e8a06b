/*
 * Checks how build_java_command turns launch options into a sandboxed Java command: its arguments,
 * environment, path lists and ordered access rules. A fixture lays out a data folder on disk and
 * fills in valid options; each test changes a few of them, builds the command and compares the
 * result. One test also passes the rules and paths on to classify, to see what stays writable once
 * the rules apply. The last one covers options that must produce an error instead of a command.
 */
#include "dori/sandbox/minecraft.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "data_folder.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::ScopedEnv;
using dori::testsupport::write_file;
using modrinth_sandbox::backend::pathset::Level;
using modrinth_sandbox::minecraft::build_java_command;
using modrinth_sandbox::minecraft::LaunchOptions;

class JavaCommand : public ::testing::Test, protected sandbox_test::DataFolder {
 protected:
  LaunchOptions options;

  void SetUp() override {
    // These folders come first because the symlink below needs both its target and the Java folder
    // to exist.
    for (const auto& dir : {java / "bin", java / "conf", profile / "natives", data / "gamedata/assets", h / "lib-elsewhere"})
      fs::create_directories(dir);
    // Java's lib folder points outside the Java home, so granting the home alone would leave the
    // link's target unreadable.
    fs::create_directory_symlink(h / "lib-elsewhere", java / "lib");
    options.java_home = java;
    // The natives folder is given here and again as natives_dir, which sets up the duplicate that
    // read_paths must collapse.
    options.classpath = {data / "gamedata/libraries/a.jar", profile / "natives"};
    options.natives_dir = profile / "natives";
    options.assets_dir = data / "gamedata/assets";
    options.instance_dir = profile;
    options.jvm_args = {"-Xmx2G"};
    options.game_args = {"--demo"};
    options.sandbox_home = profile / "sandbox-home";
    options.main_class = "net.fabricmc.loader.impl.launch.knot.KnotClient";
    // JAVA_HOME, HOME and INSIDE_MODRINTH_SANDBOX carry values the builder must override; A is an
    // unrelated variable that must pass through.
    options.env = {{"JAVA_HOME", "/elsewhere"}, {"HOME", "/elsewhere"}, {"INSIDE_MODRINTH_SANDBOX", "0"}, {"A", "1"}};
  }
};

TEST_F(JavaCommand, ArgumentsEnvironmentAndPaths) {
  // Splits into five entries: the home, an empty one, "/", the relative "bin" and "/usr/bin". Only
  // the last may yield a rule.
  ScopedEnv path("PATH", h.string() + "::/:bin:/usr/bin");
  auto command = build_java_command(options);
  ASSERT_TRUE(command) << command.error().full();

  EXPECT_EQ(command->program, java / "bin/java");
  // The order matters: JVM options must precede the main class, since Java hands everything after
  // it to the game.
  EXPECT_EQ(command->args,
            (std::vector<std::string>{"-Xmx2G", "-Djava.library.path=" + (profile / "natives").string(),
                                      "-Duser.home=" + (profile / "sandbox-home/home").string(), "-cp",
                                      (data / "gamedata/libraries/a.jar").string() + ":" + (profile / "natives").string(),
                                      options.main_class, "--demo"}));
  EXPECT_EQ(command->env, (std::map<std::string, std::string>{{"A", "1"},
                                                              {"HOME", (profile / "sandbox-home/home").string()},
                                                              {"INSIDE_MODRINTH_SANDBOX", "1"},
                                                              {"JAVA_HOME", java.string()}}));
  // The linked lib folder's target is readable; the natives folder, also a
  // class path entry, is listed once.
  EXPECT_EQ(command->read_paths, (std::vector<fs::path>{data / "gamedata/assets", data / "gamedata/libraries/a.jar",
                                                        profile / "natives", java, h / "lib-elsewhere"}));
  // The skins folder is writable although the assets folder around it is only in read_paths.
  EXPECT_EQ(command->write_paths, (std::vector<fs::path>{data / "gamedata/assets/skins", profile,
                                                         profile / "sandbox-home"}));
  // Of the writable paths, only the skins folder is listed for creation.
  EXPECT_EQ(command->create_dirs, (std::vector<fs::path>{data / "gamedata/assets/skins"}));
  EXPECT_EQ(command->working_dir, profile);
  // These are inherited by name, so their values don't appear in the env map compared above.
  for (const char* name : {"PATH", "LANG", "LC_ALL", "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_RUNTIME_DIR",
                           "PULSE_SERVER"})
    EXPECT_TRUE(command->inherit_env.contains(name)) << name;
  // The session bus and the SSH agent would let the game act through processes outside the
  // sandbox.
  EXPECT_FALSE(command->inherit_env.contains("DBUS_SESSION_BUS_ADDRESS"));
  EXPECT_FALSE(command->inherit_env.contains("SSH_AUTH_SOCK"));

  // Rules: the home's .config and Minecraft folder, the search path (only
  // folders that do not hold the home), then the blocked list.
  ASSERT_GE(command->rules.size(), 8u);
  EXPECT_EQ(command->rules[0].diagnostic(), "SoftBlock(\"" + (h / ".config").string() + "\")");
  EXPECT_EQ(command->rules[1].diagnostic(), "SoftBlock(\"" + (h / ".minecraft").string() + "\")");
  // Reopens one folder beneath the soft block on .minecraft at index 1.
  EXPECT_EQ(command->rules[6].diagnostic(), "Unblock(\"" + (h / ".minecraft/shaderpacks").string() + "\")");
  EXPECT_EQ(command->rules[7].diagnostic(), "SoftBlockWrite(\"/usr/bin\")");
  EXPECT_EQ(command->rules[8].diagnostic(), "HardBlock(\"" + (h / ".aws").string() + "\")");
  // Indexes 0 to 7 are the leading rules and the other 85 start at .aws, so adding or removing a
  // rule changes this total.
  EXPECT_EQ(command->rules.size(), 8u + 85u);
}

TEST_F(JavaCommand, EmptyArgumentListsAndExtraPaths) {
  fs::create_directories(h / ".ssh");
  write_file(h / ".ssh/id_rsa", "secret");
  write_file(h / "classes.jsa", "cds");
  options.jvm_args.clear();
  options.game_args.clear();
  options.extra_read_paths = {h / ".ssh/id_rsa", h / "classes.jsa"};
  auto command = build_java_command(options);
  ASSERT_TRUE(command) << command.error().full();
  // With no JVM arguments the library path moves to the front, and with no game arguments the main
  // class ends the list; no empty strings fill the gaps.
  EXPECT_EQ(command->args.front(), "-Djava.library.path=" + (profile / "natives").string());
  EXPECT_EQ(command->args.back(), options.main_class);
  EXPECT_TRUE(std::count(command->read_paths.begin(), command->read_paths.end(), h / "classes.jsa"));
  // An extra path under .ssh is dropped without failing the build, while the harmless file beside
  // it is kept.
  EXPECT_FALSE(std::count(command->read_paths.begin(), command->read_paths.end(), h / ".ssh/id_rsa"));
}

TEST_F(JavaCommand, DataFoldersStayReadOnly) {
  options.write_protected = {data / "gamedata", data / "config"};
  auto command = build_java_command(options);
  ASSERT_TRUE(command) << command.error().full();
  auto exposure = modrinth_sandbox::backend::pathset::classify(command->rules, command->read_paths,
                                                               command->write_paths);
  ASSERT_TRUE(exposure) << exposure.error().full();
  // The skins folder is in write_paths but lies under the protected gamedata, so it drops out;
  // sandbox-home is covered by the profile that contains it.
  EXPECT_EQ(exposure->write, (std::vector<fs::path>{profile}));
  EXPECT_EQ(command->rules.back().level, Level::HardBlockWrite);
}

TEST_F(JavaCommand, Refused) {
  // Each case changes its own copy, so the second failure can't stem from the first one's missing
  // folder.
  LaunchOptions missing = options;
  missing.instance_dir = h / "no-such-profile";
  auto command = build_java_command(missing);
  ASSERT_FALSE(command);
  EXPECT_EQ(command.error().full(), "Instance path could not be canonicalized");

  LaunchOptions colon = options;
  // Class path entries are joined with ":", so this single jar would be read as two entries, "/a"
  // and "b.jar".
  colon.classpath.push_back("/a:b.jar");
  command = build_java_command(colon);
  ASSERT_FALSE(command);
  EXPECT_EQ(command.error().full(), "path segment contains separator `:`");
}

}  // namespace
