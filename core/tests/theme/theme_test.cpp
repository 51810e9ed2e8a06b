/*
 * Covers launcher themes from the built-in presets through two files in the config folder to the
 * CSS text made from a theme. custom-themes.json holds the user's list, which loads completely or
 * comes back empty, and theme.json holds the name of the chosen theme. Choosing a theme whose name
 * is in the custom list also stores its changes there, so the two files are tested together. The
 * remaining tests find the home background picture and pin how colours turn into CSS variables.
 * Tests that touch the disk work in a temporary folder of their own.
 */
#include "dori/core/theme/theme.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <thread>

#include "dori/core/env.hpp"
#include "dori/core/files/detail.hpp"
#include "dori/testsupport/deep_json.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace {

namespace fs = std::filesystem;
using dori::testsupport::read_file;
using dori::testsupport::TempDir;
using dori::testsupport::write_file;
using dori_core::Json;
using namespace dori_core::theme;

// The background serves as a marker that tells themes of the same name apart; the other fields
// keep their defaults.
LauncherTheme named(const std::string& name, std::int32_t background = 0) {
  LauncherTheme t;
  t.name = name;
  t.background = background;
  return t;
}

std::vector<std::string> names_of(const std::vector<LauncherTheme>& themes) {
  std::vector<std::string> out;
  for (const auto& t : themes) out.push_back(t.name);
  return out;
}

// The folder has to exist, as the iterator throws otherwise. The order of the result is
// unspecified, so callers look at the count or at a single entry.
std::vector<std::string> entries_starting_with(const fs::path& folder, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) == 0) out.push_back(name);
  }
  return out;
}

TEST(BuiltinThemes, SixPresetsInOrderAsStoredNumbers) {
  auto presets = builtin_themes();
  EXPECT_EQ(names_of(presets),
            (std::vector<std::string>{"Dori Dark", "Midnight", "Nord", "Monochrome", "Emerald", "Sunset"}));
  // Colours are stored as ARGB in a signed 32-bit number: 0xFF0C0A0A, an opaque (12, 10, 10),
  // reads as -15988214.
  EXPECT_EQ(presets[0].background, -15988214);
  EXPECT_EQ(presets[0].text, -725010);
  EXPECT_EQ(presets[3].blur_intensity, 0.3f);
  EXPECT_EQ(presets[3].animation_speed, 0.8f);
  for (const auto& t : presets) {
    EXPECT_EQ(t.corner_radius, 10) << t.name;
    EXPECT_EQ(t.panel_opacity, 0.92f) << t.name;
    EXPECT_TRUE(t.extra.empty()) << t.name;
  }
  // The caller owns the list it gets, so changing it must not reach the next call.
  presets[0].name = "changed";
  EXPECT_EQ(builtin_themes()[0].name, "Dori Dark");
}

class ThemeFiles : public ::testing::Test {
 protected:
  void SetUp() override { env_.data_dir = tmp_ / "data"; }

  fs::path config(const std::string& name) const { return env_.data_dir / "config" / name; }
  void write_custom(const std::string& text) const { write_file(config("custom-themes.json"), text); }

  TempDir tmp_;
  dori_core::Env env_;
};

TEST_F(ThemeFiles, ThemeWithOnlyANameReadsAsZeros) {
  write_custom(R"({"themes": [{"name": "Bare"}]})");
  auto themes = load_custom_themes(env_);
  ASSERT_EQ(themes.size(), 1u);
  LauncherTheme expected;
  expected.name = "Bare";
  EXPECT_EQ(themes[0], expected);
}

TEST_F(ThemeFiles, ReadsEveryFieldAndKeepsOtherKeysInOrder) {
  // The integer colours include both ends of the signed 32-bit range, and a float field also takes
  // a whole number such as 1. Keys without a field go to extra in the order of the file: zeta
  // stays before glow, which sorting would turn round. The key beside the list does not end up in
  // the theme.
  write_custom(R"({"other": 1, "themes": [{"zeta": [1], "name": "Full", "background": -1, "surface": 2147483647,
    "accentStart": -2147483648, "accentEnd": 0, "text": 255, "cornerRadius": 12, "blurIntensity": 1,
    "animationSpeed": 0.5e0, "panelOpacity": 0.92, "glow": true}]})");
  auto themes = load_custom_themes(env_);
  ASSERT_EQ(themes.size(), 1u);
  const auto& t = themes[0];
  EXPECT_EQ(t.background, -1);
  EXPECT_EQ(t.surface, 2147483647);
  EXPECT_EQ(t.accent_start, -2147483648);
  EXPECT_EQ(t.text, 255);
  EXPECT_EQ(t.corner_radius, 12);
  EXPECT_EQ(t.blur_intensity, 1.0f);
  EXPECT_EQ(t.animation_speed, 0.5f);
  EXPECT_EQ(t.panel_opacity, 0.92f);
  EXPECT_EQ(t.extra.dump(), R"({"zeta":[1],"glow":true})");
}

TEST_F(ThemeFiles, FloatsNarrowToTheNearest32BitValue) {
  // 1e300 fits a double but no float, so it becomes infinity instead of making the theme
  // unreadable. 3.4028235e38 is the largest float and stays finite. A theme without a name loads
  // too.
  write_custom(R"({"themes": [{"blurIntensity": 1e300, "animationSpeed": -1e39, "panelOpacity": 3.4028235e38}]})");
  auto themes = load_custom_themes(env_);
  ASSERT_EQ(themes.size(), 1u);
  EXPECT_EQ(themes[0].blur_intensity, std::numeric_limits<float>::infinity());
  EXPECT_EQ(themes[0].animation_speed, -std::numeric_limits<float>::infinity());
  EXPECT_EQ(themes[0].panel_opacity, std::numeric_limits<float>::max());
}

TEST_F(ThemeFiles, AnyUnreadableThemeEmptiesTheWholeList) {
  const char* good = R"({"name": "Good"})";
  // 4294967295 is 0xFFFFFFFF as an unsigned number and does not fit the signed field; the same
  // colour has to be written as -1. 1.0 and 1e3 are whole but have a floating form, which the
  // integer fields refuse. A repeated key makes a theme unreadable even if no field has that name.
  const std::string bad_themes[] = {
      R"({"name": "Bad", "background": 4294967295})",
      R"({"name": "Bad", "cornerRadius": -2147483649})",
      R"({"name": "Bad", "background": 1.0})",
      R"({"name": "Bad", "text": 1e3})",
      R"({"name": "Bad", "surface": "0"})",
      R"({"name": null})",
      R"({"name": 5})",
      R"({"name": "Bad", "blurIntensity": "0.5"})",
      R"({"name": "Bad", "panelOpacity": null})",
      R"({"name": "Bad", "name": "Again"})",
      R"({"name": "Bad", "glow": 1, "glow": 2})",
      R"("Bad")",
  };
  for (const auto& bad : bad_themes) {
    // The readable theme in front shows the rule: a loader that merely skipped the bad one would
    // return a list of one.
    write_custom(std::string(R"({"themes": [)") + good + ", " + bad + "]}");
    EXPECT_TRUE(load_custom_themes(env_).empty()) << bad;
  }
}

TEST_F(ThemeFiles, UnusableFilesLoadEmpty) {
  // These fail as a whole: broken JSON, a top level that is no object, a list that is missing,
  // repeated or of another type, a byte order mark in front, and a second value after the first.
  const std::string files[] = {
      "",
      "{",
      "[]",
      R"({})",
      R"({"themes": {}})",
      R"({"themes": null})",
      R"({"themes": [], "themes": []})",
      "\xEF\xBB\xBF{\"themes\": []}",
      R"({"themes": [{"name": "A"}]} {})",
  };
  for (const auto& text : files) {
    write_custom(text);
    EXPECT_TRUE(load_custom_themes(env_).empty()) << text;
  }
  fs::remove(config("custom-themes.json"));
  EXPECT_TRUE(load_custom_themes(env_).empty());
  // Loading makes the standard folders.
  EXPECT_TRUE(fs::is_directory(env_.data_dir / "capes"));
}

TEST_F(ThemeFiles, DeeplyNestedFileLoadsEmpty) {
  // The deep value sits under an unknown key, so being unused does not exempt it from the depth
  // limit.
  write_custom(R"({"themes": [{"name": "A", "x": )" +
               dori::testsupport::nested_arrays(dori::testsupport::kDeepLevels) + "}]}");
  dori::testsupport::run_on_worker([&] { EXPECT_TRUE(load_custom_themes(env_).empty()); });
}

TEST_F(ThemeFiles, KeysBesideThemesAreIgnoredEvenWhenRepeated) {
  // Repeats are tolerated beside the list and inside the value of an unknown key. Repeating the
  // list itself or a key directly in a theme empties the result, as the tests above show.
  write_custom(R"({"note": 1, "note": 2, "themes": [{"name": "A", "x": {"k": 1, "k": 2}}]})");
  EXPECT_EQ(names_of(load_custom_themes(env_)), std::vector<std::string>{"A"});
}

TEST_F(ThemeFiles, SaveWritesTheFileFormWithOtherKeysAfterPanelOpacity) {
  LauncherTheme t = builtin_themes()[0];
  t.name = "Mine";
  t.extra["glow"] = true;
  ASSERT_TRUE(save_custom_themes(env_, {t}));
  // The form is exact: two spaces of indent, no newline at the end, floats in their short form
  // (0.6) and a whole float still with its fraction (1.0).
  EXPECT_EQ(read_file(config("custom-themes.json")),
            "{\n"
            "  \"themes\": [\n"
            "    {\n"
            "      \"name\": \"Mine\",\n"
            "      \"background\": -15988214,\n"
            "      \"surface\": -15462383,\n"
            "      \"accentStart\": -2677203,\n"
            "      \"accentEnd\": -4055258,\n"
            "      \"text\": -725010,\n"
            "      \"cornerRadius\": 10,\n"
            "      \"blurIntensity\": 0.6,\n"
            "      \"animationSpeed\": 1.0,\n"
            "      \"panelOpacity\": 0.92,\n"
            "      \"glow\": true\n"
            "    }\n"
            "  ]\n"
            "}");
  // Equality covers the floats as well, so the short forms must read back to the same 32-bit
  // values.
  EXPECT_EQ(load_custom_themes(env_), std::vector<LauncherTheme>{t});
  EXPECT_TRUE(entries_starting_with(env_.data_dir / "config", "custom-themes.tmp").empty());
}

TEST_F(ThemeFiles, NameWithAmpersandIsEscapedAndReadsBack) {
  ASSERT_TRUE(save_custom_themes(env_, {named("Salt & Pepper")}));
  // The ampersand is written as an escape, so the file differs from the plain name while the name
  // read back does not.
  EXPECT_NE(read_file(config("custom-themes.json")).find(R"("Salt \u0026 Pepper")"), std::string::npos);
  EXPECT_EQ(names_of(load_custom_themes(env_)), std::vector<std::string>{"Salt & Pepper"});
}

TEST_F(ThemeFiles, UpdateReplacesOnlyTheFirstOfTwoSameNames) {
  // Saving accepts two themes of one name. The backgrounds 1, 2 and 3 show afterwards which of
  // them was touched.
  ASSERT_TRUE(save_custom_themes(env_, {named("Twin", 1), named("Other", 2), named("Twin", 3)}));
  LauncherTheme changed = named("Twin", 9);
  changed.extra["note"] = "new";
  ASSERT_TRUE(update_custom_theme(env_, changed));
  auto themes = load_custom_themes(env_);
  ASSERT_EQ(themes.size(), 3u);
  // The whole theme is replaced, including its extra keys, and it keeps its place in the list.
  EXPECT_EQ(themes[0], changed);
  EXPECT_EQ(themes[1].background, 2);
  EXPECT_EQ(themes[2].background, 3);
}

TEST_F(ThemeFiles, DeleteRemovesEveryThemeOfTheName) {
  ASSERT_TRUE(save_custom_themes(env_, {named("Twin", 1), named("Other", 2), named("Twin", 3)}));
  // Unlike an update, which stops at the first match, this takes out both themes of the name.
  ASSERT_TRUE(delete_custom_theme(env_, "Twin"));
  EXPECT_EQ(names_of(load_custom_themes(env_)), std::vector<std::string>{"Other"});
}

TEST_F(ThemeFiles, UpdateOrDeleteWithoutAMatchWritesNothing) {
  // Finding no match counts as success, and no file is made for it.
  ASSERT_TRUE(update_custom_theme(env_, named("Ghost")));
  ASSERT_TRUE(delete_custom_theme(env_, "Ghost"));
  EXPECT_FALSE(fs::exists(config("custom-themes.json")));

  const std::string text = R"({"themes": [{"name": "Kept"}]})";
  write_custom(text);
  ASSERT_TRUE(update_custom_theme(env_, named("Ghost")));
  ASSERT_TRUE(delete_custom_theme(env_, "Ghost"));
  // The text is on one line, while a save writes it indented, so identical bytes mean that nothing
  // was written.
  EXPECT_EQ(read_file(config("custom-themes.json")), text);
}

TEST_F(ThemeFiles, ChoosingAPresetWritesOnlyThemeJson) {
  auto nord = builtin_themes()[2];
  ASSERT_TRUE(save_theme_choice(env_, nord));
  EXPECT_EQ(read_file(config("theme.json")),
            "{\n"
            "  \"themeName\": \"Nord\",\n"
            "  \"moduleColorOverrides\": {}\n"
            "}");
  // The name is not in the custom list, so choosing the preset does not create that file.
  EXPECT_FALSE(fs::exists(config("custom-themes.json")));
}

TEST_F(ThemeFiles, TheChoiceReadsBack) {
  EXPECT_FALSE(load_theme_choice(env_)) << "no file";
  ASSERT_TRUE(save_theme_choice(env_, builtin_themes()[2]));
  ASSERT_TRUE(load_theme_choice(env_));
  EXPECT_EQ(load_theme_choice(env_)->theme_name, "Nord");
  // Text that is no JSON, a name of the wrong type and a top-level array give the same empty
  // result as a missing file.
  for (const char* text : {"not json", R"({"themeName": 5})", "[]"}) {
    dori::testsupport::write_file(config("theme.json"), text);
    EXPECT_FALSE(load_theme_choice(env_)) << text;
  }
  // An empty object is readable: there is a choice, but it has no name.
  dori::testsupport::write_file(config("theme.json"), "{}");
  ASSERT_TRUE(load_theme_choice(env_));
  EXPECT_FALSE(load_theme_choice(env_)->theme_name);
}

TEST_F(ThemeFiles, ChoosingAnUnknownCustomThemeLeavesTheListAlone) {
  const std::string text = R"({"themes": [{"name": "Forest"}]})";
  write_custom(text);
  // The choice is stored although no custom theme has this name; the theme itself is not added to
  // the list.
  ASSERT_TRUE(save_theme_choice(env_, named("Ocean", 5)));
  EXPECT_EQ(read_file(config("custom-themes.json")), text);
  EXPECT_NE(read_file(config("theme.json")).find(R"("themeName": "Ocean")"), std::string::npos);
}

TEST_F(ThemeFiles, ChoosingAKnownCustomThemeStoresItsChanges) {
  ASSERT_TRUE(save_custom_themes(env_, {named("Ocean", 1)}));
  // The name is in the list, so the background given here replaces the stored 1 before the choice
  // counts as saved.
  ASSERT_TRUE(save_theme_choice(env_, named("Ocean", 7)));
  EXPECT_EQ(load_custom_themes(env_)[0].background, 7);
}

TEST_F(ThemeFiles, FailingCustomUpdateKeepsThemeJsonUnwritten) {
  ASSERT_TRUE(save_custom_themes(env_, {named("Ocean", 1)}));
  // Stands in for rename and fails as a disk error would, with -1 and errno set. It captures
  // nothing, so it can be passed as a plain function pointer.
  auto failing = [](const char*, const char*) -> int {
    errno = EIO;
    return -1;
  };
  auto previous = dori_core::files::detail::set_rename_for_tests(failing);
  auto st = save_theme_choice(env_, named("Ocean", 7));
  // Put back before the first ASSERT, since a failing ASSERT leaves the test at once and later
  // tests would keep the failing rename.
  dori_core::files::detail::set_rename_for_tests(previous);
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().code, std::errc::io_error);
  EXPECT_FALSE(fs::exists(config("theme.json")));
  // The temporary file of the failed rename is removed.
  EXPECT_TRUE(entries_starting_with(env_.data_dir / "config", "custom-themes.tmp").empty());
}

TEST_F(ThemeFiles, SavingFailsWhenTheConfigFolderIsAFile) {
  // With a regular file in the place of the folder nothing can be created below it. Both saves
  // must report that, while loading still answers with an empty list.
  write_file(env_.data_dir / "config", "not a folder");
  EXPECT_FALSE(save_custom_themes(env_, {named("A")}));
  EXPECT_FALSE(save_theme_choice(env_, named("Nord")));
  EXPECT_TRUE(load_custom_themes(env_).empty());
}

TEST_F(ThemeFiles, UnreadableFilesAreSetAsideBeforeASave) {
  // The background does not fit its field, so this list loads as empty. Saving over it would lose
  // a theme the user may still want to recover.
  write_custom(R"({"themes": [{"name": "Lost", "background": 4294967295}]})");
  write_file(config("theme.json"), R"({"themeName": 3})");
  ASSERT_TRUE(save_custom_themes(env_, {named("New")}));
  ASSERT_TRUE(save_theme_choice(env_, named("Nord")));

  auto custom_aside = entries_starting_with(env_.data_dir / "config", "custom-themes.json.broken-");
  ASSERT_EQ(custom_aside.size(), 1u);
  // The file set aside keeps its old content, so the theme that could not be loaded is still
  // there.
  EXPECT_NE(read_file(config(custom_aside[0])).find("Lost"), std::string::npos);
  ASSERT_EQ(entries_starting_with(env_.data_dir / "config", "theme.json.broken-").size(), 1u);

  // A readable file is simply replaced.
  ASSERT_TRUE(save_custom_themes(env_, {named("Newer")}));
  ASSERT_TRUE(save_theme_choice(env_, named("Midnight")));
  // Still one file each: the second pair of saves found readable files and set nothing aside.
  EXPECT_EQ(entries_starting_with(env_.data_dir / "config", "custom-themes.json.broken-").size(), 1u);
  EXPECT_EQ(entries_starting_with(env_.data_dir / "config", "theme.json.broken-").size(), 1u);
}

TEST_F(ThemeFiles, ConcurrentUpdatesOfDifferentThemesAreBothKept) {
  ASSERT_TRUE(save_custom_themes(env_, {named("A"), named("B")}));
  // Both threads read and rewrite the same file, each changing its own theme. If two updates could
  // overlap between reading and writing, one would put back an old value of the other, and a final
  // background could be less than 40.
  auto bump = [this](const std::string& name) {
    for (int i = 1; i <= 40; ++i) ASSERT_TRUE(update_custom_theme(env_, named(name, i)));
  };
  std::thread a(bump, "A");
  std::thread b(bump, "B");
  // Both threads must be done before the file is read, as the last round of each carries the 40
  // compared below.
  a.join();
  b.join();
  auto themes = load_custom_themes(env_);
  ASSERT_EQ(themes.size(), 2u);
  EXPECT_EQ(themes[0].background, 40);
  EXPECT_EQ(themes[1].background, 40);
}

class HomeBackground : public ::testing::Test {
 protected:
  // The pictures lie in a subfolder, while home_background_path is given the folder above it.
  fs::path picture(const std::string& ext) const { return tmp_ / "backgrounds" / ("home." + ext); }
  TempDir tmp_;
};

TEST_F(HomeBackground, FirstRegularFileInExtensionOrder) {
  EXPECT_EQ(home_background_path(tmp_.path()), std::nullopt);
  // With both present jpg wins over webp, and the png written later wins over jpg. The order is
  // therefore neither alphabetical nor by time of writing.
  write_file(picture("jpg"), "j");
  write_file(picture("webp"), "w");
  EXPECT_EQ(home_background_path(tmp_.path()), picture("jpg"));
  write_file(picture("png"), "p");
  EXPECT_EQ(home_background_path(tmp_.path()), picture("png"));
}

TEST_F(HomeBackground, FoldersAndDanglingLinksAreSkippedLinksToFilesFollowed) {
  // A folder takes the name that comes first in the order and a link to nothing takes the next, so
  // the search has to go on past both.
  fs::create_directories(picture("png"));
  fs::create_symlink(tmp_ / "missing", picture("jpg"));
  write_file(tmp_ / "real.gif", "g");
  fs::create_symlink(tmp_ / "real.gif", picture("jpeg"));
  // The answer is the path of the link, not of its target, and it does not matter that the target
  // has another extension.
  EXPECT_EQ(home_background_path(tmp_.path()), picture("jpeg"));
}

TEST(RgbaText, ColourAndAlphaForms) {
  struct Case {
    // The alpha byte is divided by 255 and written with three decimals: 0x80 is 128 / 255 = 0.502,
    // and 0x01 gives 0.004.
    std::uint32_t argb;
    const char* css;
  } cases[] = {
      {0xFF0C0A0A, "rgba(12,10,10,1.000)"},
      {0x80FFFFFF, "rgba(255,255,255,0.502)"},
      {0x00D7262D, "rgba(215,38,45,0.000)"},
      {0x01000000, "rgba(0,0,0,0.004)"},
  };
  for (const auto& c : cases) EXPECT_EQ(rgba_css(c.argb), c.css);
  // The given alpha takes the place of the byte in the colour, which is 0 here.
  EXPECT_EQ(rgba_with_alpha(0x00D7262D, 0.12), "rgba(215,38,45,0.120)");
  EXPECT_EQ(rgba_with_alpha(0xFFD7262D, 1), "rgba(215,38,45,1.000)");
}

TEST(CssVariables, DoriDarkDeclarations) {
  // Most values derive from the theme's five colours. The surface (20, 16, 17) is lifted by (8, 8,
  // 10) to surface-2, by (12, 12, 14) to hover and by (16, 16, 18) to surface-3. The accent's
  // hover colour lies 12 % of the way to white: 38 + 217 x 0.12 gives 64. Its pressed colour is
  // 0.86 of each channel, so 215 gives 185. The two hairlines have two decimals where the others
  // have three.
  EXPECT_EQ(css_variables(builtin_themes()[0]),
            "-dori-background: rgba(12,10,10,1.000); "
            "-dori-surface: rgba(20,16,17,1.000); "
            "-dori-surface-2: rgba(28,24,27,1.000); "
            "-dori-surface-3: rgba(36,32,35,1.000); "
            "-dori-glass: rgba(12,10,10,0.860); "
            "-dori-accent-start: rgba(215,38,45,1.000); "
            "-dori-accent-end: rgba(194,31,38,1.000); "
            "-dori-accent: rgba(215,38,45,1.000); "
            "-dori-accent-hover: rgba(220,64,70,1.000); "
            "-dori-accent-pressed: rgba(185,33,39,1.000); "
            "-dori-accent-soft: rgba(215,38,45,0.120); "
            "-dori-accent-line: rgba(215,38,45,0.380); "
            "-dori-accent-glow: rgba(215,38,45,0.350); "
            "-dori-accent-text: rgba(225,92,98,1.000); "
            "-dori-on-accent: rgba(255,255,255,1.000); "
            "-dori-text: rgba(244,239,238,1.000); "
            "-dori-text-2: rgba(244,239,238,0.680); "
            "-dori-text-3: rgba(244,239,238,0.500); "
            "-dori-hover: rgba(32,28,31,1.000); "
            "-dori-hairline: rgba(255,255,255,0.07); "
            "-dori-hairline-2: rgba(255,255,255,0.12); "
            "-fx-background-color: -dori-background;");
}

// Looks for the text anywhere, so a declaration should be passed with its closing semicolon to be
// matched to its end.
bool holds(const std::string& css, const std::string& declaration) { return css.find(declaration) != std::string::npos; }

TEST(CssVariables, AccentTextAndContrastFollowLuminance) {
  struct Case {
    int preset;
    const char* accent_text;
    const char* on_accent;
  } cases[] = {
      {3, "-dori-accent-text: rgba(230,230,230,1.000);", "-dori-on-accent: rgba(21,23,28,1.000);"},    // Monochrome
      {2, "-dori-accent-text: rgba(136,192,208,1.000);", "-dori-on-accent: rgba(21,23,28,1.000);"},    // Nord
      {1, "-dori-accent-text: rgba(123,158,255,1.000);", "-dori-on-accent: rgba(255,255,255,1.000);"}, // Midnight
  };
  for (const auto& c : cases) {
    auto css = css_variables(builtin_themes()[static_cast<std::size_t>(c.preset)]);
    EXPECT_TRUE(holds(css, c.accent_text)) << css;
    EXPECT_TRUE(holds(css, c.on_accent)) << css;
  }
}

TEST(CssVariables, SurfaceLiftsStopAtWhiteAndAlphaBytesAreIgnored) {
  LauncherTheme white = named("White");
  // Each channel is already 255, so any lift would go past the byte; it has to stop there and not
  // wrap round to a dark colour.
  white.surface = -1;  // FFFFFFFF
  auto css = css_variables(white);
  for (const char* name : {"-dori-surface-2", "-dori-surface-3", "-dori-hover"})
    EXPECT_TRUE(holds(css, std::string(name) + ": rgba(255,255,255,1.000);")) << name;

  LauncherTheme opaque = builtin_themes()[4];
  LauncherTheme clear = opaque;
  // Clears the top byte of each colour. The mask is applied to the unsigned form because the
  // stored numbers are signed, and the pointers let the loop change the fields in place.
  for (auto* colour : {&clear.background, &clear.surface, &clear.accent_start, &clear.accent_end, &clear.text})
    *colour = static_cast<std::int32_t>(static_cast<std::uint32_t>(*colour) & 0x00FFFFFFu);
  // Neither the corner radius nor the panel opacity reaches the CSS text, so changing them must
  // leave it identical.
  clear.corner_radius = 0;
  clear.panel_opacity = 0.1f;
  EXPECT_EQ(css_variables(clear), css_variables(opaque));
}

}  // namespace
