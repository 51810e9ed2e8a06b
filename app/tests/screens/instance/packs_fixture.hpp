#pragma once
// The content tabs' tests: the loopback catalogue with a temporary home,
// small real jars, catalogue versions, and pumping the UI's tasks.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/zip_fixture.hpp"
#include "dori/ui/ui/ui.hpp"
#include "modrinth/fixture.hpp"
#include "pump_tasks.hpp"

namespace packs_test {

using dori::testsupport::Reply;

// A jar in `dir` holding this fabric.mod.json and any other members.
inline std::filesystem::path jar(const std::filesystem::path& dir, const std::string& name, const std::string& json,
                                 std::vector<dori::testsupport::ZipMember> more = {}) {
  std::filesystem::create_directories(dir);
  more.push_back({"fabric.mod.json", json});
  dori::testsupport::write_zip(dir / name, more);
  return dir / name;
}

class CatalogueTest : public modrinth_test::CatalogueTest {
 protected:
  dori::testsupport::TempHome home;
};

// A catalogue version of a project, as the replies carry it.
inline std::string version_json(const std::string& id, const std::string& project, const std::string& number,
                                const std::string& date = "2024-01-01T00:00:00Z") {
  return R"({"id":")" + id + R"(","project_id":")" + project + R"(","version_number":")" + number +
         R"(","game_versions":["1.21.1"],"loaders":["fabric"],"date_published":")" + date + R"(","files":[]})";
}

// Runs the UI's posted tasks until `done` holds, for 20 s at the most.
template <class P>
void pump_until(dori_ui::ui::Ui& ui, P done) {
  ASSERT_TRUE(launcher_test::pump_until(ui, done));
}

}  // namespace packs_test
