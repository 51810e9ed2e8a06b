// The service client's options.

#include "dori/launcher/common/services.hpp"

#include <gtest/gtest.h>

#include "dori/core/log_file.hpp"
#include "dori/testsupport/scoped_env.hpp"

namespace dori_launcher {
namespace {

using dori::testsupport::ScopedEnv;

TEST(ServiceOptions, TheAdminTokenComesOnlyFromTheEnvironment) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::string> env;
    std::optional<std::string> token;
    bool warned;
  };
  // dori.adminTokenX starts with the real key, so matching by prefix alone would warn wrongly. An
  // empty variable counts as no token, not as an empty one.
  const Case cases[] = {
      {"environment", {}, "s3cret", "s3cret", false},
      {"property ignored", {"-Ddori.adminToken=from-args"}, std::nullopt, std::nullopt, true},
      {"property beside the environment", {"-Ddori.adminToken=from-args"}, "s3cret", "s3cret", true},
      {"bare property", {"-Ddori.adminToken"}, std::nullopt, std::nullopt, true},
      {"a longer key is another property", {"-Ddori.adminTokenX=1"}, std::nullopt, std::nullopt, false},
      {"empty environment", {}, "", std::nullopt, false},
  };
  for (const Case& c : cases) {
    // Must be in place before service_options reads the environment, and it lives for one case
    // only.
    ScopedEnv env("DORI_ADMIN_TOKEN", c.env);
    ::testing::internal::CaptureStderr();
    const ServiceOptions options = service_options(c.args);
    dori_core::flush_log();  // the console copies are written
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(options.admin_token, c.token) << c.name;
    // Compared in both directions: a missing warning fails, and so does one that the case does not
    // expect.
    EXPECT_EQ(said.find("[WARN] Ignored the launcher property dori.adminToken") != std::string::npos, c.warned)
        << c.name << ": " << said;
    // Checked for every case, so neither a warning nor any other console line may carry the
    // property's value.
    EXPECT_EQ(said.find("from-args"), std::string::npos) << "the value is never repeated: " << said;
  }
}

}  // namespace
}  // namespace dori_launcher
