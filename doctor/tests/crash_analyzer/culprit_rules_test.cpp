// Rules 19 to 25 of the crash-log table: missing classes, the mod to blame,
// shaders, the culprit issue and resource packs.

#include <gtest/gtest.h>

#include "analyze_fixture.hpp"

namespace {

namespace action = dori_doctor::action;
using doctor_test::AnalyzeTest;
using doctor_test::Ids;
using doctor_test::ids_of;
using doctor_test::labels_of;
using dori_doctor::Action;

using CulpritRulesTest = AnalyzeTest;

// Method and source are the same in each frame, so the class name is the sole thing that can point
// to a mod.
std::string frames(const std::vector<std::string>& classes) {
  std::string out;
  for (const std::string& c : classes) out += "\tat " + c + ".run(Main.java:1)\n";
  return out;
}

TEST_F(CulpritRulesTest, MissingLibraryOrTurnedOffMod) {
  // Two errors are written and the first names an unrelated class, so the result shows that the
  // last one decides.
  const auto missing = [](const std::string& cls) {
    return "java.lang.NoClassDefFoundError: com/first/Ignored\njava.lang.NoClassDefFoundError: " + cls + "\n";
  };
  // No mod is installed here, so the class can be matched just against the known libraries, and
  // the fix is an install.
  auto a = analyze(missing("me/shedaniel/autoconfig/AutoConfig"));
  ASSERT_EQ(ids_of(a.issues), Ids{"missing-lib:cloth-config"});
  EXPECT_EQ(a.issues[0].title, "A mod needs Cloth Config, which isn't installed");
  EXPECT_EQ(a.issues[0].explanation, "The game crashed looking for it.");
  EXPECT_EQ(a.issues[0].fixes[0].label, "Install Cloth Config");
  EXPECT_EQ(a.issues[0].fixes[0].actions,
            (std::vector<Action>{action::Install{"cloth-config", "Cloth Config", "cloth-config", std::nullopt}}));
  // The character after the prefix must be a dot.
  EXPECT_EQ(ids(missing("me/shedaniel/clothconfig2/api/ConfigBuilder")), Ids{});
  // The record lists the package of the missing class, so the turned-off mod is found through its
  // packages. The slashes in the error have to be read as dots for that.
  mods = {{"cloth-config", "Cloth Config", "15.0", false, {"me.shedaniel.clothconfig2"}}};
  a = analyze(missing("me/shedaniel/clothconfig2/api/ConfigBuilder"));
  ASSERT_EQ(ids_of(a.issues), Ids{"missing-class-off:cloth-config"});
  EXPECT_EQ(a.issues[0].title, "Cloth Config is turned off, but another mod needs it");
  EXPECT_EQ(a.issues[0].explanation, "A mod tried to use Cloth Config and the game crashed.");
  EXPECT_EQ(a.issues[0].fixes[0].label, "Turn Cloth Config on");
  EXPECT_EQ(a.issues[0].fixes[0].actions,
            (std::vector<Action>{action::Enable{"/profile/mods/cloth-config.jar.disabled", "Cloth Config"}}));
  // An installed library is no finding.
  mods = {{"cloth-config", "Cloth Config"}};
  // The record has no packages, so the id alone shows that the library is present.
  EXPECT_EQ(ids(missing("me/shedaniel/autoconfig/AutoConfig")), Ids{});
}

TEST_F(CulpritRulesTest, CulpritFromMixinConfigurations) {
  // Sodium declares no mixin configuration and is found by the start of the file name. Lister is
  // found by the file it declares, since "shared" resembles neither its id nor its name.
  mods = {{"sodium", "Sodium"}, {"lister", "Lister", "1.0", true, {}, {"shared.mixins.json"}}};
  auto a = analyze("Mixin config sodium.mixins.json failed\n");
  ASSERT_EQ(ids_of(a.issues), Ids{"culprit:sodium"});
  EXPECT_EQ(a.issues[0].title, "Sodium crashed the game");
  EXPECT_EQ(a.issues[0].explanation,
            "The crash happened inside Sodium. A newer version usually fixes it; otherwise turn it off.");
  // Updating comes before turning off, in line with the explanation above.
  EXPECT_EQ(labels_of(a.issues[0].fixes), (std::vector<std::string>{"Update Sodium", "Turn Sodium off"}));
  EXPECT_TRUE(std::get<action::Update>(a.issues[0].fixes[0].actions[0]).disable_if_none);
  EXPECT_EQ(ids("Mixin config shared.mixins.json failed\n"), Ids{"culprit:lister"});
  EXPECT_EQ(ids("Mixin config api.mixins.json failed\n"), Ids{});  // a prefix of three letters
}

TEST_F(CulpritRulesTest, CulpritFromEntrypointsNamedModsAndVerifierErrors) {
  // Three kinds of text name a mod here: the quoted id after "provided by", the id after "for
  // mod", and the id inside a generated handler method.
  mods = {{"modmenu", "Mod Menu"}, {"lithium", "Lithium"}, {"fabric-api", "Fabric API"}, {"fancy", "Fancy"}};
  EXPECT_EQ(ids("Could not execute entrypoint stage 'client' due to errors, provided by 'modmenu'!\n"),
            Ids{"culprit:modmenu"});
  EXPECT_EQ(ids("Mixin apply for mod lithium failed\n"), Ids{"culprit:lithium"});
  // Split at the dollar signs, the method reads handler, zza000, fancy and onTick, and the third
  // part is the mod id.
  const std::string verify =
      "java.lang.VerifyError: Bad type on operand stack\nException Details:\n  Location:\n"
      "    net/minecraft/class_1234.handler$zza000$fancy$onTick(Lnet/minecraft/class_1;)V @4: invokevirtual\n";
  EXPECT_EQ(ids(verify), Ids{"culprit:fancy"});
  std::string library = verify;
  // The count 7 is the length of "$fancy$", so just the mod id changes. Fabric API is installed
  // but, being a library, is not blamed.
  library.replace(library.find("$fancy$"), 7, "$fabric-api$");
  EXPECT_EQ(ids(library), Ids{});
}

TEST_F(CulpritRulesTest, MixinFailuresReplaceTheClientMod) {
  mods = {{"dado-divovu", "Dori"}, {"lithium", "Lithium"}};
  // The report alone blames the client mod. With the log added, the failed mixin from lithium
  // takes its place, so a fault of another mod isn't put on the client.
  const std::string report = "Description: Mixin apply for mod dado-divovu failed\n\njava.lang.RuntimeException: x\n";
  const std::string log =
      "[12:00] [main/ERROR]: Mixin [lithium.mixins.json:world.WorldMixin from mod lithium] from phase [DEFAULT] "
      "FAILED during APPLY\n";
  EXPECT_EQ(ids(report, log), Ids{"culprit:lithium"});
  const auto own = analyze(report);
  ASSERT_EQ(ids_of(own.issues), Ids{"culprit-dori"});
  EXPECT_EQ(own.issues[0].title, "Dori Client crashed");
  EXPECT_EQ(own.issues[0].explanation,
            "This one is on us. Send the report below so we can fix it - it includes everything we need.");
  // There is nothing for the player to change, so the issue offers no fix.
  EXPECT_TRUE(own.issues[0].fixes.empty());
  // Failures only warned about in the log (not in the error lines) still
  // name the culprit when nothing else does.
  EXPECT_EQ(ids(std::nullopt,
                "[12:00] [main/WARN]: Mixin [lithium.mixins.json:A from mod lithium] from phase [DEFAULT] FAILED "
                "during APPLY\n"),
            Ids{"culprit:lithium"});
  EXPECT_EQ(ids(std::nullopt,
                "[12:00] [main/WARN]: Critical injection failure: @Inject x from mod lithium failed injection check\n"),
            Ids{"culprit:lithium"});
  // The same kind of warning that names lithium above gives no finding when it names the client
  // mod.
  EXPECT_EQ(ids(std::nullopt,
                "[12:00] [main/WARN]: Critical injection failure: x from mod dado-divovu failed "
                "injection check\n"),
            Ids{});
}

TEST_F(CulpritRulesTest, CulpritFromStackFrames) {
  // Packages match as prefixes: net.caffeinemc.mods covers net.caffeinemc.mods.sodium.Render.
  mods = {{"sodium", "Sodium", "0.6", true, {"net.caffeinemc.mods"}}, {"other", "Other", "1", true, {"com.other.mod"}}};
  // Both parts of the trace contain a mod's frame, each behind frames from Java, Minecraft or
  // LWJGL that belong to no mod. The order in which the parts are searched therefore decides
  // between Sodium and Other.
  const std::string trace = "java.lang.NullPointerException: x\n" +
                            frames({"java.util.ArrayList", "net.minecraft.client.Main", "com.other.mod.Thing"}) +
                            "Caused by: java.lang.IllegalStateException: y\n" +
                            frames({"org.lwjgl.opengl.GL11", "net.caffeinemc.mods.sodium.Render"});
  EXPECT_EQ(ids(trace), Ids{"culprit:sodium"});  // the last cause is looked at first
  EXPECT_EQ(ids("java.lang.NullPointerException: x\n" + frames({"com.other.mod.Thing"})), Ids{"culprit:other"});
  // A mixin handler in a Minecraft class names its mod.
  EXPECT_EQ(ids("java.lang.NullPointerException\n\tat net.minecraft.class_1.handler$abc000$other$tick(A.java:1)\n"),
            Ids{"culprit:other"});
  // Forty system frames end a pass.
  std::vector<std::string> system(40, "java.lang.Thread");
  // The mod's frame is the forty-first, one past the limit, so it is not reached.
  system.push_back("com.other.mod.Thing");
  EXPECT_EQ(ids("java.lang.Error\n" + frames(system)), Ids{});
  // Out of memory and file-watch crashes have no culprit.
  EXPECT_EQ(ids("java.lang.OutOfMemoryError: Java heap space\n" + frames({"com.other.mod.Thing"})), Ids{"oom"});
}

TEST_F(CulpritRulesTest, HydrogenResolutionScaling) {
  // The error text doesn't mention Hydrogen; the attachment size mismatch is linked to it because
  // the mod is installed.
  mods = {{"hydrogen", "Hydrogen"}};
  const auto a =
      analyze("java.lang.IllegalStateException: Depth texture: size does not match expected attachment size\n");
  // The specific finding stands alone, with no culprit issue next to it.
  ASSERT_EQ(ids_of(a.issues), Ids{"hydrogen-resolution"});
  EXPECT_EQ(a.issues[0].title, "Hydrogen's resolution scaling crashed the game");
  EXPECT_EQ(labels_of(a.issues[0].fixes), (std::vector<std::string>{"Turn Hydrogen off"}));
}

TEST_F(CulpritRulesTest, ShaderCrashesEndTheAnalysis) {
  mods = {{"iris", "Iris", "1.8", true, {"net.irisshaders.iris"}}, {"sodium", "Sodium"}};
  // Version and renderer together matter for the first finding: Iris is running while the profile
  // uses Vulkan.
  profile.mc_version = "1.21.11";
  renderer = "vulkan";
  write("resourcepacks/pack.zip", "x");
  // The text also holds an Iris stack frame and a resource pack error, with a pack on disk. Either
  // could lead to a further issue, so the two expected ids show that later rules were not applied.
  const std::string report =
      "Description: Rendering shader pack\n\njava.lang.RuntimeException: net.irisshaders.iris.Shader failed\n"
      "\tat net.irisshaders.iris.pipeline.Pipeline.run(Pipeline.java:1)\n"
      "Caught error loading resourcepacks\n"
      "A detailed walkthrough of the error, its code path and all known details is as follows:\n";
  auto a = analyze(report);
  ASSERT_EQ(ids_of(a.issues), (Ids{"iris-vulkan", "shader-crash"}));
  EXPECT_EQ(a.issues[0].title, "Shaders need OpenGL");
  EXPECT_EQ(a.issues[0].fixes[0].detail, "Shaders keep working - applies on the next start");
  EXPECT_EQ(a.issues[1].title, "The shader pack crashed the game");
  EXPECT_EQ(labels_of(a.issues[1].fixes), (std::vector<std::string>{"Turn shaders off", "Turn Iris off"}));
  EXPECT_EQ(a.issues[1].fixes[0].actions, (std::vector<Action>{action::ShadersOff{}}));
  // With OpenGL the renderer advice disappears, but the same report still counts as a shader
  // crash.
  renderer = "opengl";
  EXPECT_EQ(ids(report), (Ids{"shader-crash"}));
  // Open render passes count only while shaders are on.
  const std::string passes = "java.lang.IllegalStateException: Render pass had debug groups left open\n";
  EXPECT_EQ(ids(passes), Ids{});
  // The shader state comes from this file. Before it exists, the same text gives no finding.
  write("config/iris.properties", "enableShaders=true\nshaderPack=BSL.zip\n");
  EXPECT_EQ(ids(passes), (Ids{"shader-crash"}));
}

TEST_F(CulpritRulesTest, CulpritIssueByMinecraftVersionAndBuild) {
  mods = {{"oldie", "Oldie", "1.0", true, {"com.oldie.mod"}}};
  // The missing class has an intermediary Minecraft name, and the frame below it leads to the mod.
  // The trace stays the same throughout, so the changes in wording come from the game version and
  // the mod's version.
  const std::string trace =
      "java.lang.NoClassDefFoundError: net/minecraft/class_1234\n" + frames({"com.oldie.mod.Main"});
  profile.mc_version = "26.1";
  auto a = analyze(trace);
  ASSERT_EQ(ids_of(a.issues), Ids{"culprit-oldmc:oldie"});
  EXPECT_EQ(a.issues[0].title, "Oldie is made for an older Minecraft");
  EXPECT_EQ(a.issues[0].explanation,
            "Oldie was built for Minecraft 1.21 or older and can't run on 26.1. Turn it off, or look for a version "
            "made for 26.1.");
  EXPECT_EQ(labels_of(a.issues[0].fixes), (std::vector<std::string>{"Turn Oldie off"}));
  // On 1.21.4 the same missing class is no sign of an older build, so the ordinary culprit wording
  // returns.
  profile.mc_version = "1.21.4";
  EXPECT_EQ(analyze(trace).issues[0].title, "Oldie crashed the game");
  profile.mc_version = "1.8.9";
  // The build is recognised by "legacy" in the version. The id stays culprit:oldie, while title
  // and explanation point to the other loader. The record is rebuilt from this entry on the next
  // call.
  mods[0].version = "1.0+legacy";
  a = analyze(trace);
  EXPECT_EQ(a.issues[0].id, "culprit:oldie");
  EXPECT_EQ(a.issues[0].title, "Oldie is made for another mod loader");
  EXPECT_EQ(a.issues[0].explanation, "This is its Legacy Fabric build - it can't run on this profile. Turn it off.");
}

TEST_F(CulpritRulesTest, ResourcePacksOnlyWhenNothingElseWasFound) {
  write("resourcepacks/only.zip", "x");
  // This pack is already off, so it is neither counted nor given an action: the detail says 1 and
  // the list holds only.zip.
  write("resourcepacks/off.zip.disabled", "x");
  // The exception has no stack frames and no mod is set up, so no culprit can be found and the
  // pack rule gets its turn.
  const auto a = analyze(
      "[12:00] [Render thread/INFO]: Reloading ResourceManager: vanilla, only.zip\n"
      "[12:00] [Render thread/ERROR]: Failed to reload\n"
      "java.lang.IllegalStateException: bad model\n");
  ASSERT_EQ(ids_of(a.issues), Ids{"packs-crash"});
  EXPECT_EQ(a.issues[0].title, "A resource pack broke the game while loading");
  EXPECT_EQ(a.issues[0].explanation, "Minecraft crashed while loading resource packs.");
  EXPECT_EQ(a.issues[0].fixes[0].label, "Turn resource packs off");
  EXPECT_EQ(a.issues[0].fixes[0].detail, "1 packs - turn them back on one by one to find the bad one");
  EXPECT_EQ(a.issues[0].fixes[0].actions,
            (std::vector<Action>{action::Disable{profile_dir() / "resourcepacks" / "only.zip", "only.zip"}}));
  // This text also mentions a resource pack error, but running out of memory is already a finding,
  // so the packs are left alone.
  EXPECT_EQ(ids("Error loading resource pack\njava.lang.OutOfMemoryError: Java heap space\n"), Ids{"oom"});
}

}  // namespace
