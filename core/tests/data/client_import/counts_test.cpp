/*
 * Checks the numbers of packs, worlds and mods shown for an import source, and which folder of a
 * source they are counted in. Counts of worlds are kept per folder while the process runs, so a
 * test that needs a fresh number must use a fresh path. Two kinds of source have rules of their
 * own: Lunar profiles may fall back to a shared .minecraft folder, and pseudo mods folders are
 * counted through a profile instead of the disk.
 */
#include "dori/core/data/client_import/counts.hpp"

#include <gtest/gtest.h>

#include "data/devovu/devovu_fixture.hpp"
#include "dori/testsupport/level_dat.hpp"

namespace dori_core::data::client_import {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori::testsupport::write_level;
using import_test::write_jar;

Source with_game(const fs::path& game) {
  Source s;
  s.label = "Minecraft Launcher";
  s.game_dir = game;
  return s;
}

TEST(CountPacks, ZipsAndFoldersWithTheirMarker) {
  TempDir dir;
  const fs::path packs = dir / "resourcepacks";
  write_file(packs / "Bright.ZIP", "zip");
  write_file(packs / "Old/pack.mcmeta", "{}");
  fs::create_directories(packs / "Broken");
  write_file(packs / "notes.txt", "x");
  write_file(dir / "outside.zip", "zip");
  write_file(dir / "Outside/pack.mcmeta", "{}");
  fs::create_symlink(dir / "outside.zip", packs / "linked.zip");
  fs::create_directory_symlink(dir / "Outside", packs / "LinkedFolder");
  // Bright.ZIP, whose ending may have any case, and Old, which holds the marker. Broken lacks the
  // marker, and both links are skipped although their targets would count.
  EXPECT_EQ(count_packs_in(packs, "pack.mcmeta"), 2u);

  const fs::path shaders = dir / "shaderpacks";
  fs::create_directories(shaders / "Alpha/shaders");
  fs::create_directories(shaders / "Empty");
  fs::create_directories(shaders / "x.zip");
  EXPECT_EQ(count_packs_in(shaders, "shaders"), 2u) << "Alpha, and x.zip by its name alone";

  EXPECT_EQ(count_packs_in(std::nullopt, "shaders"), 0u);
  EXPECT_EQ(count_packs_in(dir / "missing", "shaders"), 0u);
  EXPECT_EQ(count_packs_in(dir / "outside.zip", "shaders"), 0u);
  fs::create_directory_symlink(packs, dir / "linked-packs");
  // The folder asked about may not be a link either.
  EXPECT_EQ(count_packs_in(dir / "linked-packs", "pack.mcmeta"), 0u);
}

TEST(CountWorlds, FoldersWithARegularLevelDat) {
  TempDir dir;
  write_level(dir / "game/saves/A", {});
  fs::create_directories(dir / "game/saves/B/level.dat");
  fs::create_directories(dir / "game/saves/C");
  write_level(dir / "elsewhere/World", {});
  fs::create_directory_symlink(dir / "elsewhere/World", dir / "game/saves/Linked");
  // A alone counts: in B level.dat is a folder, C has none, and Linked is a link to a world
  // elsewhere.
  EXPECT_EQ(count_worlds(with_game(dir / "game")), 1u);
  Source none;
  EXPECT_EQ(count_worlds(none), 0u);
  EXPECT_EQ(source_folder(none, "saves"), std::nullopt);
}

TEST(CountCache, CountsAreKeptPerFolder) {
  TempDir dir;
  write_level(dir / "game/saves/First", {});
  const Source first = with_game(dir / "game");
  EXPECT_EQ(count_worlds(first), 1u);
  write_level(dir / "game/saves/Second", {});
  // Two worlds are on disk by now; the 1 is the kept count.
  EXPECT_EQ(count_worlds(first), 1u) << "counted once per run of the launcher";
  Source other = first;
  // Label and name change while the game folder stays, which shows that the folder is what the
  // count is kept by.
  other.label = "Other launchers";
  other.name = "Another name";
  EXPECT_EQ(count_worlds(other), 1u) << "the same folder shares the count";

  write_jar(dir / "mods/a.jar");
  Source mods;
  mods.mods_dir = dir / "mods";
  EXPECT_EQ(count_mods(mods, dir / "data"), 1u);
  Source no_mods;
  EXPECT_EQ(count_mods(no_mods, dir / "data"), 0u);
}

TEST(SourceFolder, LunarProfilesFallBackToTheSharedMinecraftFolder) {
  TempDir dir;
  // The part .lunarclient/profiles matters: the shared folder is looked for as .minecraft beside
  // .lunarclient.
  const fs::path profile = dir / "home/.lunarclient/profiles/x";
  fs::create_directories(profile / "saves");  // empty: does not stop the fallback
  EXPECT_EQ(source_folder(with_game(profile), "saves"), profile / "saves") << "no .minecraft with saves";
  fs::create_directories(dir / "home/.minecraft/saves");
  EXPECT_EQ(source_folder(with_game(profile), "saves"), profile / "saves") << "an empty one does not count";
  write_level(dir / "home/.minecraft/saves/World", {});
  EXPECT_EQ(source_folder(with_game(profile), "saves"), dir / "home/.minecraft/saves");
  write_level(profile / "saves/Own", {});
  EXPECT_EQ(source_folder(with_game(profile), "saves"), profile / "saves") << "its own comes first";
  // Outside a Lunar profile the subfolder is simply joined on; it need not exist.
  EXPECT_EQ(source_folder(with_game(dir / "home/other"), "config"), dir / "home/other/config");
}

TEST(CountMods, PseudoFoldersAreCountedThroughTheDevovuProfile) {
  TempDir dir;
  import_test::DevovuInstall install(dir / "devovu");
  // The first mod names a file that is put into the cache below. The second has just an identifier
  // to download it by, and it counts too.
  install.packs(R"({"packs":{"P":{"mods":[
    {"id":"cached","compatibility":{"1.21.4":{"fabric":{"filename":"cached.jar"}}}},
    {"id":"fetch","source":{"type":"modrinth"},"compatibility":{"1.21.4":{"fabric":{"identifier":"Fetch123"}}}}]}}})");
  install.cached("cached.jar");
  install.profile("abc", "Abc", "Abc", "1.21.4", "fabric", "P");
  write_jar(install.folder("Abc") / "mods/own.jar");
  Source pseudo;
  // This folder is not created: the name ends in the id of the profile above, and that is what
  // leads to its mods.
  pseudo.mods_dir = install.folder("Abc") / "mods/.dori-devovu-abc";
  // The cached pack mod, the one still to fetch, and the profile's own jar.
  EXPECT_EQ(count_mods(pseudo, dir / "data"), 3u);

  // Twelve bytes are no pseudo folder: a plain missing folder.
  Source short_name;
  // The name stops before the dash and carries no profile id, so the jar beside it is not counted
  // either.
  short_name.mods_dir = install.folder("Abc") / "mods/.dori-devovu";
  EXPECT_EQ(count_mods(short_name, dir / "data"), 0u);
}

}  // namespace
}  // namespace dori_core::data::client_import
