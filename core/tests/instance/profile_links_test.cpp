// Links a game leaves in its profile folder never lead the launcher out of it.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dori/core/instance/instance.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/instance/paths.hpp"
#include "dori/core/launch/game_options.hpp"
#include "dori/core/launch/loader.hpp"
#include "dori/core/launch/renderer.hpp"
#include "dori/core/launch/vulkan_state.hpp"
#include "dori/core/modpack/world_datapacks.hpp"
#include "dori/core/mods/client_jar.hpp"
#include "dori/core/pack_refs.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using namespace dori_core;

// Sets up a saved profile "p" and a file outside it that links will point to. The paths are
// initialised from tmp_, so tmp_ has to stay declared before them.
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
  // Puts a link to the outside file in place of a profile file. Removing a name that does not
  // exist is no error, so this also works for files the profile never had.
  void link(const std::string& name) {
    fs::remove(dir() / name);
    fs::create_symlink(secret, dir() / name);
  }
};

TEST_F(ProfileLinks, TrustedFilesAreNotReadThroughLinks) {
  link("instance.json");
  EXPECT_TRUE(instance::list(data).empty()) << "a profile record behind a link is not a profile";

  // The outside file is rewritten to suit the reader under test, and a.jar really exists. The
  // empty result then comes from refusing the link and not from text the reader could not use.
  write_file(secret, R"([{"filename":"a.jar","title":"from outside"}])");
  write_file(dir() / "mods/a.jar", "jar");
  link("installed-mods.json");
  EXPECT_TRUE(instance::read_installed_assets(data, "p", instance::ContentKind::Mod).empty());

  write_file(secret, "0.17.0");
  link("fabric-loader.txt");
  // The last argument is the fallback. Getting 0.16.9 back, and not 0.17.0, shows that the linked
  // pin was ignored.
  EXPECT_EQ(mods::pinned_fabric_loader(data, "p", "0.16.9"), "0.16.9");

  // What the launcher reads to edit and write back would carry the
  // outside file's text into the profile.
  link("options.txt");
  EXPECT_FALSE(launch::read_lines(dir(), "options.txt"));
}

TEST_F(ProfileLinks, SavingReplacesALinkInsteadOfWritingThroughIt) {
  link("instance.json");
  profile.name = "Saved";
  ASSERT_TRUE(instance::Instance::save(data, profile));
  // Both halves matter: the name in the profile is now a regular file with the new record, and the
  // file the link pointed to still has its old text.
  EXPECT_FALSE(fs::is_symlink(dir() / "instance.json"));
  EXPECT_EQ(read_file(secret), R"({"id":"stolen","name":"x","sandbox":false})");
  auto listed = instance::list(data);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].name, "Saved");

  // The renderer's files are replaced the same way.
  link("dori-renderer.txt");
  ASSERT_TRUE(launch::set_renderer(data, "p", "opengl"));
  EXPECT_FALSE(fs::is_symlink(dir() / "dori-renderer.txt"));
  EXPECT_EQ(read_file(dir() / "dori-renderer.txt"), "opengl");
  EXPECT_EQ(read_file(secret), R"({"id":"stolen","name":"x","sandbox":false})");
}

// Every file and folder below `folder`, with the text of each file.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  // A sorted map makes two snapshots comparable whatever order the folder is walked in. Folders
  // are recorded too, so an empty folder created outside would show up as a difference.
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = fs::relative(it->path(), folder).string();
    out[name] = it->is_regular_file() ? read_file(it->path()) : "(folder)";
  }
  return out;
}

// What a game may leave in its folder before the launcher's next edits: a
// link to a file outside (~/.bashrc, say) under a name the launcher writes,
// or a folder of the profile replaced by a link to a folder outside.
TEST_F(ProfileLinks, EditsNeverWriteThroughWhatTheGameLeft) {
  const fs::path outside = tmp_ / "outside";
  // This is the name of the temporary file beside options.txt. An edit that simply opened it for
  // writing would overwrite the outside file through the link.
  const auto link_temporary = [&] { fs::create_symlink(secret, dir() / "options.txt.dori-tmp"); };
  const auto link_folder = [&](const char* name) {
    // The returned function runs long after this call has ended, so it holds its own copies of the
    // name and the path instead of references to them.
    return [this, outside, name] {
      fs::remove_all(dir() / name);
      fs::create_directory_symlink(outside, dir() / name);
    };
  };
  // plant lays the trap in a fresh profile, and edit is the launcher's step that must not fall
  // into it.
  struct Case {
    const char* name;
    std::function<void()> plant;
    std::function<void()> edit;
  };
  const std::vector<Case> cases = {
      {"first start's video settings", link_temporary, [&] { launch::apply_first_run_options(dir(), false); }},
      {"legacy network transport", link_temporary, [&] { launch::apply_java_network_transport(dir(), true, "1.8.9"); }},
      {"graphics backend", link_temporary, [&] { (void)launch::set_options_backend(data, "p", "vulkan"); }},
      {"resource pack renamed",
       [&] {
         // The options must name a.zip beforehand, so that the rename has an entry to carry over
         // and really comes to write the file.
         write_file(dir() / "options.txt", "resourcePacks:[\"file/a.zip\"]\n");
         link_temporary();
       },
       [&] { pack_refs::carry_over(dir(), instance::ContentKind::ResourcePack, "a.zip", "b.zip"); }},
      {"Vulkan state reset", link_folder("config"), [&] { launch::reset_vulkan_phase(dir()); }},
      {"renderer chosen", link_folder("config"), [&] { (void)launch::set_renderer(data, "p", "vulkan"); }},
      {"standard folders made", link_folder("config"), [&] { ASSERT_TRUE(instance::Instance::save(data, profile)); }},
      {"guide marker cleared", link_folder("dori"), [&] { instance::clear_guide_pending(data, "p"); }},
      {"world data packs", link_folder("saves"), [&] { (void)modpack::write_world_datapacks(dir() / "saves" / "w" / "datapacks", {}); }},
      {"client jar", link_folder("mods"), [&] { (void)mods::write_client_jar(dir() / "mods", "1.21.1", "jar"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all deletes a link itself and not what it points to, so the outside folder needs a
    // removal of its own. Without both, one case's links and files would leak into the next.
    fs::remove_all(dir());
    fs::remove_all(outside);
    ASSERT_TRUE(instance::Instance::save(data, profile));
    write_file(secret, "export PATH=/usr/bin\n");
    // These files lie where the edits would land through a linked folder: a state to reset, a
    // marker to delete, and a world folder to write data packs into. Any of these changes would
    // alter the snapshot.
    write_file(outside / "dori-vulkan-state.properties", "phase=running\n");
    write_file(outside / "guide-pending", "2026");
    write_file(outside / "w" / "keep", "");
    const auto before = snapshot(outside);
    c.plant();
    // Most edits drop their result, since refusing and replacing the link are both acceptable.
    // What counts is that the outside file and folder stay as they were.
    c.edit();
    EXPECT_EQ(read_file(secret), "export PATH=/usr/bin\n");
    EXPECT_EQ(snapshot(outside), before);
  }
}

}  // namespace
