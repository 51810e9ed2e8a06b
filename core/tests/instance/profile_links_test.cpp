// Links a game leaves in its profile folder never lead the launcher out of it.

#include <gtest/gtest.h>

#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/launch/game_options.hpp"
#include "dori/core/launch/loader.hpp"
#include "dori/core/launch/renderer.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using namespace dori_core;

class ProfileLinks : public ::testing::Test {
 protected:
  TempDir tmp_;
  fs::path data = tmp_ / "data";
  fs::path secret = tmp_ / "secret.json";
  instance::Instance profile;

  void SetUp() override {
    profile.id = "p";
    profile.name = "Linked";
    ASSERT_TRUE(instance::Instance::save(data, profile));
    write_file(secret, R"({"id":"stolen","name":"x","sandbox":false})");
  }
  fs::path dir() const { return instance::dir(data, "p"); }
  void link(const std::string& name) {
    fs::remove(dir() / name);
    fs::create_symlink(secret, dir() / name);
  }
};

TEST_F(ProfileLinks, TrustedFilesAreNotReadThroughLinks) {
  link("instance.json");
  EXPECT_TRUE(instance::list(data).empty()) << "a profile record behind a link is not a profile";

  write_file(secret, R"([{"filename":"a.jar","title":"from outside"}])");
  write_file(dir() / "mods/a.jar", "jar");
  link("installed-mods.json");
  EXPECT_TRUE(instance::read_installed_assets(data, "p", instance::ContentKind::Mod).empty());

  write_file(secret, "0.17.0");
  link("fabric-loader.txt");
  EXPECT_EQ(mods::pinned_fabric_loader(data, "p", "0.16.9"), "0.16.9");

  // What the launcher reads to edit and write back would carry the
  // outside file's text into the profile.
  link("options.txt");
  EXPECT_FALSE(launch::read_lines(dir() / "options.txt"));
}

TEST_F(ProfileLinks, SavingReplacesALinkInsteadOfWritingThroughIt) {
  link("instance.json");
  profile.name = "Saved";
  ASSERT_TRUE(instance::Instance::save(data, profile));
  EXPECT_FALSE(fs::is_symlink(dir() / "instance.json"));
  EXPECT_EQ(read_file(secret), R"({"id":"stolen","name":"x","sandbox":false})");
  auto listed = instance::list(data);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].name, "Saved");

  // A file written in place (not through a temporary file) refuses a link.
  link("dori-renderer.txt");
  EXPECT_FALSE(launch::set_renderer(data, "p", "opengl"));
  EXPECT_EQ(read_file(secret), R"({"id":"stolen","name":"x","sandbox":false})");
}

}  // namespace
