// The Schematics tab's files and texts: the three kinds and their folders,
// the listing (kinds, case, links, order), imports from a drop on a worker,
// sizes, titles and the name filter, the banner's decision, where a shared
// schematic goes by its format, and the service's and market's addresses.

#include "dori/launcher/screens/profile/schematics_tab/schematics_tab.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fcntl.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dori/core/instance/paths.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/ui/css/sheets.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/ui/ui.hpp"
#include "installed_app.hpp"
#include "pump_tasks.hpp"
#include "ui_fixture.hpp"

namespace dori_launcher::screens::instance::schematics_tab {
namespace {

using dori_ui::ui::Ui;

// Sets the file's own modification time (a link's, not its target's).
void touch(const fs::path& path, std::int64_t seconds, long nanos = 0) {
  // Slot 0 is the access time and slot 1 the modification time; both get the same value.
  const struct timespec times[2] = {{seconds, nanos}, {seconds, nanos}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// An App over a temporary data folder and profile "p1".
class SchematicFiles : public ::testing::Test {
 protected:
  // Only the id is set, and no folder is made, so each test starts from a profile that is not on
  // disk yet.
  SchematicFiles() { profile.id = "p1"; }

  fs::path profile_dir() const { return dori_core::instance::dir(home_.data_dir(), "p1"); }
  // Lies inside litematica(), so a listing that walked that folder with its subfolders would meet
  // these files a second time.
  fs::path own() const { return profile_dir() / "schematics" / "dori"; }
  fs::path litematica() const { return profile_dir() / "schematics"; }
  fs::path worldedit() const { return profile_dir() / "config" / "worldedit" / "schematics"; }
  fs::path outside(const std::string& name) const { return home_.path() / name; }
  // Writes first and stamps second, because writing sets the modification time to now and would
  // undo the stamp.
  void file(const fs::path& path, std::int64_t seconds, std::string bytes = "x") {
    dori::testsupport::write_file(path, bytes);
    touch(path, seconds);
  }
  // Joins label and file name, so that one comparison covers the kind, the name and the order of
  // the whole listing.
  std::vector<std::string> listed() {
    std::vector<std::string> out;
    for (const SchematicFile& f : list_files(profile)) out.push_back(f.label + " " + f.path.filename().string());
    return out;
  }

  // Declared before app_, whose initialiser reads the data folder from it. Members go in reverse
  // order, so the folder also outlives the app.
  dori::testsupport::TempHome home_;
  launcher_test::InstalledApp app_{home_.data_dir()};
  dori_core::instance::Instance profile;
};

TEST_F(SchematicFiles, TheThreeKindsInOrder) {
  const auto k = kinds(profile);
  EXPECT_EQ(k[0].folder, own());
  EXPECT_EQ(k[0].extension, ".verezevev");
  EXPECT_EQ(k[0].label, "Dori");
  EXPECT_EQ(k[1].folder, litematica());
  EXPECT_EQ(k[1].extension, ".litematic");
  EXPECT_EQ(k[1].label, "Litematica");
  EXPECT_EQ(k[2].folder, worldedit());
  EXPECT_EQ(k[2].extension, ".schem");
  EXPECT_EQ(k[2].label, "WorldEdit");
  // Asked after kinds() has run: it works out the paths without making any of the three folders.
  EXPECT_FALSE(fs::exists(profile_dir())) << "nothing is made";
  EXPECT_TRUE(list_files(profile).empty()) << "no folders, no files, no error";
}

// Times alone give 300, 200, 100, 100. The entries that must stay out carry newer times (900, 999,
// 400), so any of them let in by mistake would also show up near the top of the list.
TEST_F(SchematicFiles, ListingNewestFirstByKindAndCase) {
  // The extension is matched whatever its case, while the name is listed as it stands on disk.
  file(litematica() / "Bridge.LITEMATIC", 300);
  file(litematica() / "notes.txt", 900);
  file(own() / "Tower.verezevev", 100);
  file(litematica() / "Same.litematic", 100);
  file(worldedit() / "House.schem", 200, "x");
  // A folder with a fitting extension: the name alone does not make an entry a schematic.
  fs::create_directories(worldedit() / "x.schem");
  touch(worldedit() / "x.schem", 999);
  // The target is stamped 50 and the link 400, so a link wrongly let in would show by its place
  // which of the two times was read.
  file(outside("target.schem"), 50);
  fs::create_symlink(outside("target.schem"), worldedit() / "Linked.schem");
  touch(worldedit() / "Linked.schem", 400);
  // The target does not exist, so reading its status fails; the listing has to pass over it and
  // still return the rest.
  fs::create_symlink(outside("missing.schem"), worldedit() / "Dangling.schem");
  // Tower and Same are both stamped 100. Dori is the first kind and Litematica the second, so
  // Tower stays ahead of Same.
  EXPECT_EQ(listed(), (std::vector<std::string>{"Litematica Bridge.LITEMATIC", "WorldEdit House.schem",
                                                "Dori Tower.verezevev", "Litematica Same.litematic"}))
      << "a link is no file; equal times keep kind order; the own folder is not listed twice";
}

TEST_F(SchematicFiles, ALinkedFolderListsNothingOfItsTarget) {
  // Both files carry extensions the listing accepts, one for each of the folders linked below, so
  // what keeps them out is the folder being a link.
  file(outside("elsewhere") / "Stolen.schem", 100);
  file(outside("elsewhere") / "Stolen.litematic", 100);
  // A symlink needs its parent folder to exist, and the link itself must take the place of the
  // last folder.
  fs::create_directories(worldedit().parent_path());
  fs::create_directory_symlink(outside("elsewhere"), worldedit());
  fs::create_directories(profile_dir() / "config");
  EXPECT_TRUE(listed().empty());
  fs::create_directories(profile_dir());
  // From here the parent of own() is a link as well, so the Dori folder is also reached through
  // the target.
  fs::create_directory_symlink(outside("elsewhere"), litematica());
  EXPECT_TRUE(listed().empty());
}

TEST_F(SchematicFiles, NanosecondsOrderFilesOfTheSameSecond) {
  file(worldedit() / "a.schem", 100);
  file(worldedit() / "b.schem", 100);
  // Puts b.schem five nanoseconds ahead of a.schem. Compared in whole seconds the two would tie at
  // 100, and kind order could not part them, as both are WorldEdit files.
  touch(worldedit() / "b.schem", 100, 5);
  EXPECT_EQ(listed(), (std::vector<std::string>{"WorldEdit b.schem", "WorldEdit a.schem"}));
}

TEST_F(SchematicFiles, KindOfAName) {
  // The extension decides, in any case, and it needs its dot: "schem" alone is a plain name. The
  // profile serves to build the kinds; no file of these names exists.
  const struct {
    const char* name;
    const char* label;  // empty: no kind
  } cases[] = {
      {"Tower.verezevev", "Dori"}, {"castle.LITEMATIC", "Litematica"}, {"a.schem", "WorldEdit"},
      {"readme.md", ""},           {"schem", ""},                      {"", ""},
  };
  for (const auto& c : cases) {
    const auto kind = kind_of(profile, c.name);
    EXPECT_EQ(kind ? kind->label : "", c.label) << c.name;
  }
}

TEST(SchematicTexts, SizesTitlesAndFilter) {
  // Below 1,048,576 bytes the size is in whole KB and never less than 1, which also covers an
  // unknown size. 1536 / 1024 = 1.5 gives 2 KB, and 1,048,575 is just short of the limit, so it
  // reads 1024 KB rather than 1.0 MB. From the limit on there is one decimal: 2,621,440 /
  // 1,048,576 = 2.5.
  const std::pair<std::optional<std::uintmax_t>, const char*> sizes[] = {
      {0, "1 KB"},           {1023, "1 KB"},        {std::nullopt, "1 KB"}, {1536, "2 KB"},
      {1'048'575, "1024 KB"}, {1'048'576, "1.0 MB"}, {2'621'440, "2.5 MB"},
  };
  // In a failure message an unknown size prints as the largest uintmax_t, since -1 is converted to
  // that type.
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(size_text(bytes), text) << bytes.value_or(-1);
  // Only the last extension goes, so castle.old keeps its inner dot. A leading dot starts a name
  // and not an extension, and a path ending in a slash has no file name, hence no title.
  const std::pair<const char*, const char*> titles[] = {
      {"/s/castle.old.litematic", "castle.old"}, {"/s/readme", "readme"}, {"/s/.hidden", ".hidden"},
      {"/s/Tower.verezevev", "Tower"},           {"/s/", ""},
  };
  for (const auto& [path, title] : titles) EXPECT_EQ(title_of(path), title) << path;

  const std::vector<SchematicFile> files = {{"/s/tower_v2.litematic", "Litematica"},
                                            {"/s/House.schem", "WorldEdit"},
                                            {"/s/dori/Own.verezevev", "Dori"}};
  // Returns the matches in the order matching() gives them, which the blank query below shows to
  // be the order of the input.
  const auto names = [&](std::string_view query) {
    std::vector<std::string> out;
    for (const SchematicFile& f : matching(files, query)) out.push_back(f.path.filename().string());
    return out;
  };
  // The query is trimmed and compared without regard to case, so "  Tower " finds tower_v2.
  EXPECT_EQ(names("  Tower "), std::vector<std::string>{"tower_v2.litematic"});
  EXPECT_EQ(names("tic"), std::vector<std::string>{"tower_v2.litematic"});
  // Found in the extension: the search covers the whole file name, not just the title shown.
  EXPECT_EQ(names("schem"), std::vector<std::string>{"House.schem"});
  // A tab trims to nothing, and an empty query keeps every file.
  EXPECT_EQ(names("\t"), (std::vector<std::string>{"tower_v2.litematic", "House.schem", "Own.verezevev"}));
  // The label of Own.verezevev is "Dori" too, so this also shows that labels are not searched.
  EXPECT_TRUE(names("dori").empty()) << "the folder plays no part";
}

TEST(SchematicBanner, NeededForLitematicaFilesWithoutTheMod) {
  const std::vector<SchematicFile> litematic = {{"/s/a.litematic", "Litematica"}};
  const std::vector<SchematicFile> others = {{"/s/a.schem", "WorldEdit"}, {"/s/dori/b.verezevev", "Dori"}};
  // The assets differ in their project id alone, so that is what the mod is recognised by. The
  // unnamed one has no id set and must not count as a match.
  dori_core::instance::InstalledAsset litematica;
  litematica.project_id = "bEpr0Arc";
  dori_core::instance::InstalledAsset sodium;
  sodium.project_id = "AANobbMI";
  dori_core::instance::InstalledAsset unnamed;
  // Both conditions are needed: a Litematica file in the list, and no installed mod with the
  // Litematica id. In the third case the match comes second, so the search may not stop at the
  // first mod.
  const struct {
    const char* what;
    std::vector<SchematicFile> files;
    std::vector<dori_core::instance::InstalledAsset> mods;
    bool shown;
  } cases[] = {
      {"only other kinds", others, {}, false},
      {"Litematica files, no mods", litematic, {}, true},
      {"Litematica installed", litematic, {sodium, litematica}, false},
      {"other mods only", litematic, {sodium, unnamed}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(needs_banner(c.files, c.mods), c.shown) << c.what;
}

TEST_F(SchematicFiles, TheFolderOfASharedSchematicByItsFormat) {
  // Formats are compared exactly, unlike file extensions: "LITEMATIC" has no folder. An empty
  // format counts as the Dori one, while an unknown format gives no destination instead of a
  // default.
  const std::pair<const char*, std::optional<fs::path>> cases[] = {
      {"litematic", litematica()}, {"verezevev", own()}, {"", own()},
      {"schem", worldedit()},      {"nbt", std::nullopt}, {"LITEMATIC", std::nullopt},
  };
  for (const auto& [format, folder] : cases) {
    const auto kind = destination(profile, format);
    // Has to stop the test on a mismatch, because the folder is dereferenced below whenever a kind
    // was found.
    ASSERT_EQ(kind.has_value(), folder.has_value()) << format;
    if (kind) {
      EXPECT_EQ(kind->folder, *folder) << format;
    }
  }
}

TEST(SchematicAddresses, ServiceAndMarket) {
  // The query is trimmed first, and q is left out altogether when nothing remains.
  EXPECT_EQ(community_address("http://s", ""), "http://s/v1/schematics?sort=hot&page=0");
  EXPECT_EQ(community_address("http://s", "   "), "http://s/v1/schematics?sort=hot&page=0");
  EXPECT_EQ(community_address("http://s", " oak tree "), "http://s/v1/schematics?sort=hot&page=0&q=oak+tree");
  // Unescaped, the & would end q and start a second parameter named b.
  EXPECT_EQ(community_address("http://s", "a&b=c"), "http://s/v1/schematics?sort=hot&page=0&q=a%26b%3Dc");

  // The slug must stay one path segment under /post/. A slash becomes %2F, after which the dots in
  // "a/../b" are harmless text, but a slug of just ".." would still mean the parent folder and has
  // its dots escaped. Whitespace and control characters, the non-ASCII U+00A0 and U+0085 included,
  // give no address. Other text is escaped byte by byte in UTF-8, so U+00E9 becomes %C3%A9. No
  // slug at all gives the bare /post/ address.
  const std::pair<std::optional<std::string>, std::optional<std::string>> posts[] = {
      {"castle-1", "https://m/post/castle-1"},
      {std::nullopt, "https://m/post/"},
      {"a/../b", "https://m/post/a%2F..%2Fb"},
      {"..", "https://m/post/%2E%2E"},
      {"two words", std::nullopt},
      {"tab\tbed", std::nullopt},
      {"line\nbreak", std::nullopt},
      {"nbsp\u00a0x", std::nullopt},
      {"c1\u0085x", std::nullopt},
      {"caf\u00e9", "https://m/post/caf%C3%A9"},
  };
  for (const auto& [slug, address] : posts) EXPECT_EQ(post_address("https://m", slug), address) << slug.value_or("-");

  // Here a slash is kept, because a thumbnail is a path below the picture host. A missing or blank
  // one, or one with a space or line break in it, gives no address, and it is not trimmed into a
  // usable one.
  const std::pair<std::optional<std::string>, std::optional<std::string>> pictures[] = {
      {"thumbs/a.png", "https://p/thumbs/a.png"},
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {" a.png", std::nullopt},
      {"a.png\r\nX: y", std::nullopt},
  };
  for (const auto& [thumbnail, address] : pictures) {
    EXPECT_EQ(picture_address("https://p", thumbnail), address) << thumbnail.value_or("-");
  }
  EXPECT_EQ(picture_address("", "a.png"), std::nullopt) << "no picture host";
}

// The tab's state over a headless Ui, for imports.
class SchematicImports : public SchematicFiles {
 protected:
  // Fills in the nodes of the tab that the import may touch, such as the list and the notice row,
  // and puts those two in a window.
  SchematicImports() {
    ui.set_base_sheet(dori_ui::css::default_stylesheet());
    tab->profile = profile;
    tab->list = ui.vbox({}, 0);
    tab->notice_row = ui.vbox({}, 0);
    tab->search = ui.text_field("", false, "text-field", "TextField");
    tab->segment = 2;  // nothing refreshed reads the files
    window_ = dori_ui::testing::add_window(ui, ui.vbox({tab->notice_row, tab->list}, 0));
  }
  // Delivers one drop and returns once its background work has landed, so callers can look at the
  // disk straight away.
  void drop(std::vector<fs::path> paths) {
    // Taken before the drop, so that the wait below covers the jobs this drop starts and not
    // earlier ones.
    const std::uint64_t before = widgets::completions::last_id();
    dori_ui::event::InputEvent e;
    e.type = dori_ui::event::EventType::FilesDropped;
    e.paths = std::move(paths);
    on_files_dropped(ui, tab, e);
    // Read before any task is pumped: whether the drop is taken is decided in the call itself, not
    // when the copying ends.
    consumed = e.consumed;
    ASSERT_TRUE(launcher_test::pump_until(ui, [&] { return widgets::completions::waiting_after(before) == 0; }));
  }

  Ui ui;
  TabPtr tab = std::make_shared<TabState>();
  bool consumed = false;

 private:
  std::size_t window_ = 0;
};

TEST_F(SchematicImports, DroppedFilesGoToTheirKindsFolders) {
  dori::testsupport::write_file(outside("Tower.verezevev"), "own");
  dori::testsupport::write_file(outside("a.schem"), "sponge");
  dori::testsupport::write_file(outside("readme.md"), "text");
  // Already there under the name of a dropped file, to show that an import overwrites instead of
  // numbering the new one.
  dori::testsupport::write_file(worldedit() / "a.schem", "old");
  // The file without a kind sits between two good ones, so skipping it must not end the import
  // early.
  drop({outside("Tower.verezevev"), outside("readme.md"), outside("a.schem")});
  EXPECT_TRUE(consumed);
  EXPECT_EQ(dori::testsupport::read_file(own() / "Tower.verezevev"), "own") << "its case kept, its folder made";
  EXPECT_EQ(dori::testsupport::read_file(worldedit() / "a.schem"), "sponge") << "the one there replaced";
  EXPECT_FALSE(fs::exists(litematica() / "readme.md"));
  EXPECT_FALSE(fs::exists(worldedit() / "readme.md"));
  // The full folder listing is compared, so a leftover under any name would show.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(worldedit())) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"a.schem"}) << "no temporary file stays";
}

TEST_F(SchematicImports, AnEmptyDropIsNotTaken) {
  // With no paths no job is left waiting, so the wait in drop() ends at once.
  drop({});
  EXPECT_FALSE(consumed);
}

}  // namespace
}  // namespace dori_launcher::screens::instance::schematics_tab
