/*
 * Builds a profile folder on disk, takes the doctor's inventory of it and compares the lists with
 * what was written. The fixture holds the profile, its environment and the temporary folder;
 * take() reads them as they stand, so a test changes files or profile fields first and takes the
 * inventory again afterwards. The later tests hand the inventory on to the code that works from
 * it: the table of provided mods, the search for turned-off providers and the fingerprint. Refused
 * profiles go through dori_doctor::inventory directly, since there the error is the result.
 */
#include "dori/doctor/inventory.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "doctor_fixture.hpp"
#include "dori/doctor/cause.hpp"

namespace {

using doctor_test::DoctorTest;
namespace fs = std::filesystem;
using doctor_test::Json;
using doctor_test::meta;
using dori::testsupport::write_file;
using dori::testsupport::write_zip;
using dori_core::modinfo::MetadataKind;

using InventoryTest = DoctorTest;

// Keeps the order of the inventory, so a comparison with this list checks the sorting as well as
// the contents.
std::vector<std::string> names(const std::vector<dori_core::modinfo::ModInfoPtr>& mods) {
  std::vector<std::string> out;
  for (const auto& m : mods) out.push_back(m->path.filename().string());
  return out;
}

// b is written before a, so the expected order shows sorting by file name. A jar that is no zip
// stays in the list with the kind Unreadable, while a text file is left out.
TEST_F(InventoryTest, ModsTurnedOnAndOffOtherFilesIgnored) {
  add_mod("b.jar.disabled", meta("b", "1.0"));
  add_mod("a.jar", meta("a", "1.0"));
  write("mods/c.txt", "notes");
  write("mods/broken.jar", "not a zip");
  const auto inv = take();
  EXPECT_EQ(names(inv.mods), (std::vector<std::string>{"a.jar", "b.jar.disabled", "broken.jar"}));
  EXPECT_TRUE(inv.mods[0]->enabled);
  EXPECT_FALSE(inv.mods[1]->enabled);
  EXPECT_EQ(inv.mods[2]->kind, MetadataKind::Unreadable);
}

// The linked jar is a valid mod, so its absence can come only from the link. The second link
// points to a folder but has a jar's name, which covers a check by file ending alone.
TEST_F(InventoryTest, LinksInTheModsFolderAreNeverRead) {
  const fs::path outside = dir / "elsewhere" / "secret.jar";
  fs::create_directories(outside.parent_path());
  write_zip(outside, {{"fabric.mod.json", meta("secret", "1.0").dump()}});
  add_mod("real.jar", meta("real", "1.0"));
  fs::create_symlink(outside, mods_dir() / "planted.jar");
  fs::create_symlink(outside.parent_path(), mods_dir() / "folder.jar");
  EXPECT_EQ(names(take().mods), (std::vector<std::string>{"real.jar"}));
}

// Nothing is written beforehand: absent folders are no error, and without a pin file the loader
// version is 0.19.5.
TEST_F(InventoryTest, MissingFoldersGiveEmptyLists) {
  const auto inv = take();
  EXPECT_TRUE(inv.mods.empty());
  EXPECT_TRUE(inv.resource_packs.empty());
  EXPECT_TRUE(inv.shader_packs.empty());
  EXPECT_TRUE(inv.installed.empty());
  EXPECT_EQ(inv.fabric_loader, "0.19.5");
}

// Turned-off packs lose the ending .disabled in their name and are not reported as broken:
// x.zip.disabled holds plain text and folder-off has no pack.mcmeta, yet both expect false.
TEST_F(InventoryTest, ResourcePacksBrokenOrNot) {
  const fs::path packs = profile_dir() / "resourcepacks";
  fs::create_directories(packs / "folder-ok");
  // A folder passes with an empty object here, while the zip whose pack.mcmeta lacks the pack key
  // counts as broken.
  write_file(packs / "folder-ok" / "pack.mcmeta", "{}");
  fs::create_directories(packs / "folder-empty");
  fs::create_directories(packs / "folder-off.disabled");
  // A byte order mark and trailing commas must not make a pack broken, though strict JSON allows
  // neither.
  write_zip(packs / "good.zip", {{"pack.mcmeta", "\xEF\xBB\xBF{\"pack\": {\"pack_format\": 34,},}"}});
  write_zip(packs / "no-pack-key.zip", {{"pack.mcmeta", "{\"other\": 1}"}});
  write_zip(packs / "no-meta.zip", {{"assets/x.png", "png"}});
  write_file(packs / "not-a-zip.zip", "plain text");
  write_file(packs / "readme.txt", "hello");
  // The link's target is a good pack, yet the link is listed as broken.
  fs::create_symlink(packs / "good.zip", packs / "link.zip");
  // Opening a FIFO for reading blocks until somebody opens it for writing, which nobody does here.
  // It has to be recognised as no regular file before it is opened.
  ASSERT_EQ(::mkfifo((packs / "waiting.zip").c_str(), 0600), 0);
  write_file(packs / "x.zip.disabled", "plain text");
  struct Expect {
    std::string name;
    bool enabled;
    bool broken;
  };
  const std::vector<Expect> expected = {
      {"folder-empty", true, true},    {"folder-off", false, false},  {"folder-ok", true, false},
      {"good.zip", true, false},       {"link.zip", true, true},      {"no-meta.zip", true, true},
      {"no-pack-key.zip", true, true}, {"not-a-zip.zip", true, true}, {"readme.txt", true, false},
      {"waiting.zip", true, true},     {"x.zip", false, false},
  };
  const auto inv = doctor_test::ends_without_waiting_on(packs / "waiting.zip", [&] { return take(); });
  // The loop below indexes both lists by the same position, so a difference in size must end the
  // test first.
  ASSERT_EQ(inv.resource_packs.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(inv.resource_packs[i].name, expected[i].name);
    EXPECT_EQ(inv.resource_packs[i].enabled, expected[i].enabled) << expected[i].name;
    EXPECT_EQ(inv.resource_packs[i].broken, expected[i].broken) << expected[i].name;
  }
}

// Here the folder itself is the link. The pack behind it is valid, so an empty list shows that the
// link was not followed.
TEST_F(InventoryTest, ALinkedResourcePackFolderIsNotRead) {
  const fs::path outside = dir / "elsewhere";
  fs::create_directories(outside);
  write_zip(outside / "good.zip", {{"pack.mcmeta", R"({"pack": {"pack_format": 34}})"}});
  fs::create_directories(profile_dir());
  fs::create_symlink(outside, profile_dir() / "resourcepacks");
  EXPECT_TRUE(take().resource_packs.empty());
}

TEST_F(InventoryTest, ALinkedShaderPackFolderIsNotListed) {
  const fs::path outside = dir / "elsewhere";
  write_file(outside / "secret.zip", "x");
  fs::create_directories(profile_dir());
  fs::create_symlink(outside, profile_dir() / "shaderpacks");
  EXPECT_TRUE(take().shader_packs.empty());
}

// A name without an ending, such as a, still counts as a shader pack; the text file and the
// turned-off zip drop out, and the rest is sorted.
TEST_F(InventoryTest, ShaderPacksWithoutDisabledAndTextFiles) {
  for (const char* name : {"b.zip", "readme.txt", "old.zip.disabled", "a"}) write(fs::path("shaderpacks") / name, "x");
  const auto inv = take();
  ASSERT_EQ(inv.shader_packs.size(), 2u);
  EXPECT_EQ(inv.shader_packs[0].filename(), "a");
  EXPECT_EQ(inv.shader_packs[1].filename(), "b.zip");
}

// A maximum of 4096 gives no limit when the minimum is absent or 4096 too, but counts once the
// minimum is 2048. 6144 counts even without a minimum.
TEST_F(InventoryTest, MemoryLimitJavaAndRenderer) {
  struct Case {
    std::optional<std::int32_t> min;
    std::optional<std::int32_t> max;
    std::optional<std::uint32_t> limit;
  } cases[] = {{std::nullopt, 4096, std::nullopt},
               {4096, 4096, std::nullopt},
               {2048, 4096, 4096u},
               {std::nullopt, 6144, 6144u},
               {std::nullopt, std::nullopt, std::nullopt}};
  for (const Case& c : cases) {
    profile.ram_min_mb = c.min;
    profile.ram_max_mb = c.max;
    EXPECT_EQ(take().ram_max_mb, c.limit);
  }
  // The written choice has no effect for the fixture's own game version: the renderer stays
  // opengl.
  write("graphics-api.txt", "vulkan");
  auto inv = take();
  EXPECT_EQ(inv.java_major, 21u);
  EXPECT_EQ(inv.renderer, "opengl");
  // 26.1 asks the renderer choice; the client mod's Vulkan support is there.
  write_file(env.resources_dir / "gamejars" / "26.1.vulkan", "");
  // graphics-api.txt is still in place from above, so the same choice now takes effect.
  profile.mc_version = "26.1";
  inv = take();
  EXPECT_EQ(inv.java_major, 25u);
  EXPECT_EQ(inv.renderer, "vulkan");
}

// The missing version is still in force when the ids are tried, and the error names the id: the id
// is checked before the version. An id that would climb out of its folder is refused like an
// absent or empty one.
TEST_F(InventoryTest, FailsWithoutIdOrSupportedVersion) {
  profile.mc_version = "9.9";
  auto inv = dori_doctor::inventory(env, profile);
  ASSERT_FALSE(inv.ok());
  EXPECT_EQ(inv.error().text(), "Unsupported Minecraft version: 9.9");
  profile.mc_version.reset();
  EXPECT_EQ(dori_doctor::inventory(env, profile).error().text(), "Unsupported Minecraft version: null");
  for (std::optional<std::string> id :
       {std::optional<std::string>(), std::optional<std::string>("../p1"), std::optional<std::string>("")}) {
    profile.id = id;
    EXPECT_EQ(dori_doctor::inventory(env, profile).error().text(), "profile without id");
  }
}

// A record is kept if its file exists, turned on or off: the one for sodium.jar matches
// sodium.jar.disabled, and the one for deleted.jar goes. Of two records for iris.jar the later
// wins. The pinned loader version is stripped of white space.
TEST_F(InventoryTest, PinnedLoaderAndInstalledRecords) {
  write("fabric-loader.txt", " 0.19.7\n");
  add_mod("sodium.jar.disabled", meta("sodium", "0.6.0"));
  add_mod("iris.jar", meta("iris", "1.8.0"));
  write("installed-mods.json", R"([
    {"projectId": "AANobbMI", "filename": "sodium.jar", "title": "Sodium"},
    {"projectId": "gone", "filename": "deleted.jar"},
    {"projectId": "first", "filename": "iris.jar", "keep": true},
    {"projectId": "YL57xq9U", "filename": "iris.jar", "title": "Iris"}
  ])");
  const auto inv = take();
  EXPECT_EQ(inv.fabric_loader, "0.19.7");
  ASSERT_EQ(inv.installed.size(), 2u);
  EXPECT_EQ(inv.installed[0].filename, "sodium.jar");
  EXPECT_EQ(inv.installed[1].project_id, "YL57xq9U");
  // The lookup takes the path as it is on disk, with .disabled, and finds the record stored
  // without it.
  ASSERT_NE(inv.installed_for(mods_dir() / "sodium.jar.disabled"), nullptr);
  EXPECT_EQ(inv.installed_for(mods_dir() / "sodium.jar.disabled")->project_id, "AANobbMI");
  EXPECT_EQ(inv.installed_for(mods_dir() / "deleted.jar"), nullptr);
}

// Two jars with one id leave one version: lib keeps 1.10 over 1.2, which text order would rank the
// other way, and star keeps * over 2.0. Turned-off mods add nothing.
TEST_F(InventoryTest, ProvidedModsTable) {
  add_mod("a1.jar", meta("lib", "1.10", {{"provides", {"lib-alias"}}}));
  add_mod("a2.jar", meta("lib", "1.2"));
  add_mod("b.jar", meta("star", "*"));
  add_mod("c.jar", meta("star", "2.0"));
  add_mod("d.jar.disabled", meta("off", "1.0"));
  auto table = dori_doctor::provided_mods(take(), context);
  EXPECT_EQ(table["minecraft"], "1.21.4");
  EXPECT_EQ(table["java"], "21");
  EXPECT_EQ(table["fabricloader"], "0.19.5");
  EXPECT_EQ(table["fabric-loader"], "0.19.5");
  EXPECT_EQ(table["mixinextras"], "*");  // no loader jar to read
  EXPECT_EQ(table["lib"], "1.10");
  EXPECT_EQ(table["lib-alias"], "1.10");
  EXPECT_EQ(table["star"], "*");
  EXPECT_FALSE(table.contains("off"));

  // The loader jar's nested jars stand in for the guess.
  const fs::path loader = env.game_data_dir / "gamedata" / "libraries" / "net" / "fabricmc" / "fabric-loader" /
                          "0.19.5" / "fabric-loader-0.19.5.jar";
  fs::create_directories(loader.parent_path());
  // The inner jar is built outside the mods folder, so it can reach the table only through the
  // loader jar that its bytes are packed into.
  const fs::path inner = dir / "mixinextras.jar";
  write_zip(inner, {{"fabric.mod.json", meta("mixinextras", "0.5.0").dump()}});
  write_zip(loader,
            {{"fabric.mod.json",
              meta("fabricloader", "0.19.5", Json::parse(R"({"jars": [{"file": "META-INF/jars/mx.jar"}]})")).dump()},
             {"META-INF/jars/mx.jar", dori::testsupport::read_file(inner)}});
  table = dori_doctor::provided_mods(take(), context);
  EXPECT_EQ(table["mixinextras"], "0.5.0");
}

// A jar without a version takes that of the jar around it: outer gets the 7.0 passed in and hands
// it to inner, while deepest keeps its own 3.0.
TEST(ProvidedMods, NestedJarsFallBackToTheOuterVersion) {
  dori_core::modinfo::ModInfo outer;
  outer.id = "outer";
  outer.provides = {"alias"};
  dori_core::modinfo::ModInfo nested;
  nested.id = "inner";
  dori_core::modinfo::ModInfo deeper;
  deeper.id = "deepest";
  deeper.version = "3.0";
  // The deepest jar goes in before nested is added to outer; outer's copy would lack it in the
  // other order.
  nested.nested.push_back(deeper);
  outer.nested.push_back(nested);
  dori_doctor::ProvidedMods table = {{"alias", "9"}};
  dori_doctor::add_provided(table, outer, "7.0");
  EXPECT_EQ(table["outer"], "7.0");
  EXPECT_EQ(table["alias"], "9");  // provided ids never replace
  EXPECT_EQ(table["inner"], "7.0");
  EXPECT_EQ(table["deepest"], "3.0");
  // With no version from outside either, the entry becomes 0.
  dori_doctor::ProvidedMods bare;
  dori_doctor::add_provided(bare, nested, std::nullopt);
  EXPECT_EQ(bare["inner"], "0");
}

// The turned-off bundle is found through its nested jar, and the result is the outer mod, the one
// a user can turn on. indium-on.jar has the id too but is on, so it is not in the result.
TEST_F(InventoryTest, TurnedOffProvidersIncludeNestedJars) {
  const fs::path inner = dir / "inner.jar";
  write_zip(inner, {{"fabric.mod.json", meta("indium", "1.0").dump()}});
  add_jar(
      "bundle.jar.disabled",
      {{"fabric.mod.json", meta("bundle", "1.0", Json::parse(R"({"jars": [{"file": "META-INF/jars/i.jar"}]})")).dump()},
       {"META-INF/jars/i.jar", dori::testsupport::read_file(inner)}});
  add_mod("indium-on.jar", meta("indium", "1.0"));
  const auto inv = take();
  const auto off = dori_doctor::mods_providing(inv.mods, "indium");
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(off[0]->id, "bundle");
  EXPECT_TRUE(dori_doctor::mods_providing(inv.mods, "sodium").empty());
}

// The hashed text joins version, renderer, memory limit, mods, resource packs and shader packs
// with bars; a missing limit is written as null. Turning a mod off changes its file name and with
// it the hash, though its version stays 0.6.0.
TEST_F(InventoryTest, FingerprintText) {
  profile.mc_version = "1.21.1";
  const fs::path jar = add_mod("sodium.jar", meta("sodium", "0.6.0"));
  EXPECT_EQ(dori_doctor::fingerprint(take()), dori_doctor::short_hash("1.21.1|opengl|null|sodium.jar:0.6.0"));
  fs::rename(jar, mods_dir() / "sodium.jar.disabled");
  profile.ram_max_mb = 6144;
  write("resourcepacks/x.zip", "x");
  write("shaderpacks/s.zip", "x");
  EXPECT_EQ(dori_doctor::fingerprint(take()),
            dori_doctor::short_hash("1.21.1|opengl|6144|sodium.jar.disabled:0.6.0|x.zip|s.zip"));
}

}  // namespace
