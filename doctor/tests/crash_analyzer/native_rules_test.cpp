// Rules 1 to 18 of the crash-log table, one small crash text each.

#include <gtest/gtest.h>

#include "analyze_fixture.hpp"
#include "dori/doctor/cause.hpp"

namespace {

namespace action = dori_doctor::action;
using doctor_test::AnalyzeTest;
using doctor_test::find_issue;
using doctor_test::Ids;
using doctor_test::labels_of;
using dori_doctor::Action;
using dori_doctor::diagnosis::Issue;

// Names no problematic frame, so a test can use it alone or let fatal_frame add one.
const std::string kWindowsFatal =
    "#\n# A fatal error has been detected by the Java Runtime Environment:\n#\n"
    "#  EXCEPTION_ACCESS_VIOLATION (0xc0000005) at pc=0x00007ffb, pid=4242, tid=4243\n#\n";

// The extra text comes after the frame section, so it can hold either further header lines or a
// stack.
std::string fatal_frame(const std::string& frame, const std::string& more = "") {
  return kWindowsFatal + "# Problematic frame:\n# " + frame + "\n#\n" + more;
}

using NativeRulesTest = AnalyzeTest;

TEST_F(NativeRulesTest, BlankTextsGiveNothing) {
  // An absent text and one of pure whitespace must behave alike, as report and as log.
  for (const std::optional<std::string>& text :
       {std::optional<std::string>(), std::optional<std::string>(" \n\t\r\n")}) {
    const auto a = analyze(text, text);
    EXPECT_TRUE(a.issues.empty());
    EXPECT_FALSE(a.signature || a.cause);
  }
  // With no report, signature and cause are taken from the log. The signature is compared with a
  // direct call, so this checks which text is passed on, not how a signature looks.
  const auto a = analyze(std::nullopt, "java.lang.IllegalStateException: x\n");
  EXPECT_EQ(a.signature, dori_doctor::cause::signature("java.lang.IllegalStateException: x\n"));
  EXPECT_EQ(a.cause, "java.lang.IllegalStateException: x");
}

TEST_F(NativeRulesTest, ErrorLinesDropLauncherStyleLogLinesAndTheirTraces) {
  // The WARN line takes the unprefixed lines after it along: the exception, its frame, the Caused
  // by line and the "3 more" line. The ERROR line ends the dropping, so the second exception and
  // the plain output stay, and the blank lines at the end shrink to one line break.
  const std::string log =
      "[12:00:01] [main/INFO]: Loading 12 mods\n"
      "[12:00:02] [Render thread/WARN]: Missing sound\n"
      "java.lang.IllegalStateException: warned about\n"
      "\tat a.B.c(B.java:1)\n"
      "Caused by: java.lang.Error: inner\n"
      "\t... 3 more\n"
      "[12:00:03] [Render thread/ERROR]: Crashed\n"
      "java.lang.RuntimeException: kept\n"
      "\tat d.E.f(E.java:2)\n"
      "plain output\n\n\n";
  EXPECT_EQ(dori_doctor::crash_analyzer::error_lines(log),
            "[12:00:03] [Render thread/ERROR]: Crashed\njava.lang.RuntimeException: kept\n\tat d.E.f(E.java:2)\n"
            "plain output\n");
  // A CRLF and the Unicode line separator (E2 80 A8) both become a plain line break, and a missing
  // final one is added. The literal is split before c because c is a hex digit and would otherwise
  // be read as part of the \xA8 escape.
  EXPECT_EQ(dori_doctor::crash_analyzer::error_lines("a\r\nb\xE2\x80\xA8"
                                                     "c"),
            "a\nb\nc\n");
}

TEST_F(NativeRulesTest, NativeOutOfMemoryWinsOverTheDriverFrame) {
  // This frame alone gives gpu-driver-crash, as a later test shows; the out-of-memory line has to
  // replace that issue, not add a second one.
  const auto a = analyze(fatal_frame("C  [nvoglv64.dll+0x1234]", "# Out of Memory Error (os_windows.cpp:3600)\n"));
  // ASSERT rather than EXPECT, because the lines below index issues[0] and would read past the end
  // of an empty list.
  ASSERT_EQ(doctor_test::ids_of(a.issues), Ids{"native-oom"});
  const Issue& oom = a.issues[0];
  EXPECT_EQ(oom.title, "Your PC ran out of memory");
  EXPECT_EQ(oom.explanation,
            "Windows / Linux couldn't give Minecraft more memory - close other programs, or let Dori pick a smaller "
            "amount.");
  EXPECT_EQ(oom.fixes[0].label, "Use automatic memory");
  EXPECT_EQ(oom.fixes[0].detail, "Dori picks an amount that fits your free memory");
  // The 0 goes with the automatic label; it isn't a size in MB.
  EXPECT_EQ(oom.fixes[0].actions, (std::vector<Action>{action::Memory{0}}));
}

TEST_F(NativeRulesTest, StartUpCacheCrashNeedsTheCdsFrame) {
  // The frame names just jvm.dll, which says little about the cause. The
  // MetaspaceShared::map_archives line in the stack decides, and the last check leaves it out and
  // expects no issue.
  const std::string frame = "V  [jvm.dll+0x3e1a2b]";
  const auto a = analyze(fatal_frame(frame, "\nStack:\nV  [jvm.dll+0x3e1a2b]  MetaspaceShared::map_archives+0x12\n"));
  ASSERT_EQ(doctor_test::ids_of(a.issues), Ids{"cds-archive-crash"});
  EXPECT_EQ(a.issues[0].title, "Java crashed loading the start-up cache");
  EXPECT_EQ(a.issues[0].fixes[0].label, "Rebuild the start-up cache");
  EXPECT_EQ(a.issues[0].fixes[0].detail, "The next start takes a few seconds longer");
  EXPECT_EQ(a.issues[0].fixes[0].actions, (std::vector<Action>{action::ClearCds{}}));
  EXPECT_EQ(ids(fatal_frame(frame)), Ids{});
}

TEST_F(NativeRulesTest, IntelDriverCrashOnAltTab) {
  // Version, renderer and vulkan_ready together allow the Vulkan fix expected below; the driver
  // crash table shows rows where one of them is missing.
  profile.mc_version = "1.21.11";
  renderer = "opengl";
  vulkan_ready();
  // Pairs an Intel driver frame with a GLFW call in the Java frames. The general gpu-driver-crash
  // issue must not appear beside the specific one.
  const std::string report = fatal_frame(
      "C  [ig9icd64.dll+0x5d2c3]", "\nJava frames:\nJ 2101 c1 org.lwjgl.glfw.GLFW.glfwSwapBuffers(J)V (10 bytes)\n");
  auto a = analyze(report, "[12:00] [main/INFO]: Rendering\n");
  ASSERT_EQ(doctor_test::ids_of(a.issues), Ids{"intel-minimized-crash"});
  const Issue& intel = a.issues[0];
  EXPECT_EQ(intel.title, "The Intel graphics driver crashed on Alt+Tab");
  EXPECT_EQ(intel.explanation,
            "The crash happened inside ig9icd64.dll while the game window was being minimized (Alt+Tab or the "
            "Windows key out of fullscreen) - a known bug in older Intel graphics drivers. The next Dori update "
            "avoids it; until then play in borderless fullscreen. Updating the Intel graphics driver helps too.");
  EXPECT_EQ(labels_of(intel.fixes), (std::vector<std::string>{"Start in a window", "Switch to Vulkan"}));
  EXPECT_EQ(intel.fixes[0].detail, "Fullscreen off - Alt+Tab no longer minimizes the game");
  EXPECT_EQ(intel.fixes[0].actions, (std::vector<Action>{action::Option{"fullscreen", "false"}}));
  EXPECT_EQ(intel.fixes[1].detail, "Vulkan doesn't have this driver bug");
  // The log says the Vulkan loader is missing: no switch.
  a = analyze(report, "libvulkan.so.1: cannot open shared object file\n");
  EXPECT_EQ(labels_of(a.issues[0].fixes), (std::vector<std::string>{"Start in a window"}));
  // On 26.3 the first fix writes another option, exclusiveFullscreen instead of fullscreen, so its
  // label changes as well. The Vulkan fix stays.
  profile.mc_version = "26.3";
  a = analyze(report);
  EXPECT_EQ(labels_of(a.issues[0].fixes), (std::vector<std::string>{"Use borderless fullscreen", "Switch to Vulkan"}));
  EXPECT_EQ(a.issues[0].fixes[0].actions, (std::vector<Action>{action::Option{"exclusiveFullscreen", "false"}}));
}

TEST_F(NativeRulesTest, GraphicsDriverCrashOffersTheOtherApi) {
  const std::string report = fatal_frame("C  [nvoglv64.dll+0x9f1c2]");
  const std::string missing_loader = "Failed to locate library: vulkan-1.dll\n";
  struct Case {
    std::string mc;
    std::string renderer;
    // True runs vulkan_ready before the row. On 1.21.11 the Vulkan offer depends on it, while 26.2
    // gets the offer without it and 1.21.4 has none.
    bool ready;
    // A log that reports a missing Vulkan loader removes the offer to switch to Vulkan, but leaves
    // the offer to switch to OpenGL alone.
    std::optional<std::string> log;
    std::vector<std::string> labels;
  } cases[] = {
      {"1.21.4", "opengl", false, std::nullopt, {}},
      {"1.21.11", "vulkan", false, missing_loader, {"Switch to OpenGL"}},
      {"1.21.11", "opengl", true, std::nullopt, {"Switch to Vulkan"}},
      {"1.21.11", "opengl", true, missing_loader, {}},
      {"1.21.11", "opengl", false, std::nullopt, {}},
      {"26.2", "opengl", false, std::nullopt, {"Switch to Vulkan"}},
  };
  for (const Case& c : cases) {
    if (c.ready) vulkan_ready();
    profile.mc_version = c.mc;
    renderer = c.renderer;
    const auto a = analyze(report, c.log);
    ASSERT_EQ(doctor_test::ids_of(a.issues), Ids{"gpu-driver-crash"});
    EXPECT_EQ(labels_of(a.issues[0].fixes), c.labels) << c.mc << " " << c.renderer;
    EXPECT_EQ(a.issues[0].title, "Your graphics driver crashed");
    EXPECT_EQ(a.issues[0].explanation,
              "The crash happened inside nvoglv64.dll - updating the graphics driver (NVIDIA / AMD / Intel website) "
              "fixes this almost always.");
    // Three rows expect no fixes, so fixes[0] may be read only for the others.
    if (!c.labels.empty()) {
      EXPECT_EQ(a.issues[0].fixes[0].detail, "The other graphics API often avoids the driver bug");
    }
    // Takes back what vulkan_ready set up; otherwise the later 1.21.11 row that expects no Vulkan
    // offer would inherit it from the rows before.
    std::filesystem::remove_all(env.resources_dir);
  }
}

TEST_F(NativeRulesTest, GameFileCachesAndVanishedJars) {
  // The crashes in this test come as a log with no report, so they also check that the rules fall
  // back to the log.
  const auto fabric =
      analyze(std::nullopt, "[12:00] [main/ERROR]: Failed\njava.lang.RuntimeException: error remapping game jars\n");
  ASSERT_EQ(doctor_test::ids_of(fabric.issues), Ids{"fabric-cache"});
  EXPECT_EQ(fabric.issues[0].title, "Fabric's game files are broken");
  EXPECT_EQ(labels_of(fabric.issues[0].fixes), (std::vector<std::string>{"Rebuild Fabric's game files"}));
  EXPECT_EQ(fabric.issues[0].fixes[0].actions, (std::vector<Action>{action::ClearFabricCache{}}));
  // A second way to the same issue: a ZipException next to a remappedJars path, without the
  // remapping message.
  EXPECT_EQ(ids(std::nullopt, "java.util.zip.ZipException: zip END header not found\n at .fabric/remappedJars/x\n"),
            Ids{"fabric-cache"});
  // Only warnings mention the remapped jars: not enough.
  EXPECT_EQ(ids(std::nullopt, "[12:00] [main/WARN]: remappedJars ZipException\n"), Ids{});

  const auto essential =
      analyze(std::nullopt,
              "gg.essential.loader.stage0.EssentialLoaderBase: boom\n"
              "java.nio.file.NoSuchFileException: /home/u/essential/Essential (fabric_1.21.4).jar\n");
  ASSERT_EQ(doctor_test::ids_of(essential.issues), Ids{"essential-files"});
  EXPECT_EQ(essential.issues[0].title, "Essential's files are incomplete");
  EXPECT_EQ(essential.issues[0].fixes[0].actions, (std::vector<Action>{action::ClearEssentialCache{}}));

  // The title takes just the file name from the long path. This issue carries no fixes, so code
  // that shows issues can't count on fixes[0].
  const auto gone = analyze(std::nullopt,
                            "net.fabricmc.loader.impl.discovery.ModResolutionException: Mod discovery failed!\n"
                            "Caused by: java.nio.file.NoSuchFileException: /home/u/.dado-divovu/instances/p1/mods/"
                            "sodium-0.6.0.jar\n");
  ASSERT_EQ(doctor_test::ids_of(gone.issues), Ids{"mod-file-gone"});
  EXPECT_EQ(gone.issues[0].title, "sodium-0.6.0.jar disappeared while the game started");
  EXPECT_TRUE(gone.issues[0].fixes.empty());
}

TEST_F(NativeRulesTest, ParticleMods) {
  const std::string report = "Description: Ticking Particle\n\njava.lang.NullPointerException: null\n";
  // Two of the four mods count. The one with id fx matches by its name, whatever the case, and
  // dado-divovu is left out although its name says Particles. Hence two names in the explanation
  // and two actions in the fix.
  mods = {{"dado-divovu", "Dori Particles"},
          {"particlerain", "Particle Rain"},
          {"fx", "Better PARTICLES"},
          {"sodium", "Sodium"}};
  const auto a = analyze(report);
  ASSERT_EQ(doctor_test::ids_of(a.issues), Ids{"particle-mod"});
  EXPECT_EQ(a.issues[0].title, "A particle mod broke a particle");
  EXPECT_EQ(a.issues[0].explanation,
            "Minecraft crashed updating a particle another mod changed or removed - Particle Rain, Better PARTICLES.");
  EXPECT_EQ(a.issues[0].fixes[0].label, "Turn particle mods off");
  EXPECT_EQ(a.issues[0].fixes[0].actions.size(), 2u);
  // With a single match the label names the mod instead of speaking of particle mods.
  mods = {{"particlerain", "Particle Rain"}};
  EXPECT_EQ(analyze(report).issues[0].fixes[0].label, "Turn Particle Rain off");
  // When the client mod is the only match, the whole issue disappears instead of blaming nobody.
  mods = {{"dado-divovu", "Dori Particles"}};
  EXPECT_EQ(ids(report), Ids{});
}

TEST_F(NativeRulesTest, LooseLibraryJars) {
  const std::string remapped = "org_jetbrains_annotations-24.0.1-0123456789abcdef.jar";
  const auto jar = [&](std::optional<std::string> id, std::string name) {
    doctor_test::ModSpec spec{std::move(id), std::move(name)};
    return spec;
  };
  // Gives 2 files, not 3: fabric-api is a mod people install on purpose and isn't counted,
  // although is_fabric_library_id accepts its id. The example in the text is the first one
  // counted, Networking.
  mods = {jar("fabric-api", "Fabric API"), jar("fabric-networking-api-v1", "Networking"),
          jar("mixinextras", "MixinExtras")};
  auto a = analyze("org.spongepowered.asm.mixin.transformer.throwables.MixinTransformerError: boom\n");
  ASSERT_EQ(doctor_test::ids_of(a.issues), Ids{"loose-libraries"});
  EXPECT_EQ(a.issues[0].title, "Old library files in your mods folder");
  EXPECT_EQ(a.issues[0].explanation,
            "2 files are a library, not a mod (like Networking) - usually copied over from another client. Fabric "
            "already brings newer copies, and these old ones break other mods.");
  EXPECT_EQ(a.issues[0].fixes[0].label, "Turn the old libraries off");
  EXPECT_EQ(a.issues[0].fixes[0].detail, "They stay in the folder, turned off");
  // Without a mixin crash only remapped library jars count.
  auto inv = take();
  // Built by hand because the file name matters here: group and artifact joined by underscores,
  // then a version and 16 hex digits.
  dori_core::modinfo::ModInfo lib =
      dori_core::modinfo::ModInfo::empty("/m/" + remapped, true, dori_core::modinfo::MetadataKind::Fabric);
  lib.id = "org_jetbrains_annotations";
  // Replaces the mods after take(), so the hand-built record reaches analyze as it is.
  inv.mods = {doctor_test::record(jar("fabric-networking-api-v1", "Networking")),
              std::make_shared<const dori_core::modinfo::ModInfo>(lib)};
  // A NoSuchMethodError is no mixin crash, so the networking jar no longer counts. One file is
  // left and the text changes to the singular.
  const auto b =
      dori_doctor::crash_analyzer::analyze(context, inv, "java.lang.NoSuchMethodError: 'void a.b()'\n", std::nullopt);
  ASSERT_EQ(doctor_test::ids_of(b.issues), Ids{"loose-libraries"});
  EXPECT_TRUE(
      b.issues[0].explanation.starts_with("1 file is a library, not a mod (like org_jetbrains_annotations) - "));
}

TEST_F(NativeRulesTest, SystemLimitsAndWindowsOnlyCrashes) {
  // Each text must raise exactly one issue. For the blocked library, the title takes the file name
  // from the Windows path, or says "a game library" when the message names no file.
  struct Case {
    std::string text;
    std::string id;
    std::string title;
    std::vector<std::string> labels;
  } cases[] = {
      {"com.sun.jna.Native: Invalid memory access\n\tat NarratorWindows.say\n",
       "narrator-crash",
       "The Windows narrator crashed the game",
       {"Turn the narrator off"}},
      {"java.io.IOException: User limit of inotify instances reached or too many open files\n",
       "inotify-limit",
       "Linux ran out of file-watch slots",
       {}},
      {"Failed to load library: C:\\Users\\u\\natives\\lwjgl_opengl.dll, error code = 4551\n",
       "app-control-blocked",
       "Windows blocked lwjgl_opengl.dll",
       {}},
      {"LoadLibrary failed with error code 4551\n", "app-control-blocked", "Windows blocked a game library", {}},
      {"java.lang.IllegalStateException: Couldn't compile pipeline minecraft:core/terrain\n",
       "invalid-pipeline",
       "A shader didn't build on Vulkan",
       {"Use OpenGL"}},
  };
  for (const Case& c : cases) {
    const auto a = analyze(c.text);
    ASSERT_EQ(doctor_test::ids_of(a.issues), Ids{c.id}) << c.text;
    EXPECT_EQ(a.issues[0].title, c.title);
    EXPECT_EQ(labels_of(a.issues[0].fixes), c.labels);
  }
  // Rows 0 and 2 are picked by position, so a row inserted before them changes what is checked
  // here.
  const auto narrator = analyze(cases[0].text);
  EXPECT_EQ(narrator.issues[0].fixes[0].actions, (std::vector<Action>{action::Option{"narrator", "0"}}));
  EXPECT_EQ(narrator.issues[0].fixes[0].detail, "Sets Narrator to Off in this profile's options");
  EXPECT_EQ(analyze(cases[2].text).issues[0].explanation,
            "Windows Smart App Control (or your organisation's App Control policy) stopped Minecraft from loading "
            "lwjgl_opengl.dll. Open Windows Security > App & browser control > Smart App Control and turn it off, or "
            "ask your admin to allow the DadoDivovu folder. Then start again.");
}

TEST_F(NativeRulesTest, HeapReservationSuggestsWhatFits) {
  // 12582912 KB is 12288 MB, but the MB figure in the explanation follows the profile's limit: the
  // row with 6144 uses this same report and expects 6144.
  const std::string report =
      "Error occurred during initialization of VM\nCould not reserve enough space for 12582912KB object heap\n";
  struct Case {
    std::int64_t total;
    // Free memory is mentioned only for the row with 2000; with -1 and with 0 the explanation
    // leaves it out.
    std::int64_t free;
    std::optional<std::int32_t> ram;
    // The suggested sizes are multiples of 256. A total of 16384 gives its half, 8192, and 3000
    // gives 1280, the largest such multiple below its half of 1500. A total of 1500 still gives
    // 1024, which acts as a floor, and 2000 MB free lowers the suggestion to 1536. With a limit of
    // 6144 the half, 8192, would be no reduction, so just the automatic fix remains, as it does
    // when no limit is set.
    std::vector<std::string> labels;
    std::string explanation;
  } cases[] = {
      {16384,
       -1,
       12288,
       {"Use automatic memory", "Use 8192 MB"},
       "Java couldn't reserve 12288 MB for Minecraft, so the game couldn't start."},
      {3000,
       -1,
       12288,
       {"Use automatic memory", "Use 1280 MB"},
       "Java couldn't reserve 12288 MB for Minecraft, so the game couldn't start."},
      {1500,
       0,
       12288,
       {"Use automatic memory", "Use 1024 MB"},
       "Java couldn't reserve 12288 MB for Minecraft, so the game couldn't start."},
      {16384,
       2000,
       12288,
       {"Use automatic memory", "Use 1536 MB"},
       "Java couldn't reserve 12288 MB for Minecraft - only about 2000 MB are free right now, so the game couldn't "
       "start."},
      {16384,
       -1,
       6144,
       {"Use automatic memory"},
       "Java couldn't reserve 6144 MB for Minecraft, so the game couldn't start."},
      {16384,
       -1,
       std::nullopt,
       {"Use automatic memory"},
       "Java couldn't reserve the memory for Minecraft, so the game couldn't start."},
  };
  for (const Case& c : cases) {
    memory->memory = {c.total, c.free};
    profile.ram_max_mb = c.ram;
    const auto a = analyze(report);
    ASSERT_EQ(doctor_test::ids_of(a.issues), Ids{"heap-reserve"});
    EXPECT_EQ(a.issues[0].title, "Too much memory set for this PC");
    EXPECT_EQ(labels_of(a.issues[0].fixes), c.labels) << c.total << " " << c.free;
    EXPECT_EQ(a.issues[0].explanation, c.explanation);
    EXPECT_EQ(a.issues[0].fixes[0].detail, "Dori picks an amount that fits your PC and learns what it needs");
  }
  // Still runs with the last row's state, where the profile has no limit, so the automatic fix
  // stands alone.
  EXPECT_EQ(analyze(report).issues[0].fixes.size(), 1u);
  // Goes back to the first row's values, because the second fix and its detail need a limit to
  // come down from.
  memory->memory = {16384, -1};
  profile.ram_max_mb = 12288;
  EXPECT_EQ(analyze(report).issues[0].fixes[1].detail, "Down from 12288 MB");
}

TEST_F(NativeRulesTest, ModsForTheOtherNameSetAndRrlsOnVulkan) {
  // The argument is the name set the mod was built with; the runtime side of the message stays
  // fixed at named.
  const auto tweaker = [](const std::string& ns) {
    return "Failed to read classTweaker file from mod xaerominimap\njava.lang.RuntimeException: x\nNamespace (" + ns +
           ") does not match current runtime namespace (named)\n";
  };
  auto a = analyze(tweaker("intermediary"));
  ASSERT_EQ(doctor_test::ids_of(a.issues), Ids{"tweaker-namespace:xaerominimap"});
  EXPECT_EQ(a.issues[0].title, "xaerominimap is built for another Minecraft version");
  EXPECT_EQ(a.issues[0].explanation,
            "Its files use the names of Minecraft 1.21 and older, this profile is 1.21.4. Get the build for 1.21.4 or "
            "turn it off.");
  // No installed mod has this id yet, so the title shows the raw id and there is nothing to update
  // or turn off.
  EXPECT_TRUE(a.issues[0].fixes.empty());
  mods = {{"xaerominimap", "Xaero's Minimap"}};
  // Same message with the other name set: named points to builds for 26.x, where intermediary
  // pointed to 1.21 and older. With the mod now installed, its display name replaces the id.
  a = analyze(tweaker("named"));
  EXPECT_EQ(a.issues[0].title, "Xaero's Minimap is built for another Minecraft version");
  EXPECT_NE(a.issues[0].explanation.find("Minecraft 26.x"), std::string::npos);
  EXPECT_EQ(labels_of(a.issues[0].fixes),
            (std::vector<std::string>{"Update Xaero's Minimap", "Turn Xaero's Minimap off"}));
  // std::get throws unless the first action is an Update, so this checks the kind of action as
  // well as the flag.
  EXPECT_TRUE(std::get<action::Update>(a.issues[0].fixes[0].actions[0]).disable_if_none);

  mods = {{"rrls", "Remove Reloading Screen"}};
  profile.mc_version = "1.21.11";
  renderer = "vulkan";
  // One text that matches two rules. The general pipeline issue comes first, which is why the RRLS
  // issue is read at index 1.
  const std::string pipeline = "Pipeline is not valid (may contain invalid shaders?) after rrls reload\n";
  a = analyze(pipeline);
  ASSERT_EQ(doctor_test::ids_of(a.issues), (Ids{"invalid-pipeline", "rrls-vulkan"}));
  EXPECT_EQ(a.issues[1].title, "Remove Reloading Screen doesn't work with Vulkan");
  EXPECT_EQ(labels_of(a.issues[1].fixes),
            (std::vector<std::string>{"Turn Remove Reloading Screen off", "Switch to OpenGL"}));
  EXPECT_EQ(a.issues[1].fixes[1].detail, "RRLS works there");
  // On OpenGL the RRLS issue is still raised, but there is no API left to switch to, so one fix
  // remains.
  renderer = "opengl";
  EXPECT_EQ(analyze(pipeline).issues[1].fixes.size(), 1u);
}

TEST_F(NativeRulesTest, OutOfMemory) {
  // 8192 MB in total with a limit of 4096 gives an offer of 5734. That is 5734.4 rounded down,
  // which is 0.7 of the total and also 1.4 times the limit, so this case alone doesn't show which
  // of the two it is based on.
  memory->memory = {8192, -1};
  profile.ram_max_mb = 4096;
  profile.ram_min_mb = 1024;
  const std::string heap = "java.lang.OutOfMemoryError: Java heap space\n";
  auto a = analyze(heap);
  ASSERT_EQ(doctor_test::ids_of(a.issues), Ids{"oom"});
  EXPECT_EQ(a.issues[0].title, "Minecraft ran out of memory");
  EXPECT_EQ(a.issues[0].explanation,
            "It had 4096 MB and needed more - big mod lists, high render distance and shaders all add up.");
  EXPECT_EQ(labels_of(a.issues[0].fixes), (std::vector<std::string>{"Give it 5734 MB", "Use automatic memory"}));
  EXPECT_EQ(a.issues[0].fixes[0].detail, "Up from 4096 MB");
  EXPECT_EQ(a.issues[0].fixes[1].detail, std::nullopt);
  // The limit now equals the total, so there is nothing higher to offer.
  profile.ram_max_mb = 8192;
  EXPECT_EQ(labels_of(analyze(heap).issues[0].fixes), (std::vector<std::string>{"Use automatic memory"}));

  // The ZGC flag doesn't replace the plain issue; it puts a more specific one in front of it.
  a = analyze("-XX:+UseZGC -Xmx4G\n" + heap);
  ASSERT_EQ(doctor_test::ids_of(a.issues), (Ids{"oom-zgc", "oom"}));
  EXPECT_EQ(a.issues[0].title, "Minecraft ran out of memory with ZGC");
  EXPECT_EQ(a.issues[0].fixes[0].label, "Use the G1 garbage collector");
  EXPECT_EQ(a.issues[0].fixes[0].actions, (std::vector<Action>{action::UseG1{}}));
  // A failed native mapping under ZGC gives this issue alone, with neither native-oom nor oom
  // beside it.
  EXPECT_EQ(ids(kWindowsFatal + "# Native memory allocation (mmap) failed to map\nUsing the Z Garbage Collector\n"),
            (Ids{"oom-zgc"}));
}

TEST_F(NativeRulesTest, OldLoaderAndNewerJava) {
  // The loader version stands on an INFO line, which error_lines would drop, yet the explanation
  // quotes 0.16.14. It must therefore be looked up in text that still has its INFO lines.
  const std::string mixin_cast =
      "[12:00] [main/INFO]: Loading Minecraft 1.21.4 with Fabric Loader 0.16.14\n"
      "[12:01] [Render thread/ERROR]: Unreported exception thrown!\n"
      "java.lang.ClassCastException: class com.llamalad7.mixinextras.injector.X cannot be cast\n";
  auto a = analyze(std::nullopt, mixin_cast);
  ASSERT_EQ(doctor_test::ids_of(a.issues), Ids{"mixinextras-loader"});
  EXPECT_EQ(a.issues[0].title, "This Fabric Loader is too old for your mods");
  EXPECT_EQ(a.issues[0].explanation,
            "Fabric Loader 0.16.14 ships a MixinExtras that breaks on some mods' code. 0.19.5 fixes it.");
  EXPECT_EQ(a.issues[0].fixes[0].label, "Use Fabric Loader 0.19.5");
  EXPECT_EQ(a.issues[0].fixes[0].detail, "Dori's tested version");
  EXPECT_EQ(a.issues[0].fixes[0].actions, (std::vector<Action>{action::Loader{"0.19.5"}}));
  // Without a named loader the profile's own (0.19.5) is new enough.
  EXPECT_EQ(ids(std::nullopt, "java.lang.ClassCastException: com.llamalad7.mixinextras.X\n"), Ids{});

  // The package is what ties the error to this mod: com/example/cool/Main has to lead to
  // com.example.cool, and without that there would be no mod to name.
  mods = {{"cool", "Cool Mod", "1.0", true, {"com.example.cool"}}};
  // Class file versions are the Java version plus 44, so 69 means Java 25 and 65 means Java 21.
  // Both numbers appear in the texts below.
  a = analyze(
      "java.lang.UnsupportedClassVersionError: com/example/cool/Main has been compiled by a more recent version of "
      "the Java Runtime (class file version 69.0), this version only recognizes up to 65.0\n");
  ASSERT_EQ(doctor_test::ids_of(a.issues), Ids{"culprit-java:cool"});
  EXPECT_EQ(a.issues[0].title, "Cool Mod needs Java 25");
  EXPECT_EQ(a.issues[0].explanation,
            "Minecraft 1.21.4 runs on Java 21 - this version of the mod was built for a newer one.");
  EXPECT_EQ(labels_of(a.issues[0].fixes), (std::vector<std::string>{"Update Cool Mod", "Turn Cool Mod off"}));
}

TEST_F(NativeRulesTest, GraphicsApiFailures) {
  profile.mc_version = "1.21.11";
  renderer = "vulkan";
  auto a = analyze("java.lang.RuntimeException: VK_ERROR_DEVICE_LOST\n");
  ASSERT_EQ(doctor_test::ids_of(a.issues), Ids{"vulkan-crash"});
  EXPECT_EQ(a.issues[0].title, "Vulkan failed on your graphics card");
  EXPECT_EQ(a.issues[0].fixes[0].label, "Switch to OpenGL");
  EXPECT_EQ(a.issues[0].fixes[0].detail, "Applies on the next start");
  // The error line here doesn't mention Vulkan itself; the line before it names the Vulkan
  // renderer.
  EXPECT_EQ(ids("[12:00] [Render thread/INFO]: Rendering with Dori's Vulkan renderer\nNo context is current\n"),
            Ids{"vulkan-crash"});

  renderer = "opengl";
  vulkan_ready();
  a = analyze("GLFW error 65542: WGL: The driver does not appear to support OpenGL\n");
  ASSERT_EQ(doctor_test::ids_of(a.issues), Ids{"opengl-driver"});
  EXPECT_EQ(a.issues[0].title, "Your graphics driver can't run Minecraft");
  EXPECT_EQ(labels_of(a.issues[0].fixes), (std::vector<std::string>{"Switch to Vulkan"}));
  // This switch has no detail text, unlike the same label in the driver crash rules.
  EXPECT_EQ(a.issues[0].fixes[0].detail, std::nullopt);
  // On 1.21.4 the issue is still reported, but the Vulkan offer is gone even though vulkan_ready
  // ran earlier.
  profile.mc_version = "1.21.4";
  EXPECT_TRUE(analyze("GLFW error 65543\n").issues[0].fixes.empty());
  // The profile is on OpenGL by now, so Vulkan error text alone must not raise an issue.
  EXPECT_EQ(ids("VK_ERROR_DEVICE_LOST\n"), Ids{});
}

TEST_F(NativeRulesTest, TheReportIsReadBeforeTheLog) {
  // Rules read the report; the log only feeds rule 1's Vulkan loader test.
  EXPECT_EQ(ids("Description: Rendering\n", "java.lang.OutOfMemoryError: Java heap space\n"), Ids{});
  // The same heap error gave nothing beside a report that matches no rule; with no report at all,
  // the log is searched and the error is found.
  EXPECT_EQ(ids(std::nullopt, "java.lang.OutOfMemoryError: Java heap space\n"), Ids{"oom"});
}

}  // namespace
