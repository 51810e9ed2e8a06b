// The in-game look files in a temporary data folder: what a broken or
// hostile file reads as, the exact bytes each save writes, the migration
// and the start's upgrade, the getters' conversions, the pictures and the
// dori.screenLook target elsewhere.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../../held_look_writer.hpp"
#include "../../installed_app.hpp"
#include "dori/core/log_file.hpp"
#include "dori/launcher/common/fault.hpp"
#include "dori/launcher/screens/customize/file/documents.hpp"
#include "dori/launcher/screens/customize/file/look_files.hpp"
#include "dori/launcher/screens/customize/file/pictures.hpp"
#include "dori/launcher/screens/customize/look_files.hpp"
#include "dori/system/properties.hpp"
#include "dori/testsupport/console_capture.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/deep_json.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/thread_time.hpp"

namespace dori_launcher::screens::customize_file {
namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_or_empty;
using dori::testsupport::write_file;
using dori_core::Json;

// A data folder with the App over it, the documents of the thread empty and
// dori.screenLook unset (or set, by `look`).
struct LookFolder {
  dori::testsupport::TempDir dir;
  fs::path data = dir / "data";
  // Takes the data path, so it has to stay declared below it.
  launcher_test::InstalledApp app{data};
  dori_ui::ui::Ui ui;  // the menu looks' completions wait here
  dori::testsupport::ScopedEnv look{dori_system::properties::env_name("dori.screenLook"), std::nullopt};

  // The documents outlive a test on its thread. They are dropped on the way in and on the way out,
  // so neither an earlier test's values nor this one's leak into another folder.
  LookFolder() { forget_documents(); }
  ~LookFolder() { forget_documents(); }
  fs::path config(const std::string& name) const { return data / "config" / name; }
  // The names left in config/ (no temporary file stays behind).
  std::vector<std::string> config_names() const {
    // The iterator throws when config/ is missing, so call this after something has been written
    // there. Directory order is unspecified, hence the sort before the comparison with a fixed
    // list.
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(data / "config")) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

// Standard output and error around a call and the writes it queued.
struct Logged {
  std::string out;
  std::string err;
};
// Starts both captures, runs the call, waits for the queued writes, flushes the log and then ends
// the captures. Ending them earlier would lose the lines that a write logs when it fails.
template <class F>
Logged logged(F&& f) {
  dori::testsupport::capture_stdout();
  dori::testsupport::capture_stderr();
  f();
  // An EXPECT, because ASSERT returns without a value and can't be used in a function that returns
  // one.
  EXPECT_TRUE(testing::looks_written());
  Logged l;
  dori_core::flush_log();  // the console copies are written
  l.out = ::testing::internal::GetCapturedStdout();
  l.err = ::testing::internal::GetCapturedStderr();
  return l;
}

// Several of these files hold a classic theme on purpose: a reader that took any part of them
// would report classic and fail the checks below.
TEST(LookFiles, BrokenOrHostileFilesReadAsTheEmptyObjectWithoutAWord) {
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;
  } cases[] = {
      {"missing", [](const fs::path&) {}},
      {"a folder in its place", [](const fs::path& p) { fs::create_directories(p); }},
      {"invalid JSON", [](const fs::path& p) { write_file(p, R"({"theme":"classic",)"); }},
      {"a JSON list", [](const fs::path& p) { write_file(p, R"([{"theme":"classic"}])"); }},
      {"a text", [](const fs::path& p) { write_file(p, R"("classic")"); }},
      {"over the size cap",
       [](const fs::path& p) {
         // The padding alone is as long as the limit, so the text around it pushes the file over.
         // The JSON is valid, which leaves the size as the reason for refusal.
         write_file(p, R"({"theme":"classic","chosen":true,"pad":")" + std::string(kLookFileLimit, 'x') + "\"}");
       }},
      {"nested past the parser's depth",
       [](const fs::path& p) { write_file(p, "{\"a\":" + std::string(5000, '[') + std::string(5000, ']') + "}"); }},
      {"an object of more members than a look file has",
       [](const fs::path& p) {
         // Two members stand here already and the loop adds kLookFileMembers more, so the object
         // is two over the limit.
         std::string many = R"({"theme":"classic","chosen":true)";
         for (std::size_t i = 0; i < kLookFileMembers; ++i) many += ",\"m" + std::to_string(i) + "\":0";
         write_file(p, many + "}");
       }},
      {"a FIFO, which never holds the reader",
       [](const fs::path& p) {
         // mkfifo makes no parent folders. Opening a FIFO for reading normally blocks until a
         // writer comes, so a reader that simply opened it would hang the test.
         fs::create_directories(p.parent_path());
         ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
       }},
      {"a link out of the data folder",
       [](const fs::path& p) {
         fs::create_directories(p.parent_path());
         // Three parents up from data/config/menu-theme.json is the temporary folder itself, where
         // the link's ../../elsewhere.json also leads. The target is a valid classic look, so
         // following the link would show.
         write_file(p.parent_path().parent_path().parent_path() / "elsewhere.json", R"({"theme":"classic"})");
         fs::create_symlink("../../elsewhere.json", p);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so no file or loaded document carries over to the next one.
    LookFolder f;
    c.make(f.config("menu-theme.json"));
    Json read;
    const Logged l = logged([&] { read = customize::load_menu_theme(); });
    EXPECT_EQ(read, Json::object());
    EXPECT_FALSE(customize::menu_theme_is_classic());
    EXPECT_FALSE(customize::menu_theme_chosen());
    EXPECT_EQ(l.out + l.err, "");
  }
  // As many members as a look file may hold read as they are.
  LookFolder f;
  std::string full = R"({"theme":"classic")";
  // Counting from 1 makes theme the first of exactly kLookFileMembers members, the largest object
  // that is still read.
  for (std::size_t i = 1; i < kLookFileMembers; ++i) full += ",\"m" + std::to_string(i) + "\":0";
  write_file(f.config("menu-theme.json"), full + "}");
  EXPECT_TRUE(customize::menu_theme_is_classic());
}

// A long list of objects in a look file is read in time that keeps pace
// with the plain parse of the same text, and an object of more members than
// a look file has is still refused.
TEST(LookFiles, LargeFilesKeepPaceWithThePlainParse) {
  // One object stands in the opening text and the loop adds 19,999, which makes 20,000 in the
  // list. Each is empty and the outer object has one member, so the member limit isn't touched.
  std::string objects = R"({"a":[{})";
  for (int i = 1; i < 20'000; ++i) objects += ",{}";
  const struct {
    const char* name;
    std::string text;
    std::string error;  // "" when the file is read
  } cases[] = {
      {"a long list of objects", objects + "]}", ""},
      {"a huge object", "{" + dori::testsupport::many_members(20'000) + "}",
       "an object of more than " + std::to_string(kLookFileMembers) + " members"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dori::Result<Json> read = Json();
    // Both callbacks work on the same text, so the ratio doesn't depend on the speed of the
    // machine. The second also proves that the text is valid JSON, which leaves the member limit
    // as the cause of the refusal.
    const double ratio = dori::testsupport::time_ratio([&] { read = parse_look_file(c.text); },
                                                       [&] { EXPECT_TRUE(dori_core::parse_json(c.text)); });
    EXPECT_EQ(read ? "" : read.error().full(), c.error);
    // A wide margin over the plain parse: it allows for the extra checks and for noise, but not
    // for work that grows with the square of 20,000 elements.
    EXPECT_LT(ratio, 20.0);
  }
}

// The theme is compared without surrounding blanks and without regard to case, so " CLASSIC "
// counts and "classics" doesn't. The chosen flag needs a real JSON true: the text "true" and the
// number 1 both read as not chosen.
TEST(LookFiles, TheMenuLookReadersTakeOnlyTheirOwnValues) {
  const struct {
    const char* file;
    bool classic;
    bool chosen;
  } themes[] = {
      {R"({"theme":" CLASSIC ","chosen":true})", true, true}, {R"({"theme":"Classic\t"})", true, false},
      {R"({"theme":"glass","chosen":"true"})", false, false}, {R"({"theme":"classics","chosen":1})", false, false},
      {R"({"theme":1,"chosen":false})", false, false},        {R"({"chosen":true})", false, true},
  };
  for (const auto& c : themes) {
    SCOPED_TRACE(c.file);
    LookFolder f;
    write_file(f.config("menu-theme.json"), c.file);
    EXPECT_EQ(customize::menu_theme_is_classic(), c.classic);
    EXPECT_EQ(customize::menu_theme_chosen(), c.chosen);
  }
  const struct {
    const char* file;
    // True unless servers is the JSON value false. The text "no", a missing servers and a false
    // title all leave it true.
    bool dori;
    bool chosen;
  } screens[] = {
      {R"({"servers":false,"chosen":true})", false, true},
      {R"({"servers":"no","chosen":"true"})", true, false},
      {R"({"title":false})", true, false},
      {R"({"servers":true})", true, false},
  };
  for (const auto& c : screens) {
    SCOPED_TRACE(c.file);
    LookFolder f;
    write_file(f.config("dori-screens.json"), c.file);
    EXPECT_EQ(customize::screens_look_is_dori(), c.dori);
    EXPECT_EQ(customize::screens_look_chosen(), c.chosen);
  }
}

TEST(LookFiles, SavesWriteTheseExactBytesThroughATemporaryFile) {
  LookFolder f;
  // False stands for the glass look. Saving also sets chosen, since a saved look is one the player
  // picked.
  customize::save_menu_theme(f.ui, false);
  // The save queues its write, so the file may not exist until this wait is over.
  ASSERT_TRUE(testing::looks_written());
  EXPECT_EQ(read_or_empty(f.config("menu-theme.json")), R"({"theme":"glass","chosen":true})");
  EXPECT_TRUE(customize::menu_theme_chosen());

  // Turns all nine screens off together and sets chosen. This file is written indented, while
  // menu-theme.json is written on one line.
  customize::set_menu_look(f.ui, false);
  ASSERT_TRUE(testing::looks_written());
  EXPECT_EQ(read_or_empty(f.config("dori-screens.json")),
            "{\n  \"advancements\": false,\n  \"controls\": false,\n  \"statistics\": false,\n"
            "  \"resourcePacks\": false,\n  \"title\": false,\n  \"pause\": false,\n  \"servers\": false,\n"
            "  \"worlds\": false,\n  \"dialogs\": false,\n  \"chosen\": true\n}");
  EXPECT_FALSE(customize::screens_look_is_dori());
  EXPECT_EQ(f.config_names(), (std::vector<std::string>{"dori-screens.json", "menu-theme.json"}));

  // The mod's own members stay where they were, floats keep their fraction.
  write_file(f.config("menu-theme.json"), R"({"scale":1.0,"chosen":false,"mod":{"k":[1,2.5]}})");
  // The save starts from the file as it is now, not from what it wrote earlier. chosen changes
  // from false to true in its place, and theme, which was missing, goes to the end.
  customize::save_menu_theme(f.ui, true);
  ASSERT_TRUE(testing::looks_written());
  EXPECT_EQ(read_or_empty(f.config("menu-theme.json")),
            R"({"scale":1.0,"chosen":true,"mod":{"k":[1,2.5]},"theme":"classic"})");
  write_file(f.config("dori-screens.json"), R"({"servers":"x","hud":0.5})");
  // Adds chosen and nothing else: servers keeps its odd text "x" and no other screen is filled in.
  customize::mark_screens_look_chosen(f.ui);
  ASSERT_TRUE(testing::looks_written());
  EXPECT_EQ(read_or_empty(f.config("dori-screens.json")),
            "{\n  \"servers\": \"x\",\n  \"hud\": 0.5,\n  \"chosen\": true\n}");
  EXPECT_EQ(f.config_names(), (std::vector<std::string>{"dori-screens.json", "menu-theme.json"}));
}

// A folder where the temporary file goes fails the write, also for root.
TEST(LookFiles, AFailedSaveKeepsTheOldFileAndIsLogged) {
  LookFolder f;
  write_file(f.config("menu-theme.json"), R"({"theme":"classic","chosen":true})");
  write_file(f.config("dori-screens.json"), R"({"servers":false})");
  // write_file makes a folder of the temporary file's name with a file inside. The save can't open
  // that path for writing, and since the folder isn't empty, a plain remove wouldn't clear it
  // either.
  write_file(f.config("menu-theme.json.tmp") / "in-the-way", "");
  write_file(f.config("dori-screens.json.tmp") / "in-the-way", "");
  const Logged theme = logged([&] { customize::save_menu_theme(f.ui, false); });
  const Logged look = logged([&] { customize::set_menu_look(f.ui, true); });
  const Logged mark = logged([&] { customize::mark_screens_look_chosen(f.ui); });
  // The two saves that set a look report the failure as INFO on standard output; the mark below
  // fails without a line on either stream.
  EXPECT_NE(theme.out.find("[INFO] Couldn't save the menu look: "), std::string::npos) << theme.out;
  EXPECT_NE(look.out.find("[INFO] Couldn't save the menu style: "), std::string::npos) << look.out;
  EXPECT_EQ(mark.out + mark.err, "");
  EXPECT_EQ(read_or_empty(f.config("menu-theme.json")), R"({"theme":"classic","chosen":true})");
  EXPECT_EQ(read_or_empty(f.config("dori-screens.json")), R"({"servers":false})");
  // The file still has no chosen member, so the failed mark must not show up in what the reader
  // returns.
  EXPECT_FALSE(customize::screens_look_chosen());
}

// A file the reader took as the empty object is kept aside before the next
// save writes over it; one it read stays where it is.
TEST(LookFiles, AFileTheCapsRefusedIsSetAsideBeforeTheNextSave) {
  // glass counts as a member too, so the loop brings the object to one more than the limit.
  std::string many = R"({"glass":30)";
  for (std::size_t i = 0; i < kLookFileMembers; ++i) many += ",\"m" + std::to_string(i) + "\":0";
  const struct {
    const char* name;
    std::string file;
    // Whether the old file must be kept under another name. A list parses, so it is overwritten
    // without a copy although its content is lost.
    bool aside;
  } cases[] = {
      {"more members than a look file has", many + "}", true},
      {"over the size cap", R"({"glass":30,"pad":")" + std::string(kLookFileLimit, 'x') + "\"}", true},
      {"no JSON", R"({"glass":30,)", true},
      {"a JSON list, which the save turns into an object", "[1]", false},
      {"a look file", R"({"glass":30})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LookFolder f;
    write_file(f.config("glass.json"), c.file);
    // The set loads the document first. For the refused files that gives an empty object, so the
    // save writes blur alone and the old glass value of 30 survives only in the copy.
    set_glass_int(f.data, "blur", 40);
    const Logged l = logged([&] { save_glass(f.data); });
    std::vector<std::string> aside;
    for (const std::string& name : f.config_names()) {
      // The rest of the name varies, so the test matches its beginning.
      if (name.starts_with("glass.json.broken-")) aside.push_back(name);
    }
    if (!c.aside) {
      EXPECT_TRUE(aside.empty());
      EXPECT_EQ(l.out + l.err, "");
      continue;
    }
    // An ASSERT, because the next line takes the first element and an empty list would make that
    // undefined.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(read_or_empty(f.config(aside[0])), c.file) << "kept as it was";
    EXPECT_EQ(read_or_empty(f.config("glass.json")), R"({"blur":40})");
    EXPECT_NE(l.err.find("[WARN] Moved the unreadable glass.json aside to glass.json.broken-"), std::string::npos)
        << l.err;
  }
}

TEST(LookFiles, TheGlassDocumentStoresWholeNumbersAndTheAccentsBits) {
  LookFolder f;
  EXPECT_EQ(glass_int(f.data, "glass", 55), 55) << "no file: the default";
  // The cast keeps the 32 bits and changes the sign: 0xFFFFFFFF is stored as -1, and 0xFFE0262E
  // below as -2087378. Casting back to unsigned gives the same bits again.
  set_glass_int(f.data, "accent", static_cast<std::int32_t>(0xFFFFFFFFu));
  set_glass_int(f.data, "glass", 40);
  set_glass_int(f.data, "corners", static_cast<std::int32_t>(0xFFE0262Eu));
  EXPECT_FALSE(fs::exists(f.config("glass.json"))) << "a set alone writes nothing";
  save_glass(f.data);
  ASSERT_TRUE(testing::looks_written());
  EXPECT_EQ(read_or_empty(f.config("glass.json")), R"({"accent":-1,"glass":40,"corners":-2087378})");
  // Drops the document in memory, so the values below must come from the file just written.
  forget_documents();
  EXPECT_EQ(static_cast<std::uint32_t>(glass_int(f.data, "accent", 0)), 0xFFFFFFFFu);
  EXPECT_EQ(static_cast<std::uint32_t>(glass_int(f.data, "corners", 0)), 0xFFE0262Eu);
  // The file exists now but has no blur, so the caller's default still applies.
  EXPECT_EQ(glass_int(f.data, "blur", 70), 70);
}

TEST(LookFiles, TheMigrationBringsAnyObjectToTheCurrentFormatInOrder) {
  // With nothing to keep, the three members are added in the order version, title, pause. A list,
  // in the next check, is treated like an empty object.
  EXPECT_EQ(pretty_text(migrate(Json::object())), "{\n  \"version\": 1,\n  \"title\": {},\n  \"pause\": {}\n}");
  EXPECT_EQ(compact_text(migrate(Json::array())), R"({"version":1,"title":{},"pause":{}})");

  // Retired and current members are mixed here. menu goes entirely, title keeps font and blur out
  // of fourteen members, and pause keeps dim.
  Json old = dori_core::parse_json(
                 R"({"menu":{"x":1},"title":{"align":1,"moved":1,"scale":1,"font":"Sora","buttons":1,"hoverColor":1,)"
                 R"("shadow":1,"glow":1,"brand":1,"jump":1,"footer":1,"store":1,"scrim":1,"blur":5},)"
                 R"("keep":[1.0],"pause":{"align":1,"dim":80,"panel":1,"cards":1},"version":0,"loading":"x"})")
                 .value();
  // version goes from 0 to 1 without moving, keep retains its 1.0, and loading stays the text "x":
  // the migration makes sections of title and pause but leaves this one alone.
  EXPECT_EQ(compact_text(migrate(std::move(old))),
            R"({"title":{"font":"Sora","blur":5},"keep":[1.0],"pause":{"dim":80},"version":1,"loading":"x"})");
  // The list and the null become empty sections where they stand, and the missing version is added
  // after them.
  Json odd = dori_core::parse_json(R"({"title":[1],"pause":null})").value();
  EXPECT_EQ(compact_text(migrate(std::move(odd))), R"({"title":{},"pause":{},"version":1})")
      << "sections of another type are replaced in place";
}

// A "title" section of one member more than a look file may hold.
std::string many_members() {
  // font plus kLookFileMembers more puts the nested section one over the limit while the outer
  // object has just three members. The limit therefore has to hold below the top level as well.
  std::string text = R"({"version":1,"title":{"font":"Sora")";
  for (std::size_t i = 0; i < kLookFileMembers; ++i) text += ",\"m" + std::to_string(i) + "\":0";
  return text + R"(},"pause":{}})";
}

// An update is judged by content. A version of 1.0 is rewritten as 1, although the numbers are
// equal, while a file that differs in member order alone stays byte for byte the same.
TEST(LookFiles, TheUpgradeAtStartRewritesOnlyWhatTheMigrationChanges) {
  const std::string current = "{\n  \"version\": 1,\n  \"title\": {},\n  \"pause\": {}\n}";
  const struct {
    const char* name;
    std::optional<std::string> file;
    std::optional<std::string> after;  // none: the file as it was
    // The whole of standard output, compared exactly.
    const char* out;
    // Just the beginning of the error output, since the parser's own message follows it.
    const char* err;
  } cases[] = {
      {"no file", std::nullopt, std::nullopt, "", ""},
      {"an empty list", "[]", current, "[INFO] Customize settings brought up to the current format\n", ""},
      {"a version 1.0", R"({"version":1.0,"title":{},"pause":{}})", current,
       "[INFO] Customize settings brought up to the current format\n", ""},
      {"another order only", R"({"pause":{},"version":1,"title":{}})", std::nullopt, "", ""},
      {"old members", R"({"version":1,"title":{"glow":2},"pause":{}})", current,
       "[INFO] Customize settings brought up to the current format\n", ""},
      {"broken JSON", R"({"version":1,)", std::nullopt, "", "[WARN] Couldn't migrate the Customize settings: "},
      {"a section of too many members", many_members(), std::nullopt, "",
       "[WARN] Couldn't migrate the Customize settings: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LookFolder f;
    // Without a file not even config/ is made here, so the check below can tell that the upgrade
    // created nothing.
    if (c.file) write_file(f.config("screens.json"), *c.file);
    const Logged l = logged([&] { upgrade_at_start(f.data); });
    if (c.file) {
      EXPECT_EQ(read_or_empty(f.config("screens.json")), c.after.value_or(*c.file));
      EXPECT_EQ(f.config_names(), std::vector<std::string>{"screens.json"});
    } else {
      EXPECT_FALSE(fs::exists(f.data / "config")) << "a fresh installation gets no file";
    }
    EXPECT_EQ(l.out, c.out);
    EXPECT_EQ(l.err.substr(0, std::string_view(c.err).size()), c.err);
    // An empty beginning matches any text, so silence needs a check of its own.
    if (!*c.err) {
      EXPECT_EQ(l.err, "");
    }
  }
}

TEST(LookFiles, AScreenLookTargetElsewhereHoldsTheDocumentAndThePictures) {
  LookFolder f;
  // This version 1.0 would be rewritten if the upgrade looked here, so its survival shows that a
  // target elsewhere turns the upgrade off.
  write_file(f.config("screens.json"), R"({"version":1.0})");
  const fs::path target = f.dir / "elsewhere" / "my-look.json";
  write_file(target, R"({"title":{"font":"Mono"}})");
  write_file(f.dir / "elsewhere" / "title.jpg", "not decoded here");
  // Declared after the folder, whose own field unset the variable. It is destroyed first, so the
  // two settings are undone in reverse order.
  dori::testsupport::ScopedEnv look(dori_system::properties::env_name("dori.screenLook"), target.string());

  const Logged l = logged([&] { upgrade_at_start(f.data); });
  EXPECT_EQ(l.out + l.err, "");
  EXPECT_EQ(read_or_empty(f.config("screens.json")), R"({"version":1.0})") << "the upgrade leaves both alone";
  EXPECT_EQ(read_or_empty(target), R"({"title":{"font":"Mono"}})");

  EXPECT_EQ(screens_path(f.data), target);
  EXPECT_EQ(get_text(section(f.data, "title"), "font", "Archivo"), "Mono");
  // The document in memory was migrated when section loaded it, so this save adds the version and
  // pause that the upgrade left out. They follow title, which was in the file.
  save_screens(f.data);
  ASSERT_TRUE(testing::looks_written());
  EXPECT_EQ(read_or_empty(target),
            "{\n  \"title\": {\n    \"font\": \"Mono\"\n  },\n  \"version\": 1,\n  \"pause\": {}\n}");
  // The pictures are looked for beside the target instead of in backgrounds. The file there is no
  // real image, so the search can't depend on decoding it.
  EXPECT_EQ(pictures_folder(f.data), f.dir / "elsewhere");
  EXPECT_EQ(find_picture(f.data, "title"), f.dir / "elsewhere" / "title.jpg");

  // The temporary file lies beside the target: one in its way fails the save.
  fs::create_directories(f.dir / "elsewhere" / "screens.json.tmp" / "x");
  // The temporary file is called screens.json.tmp even though the target is my-look.json, so a
  // folder of that name is what blocks the save.
  const Logged failed = logged([&] { save_screens(f.data); });
  EXPECT_NE(failed.err.find("[WARN] Couldn't save the Customize settings: "), std::string::npos) << failed.err;
}

TEST(LookFiles, AnEmptyScreenLookNamesNoFolder) {
  LookFolder f;
  // An empty value counts as unset: the path, the pictures folder and the upgrade at start all
  // work as they do without the variable.
  dori::testsupport::ScopedEnv look(dori_system::properties::env_name("dori.screenLook"), "");
  EXPECT_EQ(screens_path(f.data), f.config("screens.json"));
  EXPECT_EQ(pictures_folder(f.data), f.data / "backgrounds");
  write_file(f.config("screens.json"), "[]");
  const Logged l = logged([&] { upgrade_at_start(f.data); });
  EXPECT_EQ(l.out, "[INFO] Customize settings brought up to the current format\n");
}

// Text comes back as written, blanks included, while numbers are read from trimmed text and cut
// toward zero: " 42.9 " gives 42 and "-3.7" gives -3. Null, a list and a missing key give the
// default for both.
TEST(LookFiles, TheGettersConvertWhatTheyFindOrGiveTheDefault) {
  const Json s = dori_core::parse_json(
                     R"({"yes":true,"n":12,"f":1.05,"nul":null,"list":[1],"t":" 42.9 ","neg":"-3.7","abc":"abc",)"
                     R"("big":4294967295,"huge":1e30,"minus":-2,"nan":"nan"})")
                     .value();
  const struct {
    const char* key;
    const char* text;
    // What get_int returns with a default of 7, so a 7 means that the value was not usable as a
    // number. 4294967295 keeps its low 32 bits and becomes -1, 1e30 also ends as -1, and "nan"
    // gives 0.
    std::int32_t whole;
  } cases[] = {
      {"yes", "true", 7},  {"n", "12", 12},     {"f", "1.05", 1},   {"nul", "d", 7},           {"list", "d", 7},
      {"t", " 42.9 ", 42}, {"neg", "-3.7", -3}, {"abc", "abc", 7},  {"big", "4294967295", -1}, {"huge", "1e+30", -1},
      {"minus", "-2", -2}, {"nan", "nan", 0},   {"absent", "d", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(get_text(s, c.key, "d"), c.text);
    EXPECT_EQ(get_int(s, c.key, 7), c.whole);
  }
  // get_number takes no default from the caller here: a missing key, text that is no number and a
  // boolean all give 1.0.
  EXPECT_EQ(get_number(s, "absent"), 1.0);
  EXPECT_EQ(get_number(dori_core::parse_json(R"({"v":"0.75"})").value(), "v"), 0.75);
  EXPECT_EQ(get_number(s, "abc"), 1.0);
  EXPECT_EQ(get_number(s, "yes"), 1.0);
  EXPECT_EQ(get_number(s, "f"), 1.05);

  // Text shows the logo if it spells true in any case, but blanks are not trimmed, so " true"
  // hides it. Numbers hide it, even 1. Null, a list and a missing member leave it shown.
  const struct {
    const char* logo;
    bool shown;
  } logos[] = {{R"("TRUE")", true}, {R"("yes")", false}, {R"(" true")", false}, {"1", false}, {"0", false},
               {"null", true},      {"false", false},    {"true", true},        {"[]", true}};
  for (const auto& c : logos) {
    SCOPED_TRACE(c.logo);
    // Each entry is raw JSON put into the object, which is why the text cases carry their own
    // quotes.
    EXPECT_EQ(logo_shown(dori_core::parse_json(std::string(R"({"logo":)") + c.logo + "}").value()), c.shown);
  }
  EXPECT_TRUE(logo_shown(Json::object()));
}

TEST(LookFiles, ASectionReadIsCreatedAndWrittenWithTheNextSave) {
  LookFolder f;
  write_file(f.config("screens.json"), R"({"version":1,"title":{},"pause":{}})");
  // Asking for a section that is missing adds it to the document, so even a plain read changes
  // what the next save writes. The reference must be gone by the end of this statement, or the
  // save couldn't take the document.
  EXPECT_EQ(section(f.data, "loading"), Json::object());
  save_screens(f.data);
  ASSERT_TRUE(testing::looks_written());
  EXPECT_EQ(read_or_empty(f.config("screens.json")),
            "{\n  \"version\": 1,\n  \"title\": {},\n  \"pause\": {},\n  \"loading\": {}\n}");
  // A second access while one is held is a fault, never a silent copy.
  const DocumentRef<ScreensDocument> held = screens_document(f.data);
  // held lives until the test ends, so this call meets a document that is in use and must throw.
  EXPECT_THROW((void)section(f.data, "title"), Fault);
}

TEST(LookFiles, ThePictureIsTheFirstRegularFileInExtensionOrder) {
  LookFolder f;
  const fs::path folder = f.data / "backgrounds";
  EXPECT_EQ(find_picture(f.data, "title"), std::nullopt) << "no folder";
  write_file(folder / "title.jpg", "j");
  // The jpg is written before the png and still loses, so the order of extensions decides and not
  // the order of creation.
  write_file(folder / "title.png", "p");
  // gif comes before bmp in the search, so without the check for a regular file this folder would
  // be returned.
  fs::create_directories(folder / "lists.gif");
  write_file(folder / "lists.bmp", "b");
  write_file(folder / "real.png", "r");
  // The link target is relative to the folder that holds the link, so it leads to real.png beside
  // it.
  fs::create_symlink("real.png", folder / "loading.jpeg");
  EXPECT_EQ(find_picture(f.data, "title"), folder / "title.png");
  EXPECT_EQ(find_picture(f.data, "lists"), folder / "lists.bmp") << "a folder named lists.gif is skipped";
  EXPECT_EQ(find_picture(f.data, "loading"), folder / "loading.jpeg") << "links are followed";
  // As a path this would lead back to the existing title.png. A name that steps through folders
  // finds nothing, even if it ends up in the right one.
  EXPECT_EQ(find_picture(f.data, "../backgrounds/title"), std::nullopt);
}

}  // namespace
}  // namespace dori_launcher::screens::customize_file
