// Where the launcher finds its resources and Java runtime, and what the
// runtime's release file says.

#include "dori/launcher/common/folders.hpp"

#include <gtest/gtest.h>

namespace dori_launcher::folders {
namespace {

// Resources lie beside the running executable and the runtime beside the first launcher, unless an
// input overrides them. For /x/bin/next started from /opt/dori/dori-launcher that gives
// /x/bin/resources but /opt/dori/runtime.
TEST(Folders, ResourcesAndRuntimeByWhatIsGiven) {
  struct Case {
    const char* name;
    // In order: the running executable, the launcher that started an installed build,
    // dori.resources, dori.installedJava and JAVA_HOME. A filled second value is what makes it an
    // installed build, and decides which of the two Java settings counts.
    Inputs in;
    const char* resources;
    const char* runtime;
  };
  const Case cases[] = {
      {"a plain folder", {"/opt/dori/dori-launcher", {}, {}, {}, {}}, "/opt/dori/resources", "/opt/dori/runtime"},
      {"JAVA_HOME without an installed build",
       {"/opt/dori/dori-launcher", {}, {}, {}, "/usr/lib/jvm/21"},
       "/opt/dori/resources",
       "/usr/lib/jvm/21"},
      {"an empty JAVA_HOME counts as unset", {"/opt/dori/dori-launcher", {}, {}, {}, ""}, "/opt/dori/resources",
       "/opt/dori/runtime"},
      {"an installed build ignores JAVA_HOME",
       {"/home/u/.dado-divovu/launcher-native/2.0/bin/next", "/opt/dori/dori-launcher", {}, {}, "/usr/lib/jvm/21"},
       "/home/u/.dado-divovu/launcher-native/2.0/bin/resources",
       "/opt/dori/runtime"},
      {"dori.installedJava for an installed build",
       {"/x/bin/next", "/opt/dori/dori-launcher", {}, "/opt/java", {}},
       "/x/bin/resources",
       "/opt/java"},
      {"an empty dori.installedJava", {"/x/bin/next", "/opt/dori/dori-launcher", {}, "", {}}, "/x/bin/resources",
       "/opt/dori/runtime"},
      {"dori.installedJava without an installed build is ignored",
       {"/opt/dori/dori-launcher", {}, {}, "/opt/java", {}},
       "/opt/dori/resources",
       "/opt/dori/runtime"},
      {"dori.resources wins; the runtime is chosen as before",
       {"/opt/dori/dori-launcher", {}, "/srv/res", {}, "/usr/lib/jvm/17"},
       "/srv/res",
       "/usr/lib/jvm/17"},
      {"no executable path", {"", {}, {}, {}, {}}, "resources", "runtime"},
  };
  for (const Case& c : cases) {
    // The settings are passed in as values, so the JAVA_HOME of the machine running the tests has
    // no say in these cases.
    const Located got = locate(c.in);
    EXPECT_EQ(got.resources, c.resources) << c.name;
    EXPECT_EQ(got.runtime, c.runtime) << c.name;
  }
}

TEST(Folders, TheExecutableIsThisProgram) {
  const std::filesystem::path exe = executable();
  ASSERT_FALSE(exe.empty());
  // Tied to the name of the test program: renaming its build target means changing this text too.
  EXPECT_EQ(exe.filename(), "dori_launcher_tests");
}

// The first line that starts with JAVA_VERSION= decides, even when its value has no quotes: the
// quoted "8" on the line after it is not used instead. A missing closing quote takes the rest of
// the text, while a leading space or a longer key such as JAVA_VERSION_DATE is no match.
TEST(Folders, TheJavaVersionOfAReleaseFile) {
  struct Case {
    const char* text;
    std::optional<std::string> version;
  };
  const Case cases[] = {
      {"IMPLEMENTOR=\"Eclipse\"\nJAVA_VERSION=\"17.0.9+9\"\nOS_NAME=\"Linux\"\n", "17.0.9+9"},
      {"JAVA_VERSION=\"21.0.5\"\r\nJAVA_VERSION=\"8\"\r\n", "21.0.5"},
      {"JAVA_VERSION=\"21", "21"},
      {"JAVA_VERSION=21.0.5\nJAVA_VERSION=\"8\"\n", std::nullopt},
      {"JAVA_VERSION_DATE=\"2024-01-16\"\n", std::nullopt},
      {" JAVA_VERSION=\"21\"\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(java_version(c.text), c.version) << c.text;
}

// The feature version is the leading number, but for the old 1.x scheme it is the second:
// 1.8.0_392 gives 8, while a lone 1 stays 1. Text without a leading number gives 0, and so does
// 99999999999, which is more than 32 bits can hold.
TEST(Folders, TheFeatureVersion) {
  struct Case {
    const char* version;
    std::uint32_t feature;
  };
  for (const Case& c : {Case{"21.0.5", 21}, Case{"17.0.9+9", 17}, Case{"21", 21}, Case{"22-ea", 22},
                        Case{"1.8.0_392", 8}, Case{"1.8", 8}, Case{"1", 1}, Case{"+17", 17}, Case{"+", 0}, Case{"", 0},
                        Case{"x.1", 0}, Case{"99999999999", 0}}) {
    EXPECT_EQ(java_feature(c.version), c.feature) << c.version;
  }
}

}  // namespace
}  // namespace dori_launcher::folders
