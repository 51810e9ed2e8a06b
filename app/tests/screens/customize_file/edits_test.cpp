// The Customize page's two edits of the in-memory Customize document: the
// order members keep, the sections they make and what they replace.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../installed_app.hpp"
#include "dori/launcher/screens/customize/file/documents.hpp"
#include "dori/launcher/screens/customize/file/edits.hpp"
#include "dori/system/properties.hpp"
#include "dori/testsupport/scoped_env.hpp"
#include "dori/testsupport/temp_home.hpp"

namespace dori_launcher::screens::customize_file {
namespace {

namespace fs = std::filesystem;
using dori_core::Json;

// The fields are built in declaration order, so the folder and the app over it exist before the
// constructor body runs. The document itself is loaded at the first access, after the file has
// been written.
struct Document {
  dori::testsupport::TempDir dir;
  fs::path data = dir / "data";
  launcher_test::InstalledApp app{data};
  dori::testsupport::ScopedEnv look{dori_system::properties::env_name("dori.screenLook"), std::nullopt};

  explicit Document(const std::string& file) {
    // Any document an earlier test loaded has to go first, or the edits would hit that one instead
    // of this file. An empty text leaves the folder without a screens.json.
    forget_documents();
    if (!file.empty()) dori::testsupport::write_file(data / "config" / "screens.json", file);
  }
  ~Document() { forget_documents(); }
  // Returns a copy, and the reference to the document ends with this statement. Holding it longer
  // would make the next set or remove a second access, which is a fault.
  Json whole() { return *screens_document(data); }
  std::vector<std::string> keys(const Json& object) {
    std::vector<std::string> out;
    for (const auto& [key, value] : object.items()) out.push_back(key);
    return out;
  }
};

using Keys = std::vector<std::string>;

TEST(CustomizeEdits, SetKeepsEachKeysPlace) {
  Document d(R"({"pause": {"dim": 40, "tint": "#08080B"}})");
  set(d.data, "pause", "accent", Json("#E0262E"));
  EXPECT_EQ(d.keys(d.whole()["pause"]), (Keys{"dim", "tint", "accent"}));
  set(d.data, "pause", "dim", Json(120));
  // Setting a key that exists changes its value where it stands: dim goes from 40 to 120 and stays
  // first.
  EXPECT_EQ(d.keys(d.whole()["pause"]), (Keys{"dim", "tint", "accent"}));
  EXPECT_EQ(d.whole()["pause"]["dim"], 120);
  EXPECT_FALSE(fs::exists(d.data / "config" / "screens.json.tmp")) << "an edit writes nothing";
}

TEST(CustomizeEdits, RemoveAndTheSectionsItMakes) {
  Document d(R"({"pause": {"dim": 40, "tint": "#08080B"}})");
  // There is no blur here, so the removal must leave both members as they were.
  remove(d.data, "pause", "blur");
  EXPECT_EQ(d.whole()["pause"], (Json{{"dim", 40}, {"tint", "#08080B"}}));
  remove(d.data, "pause", "dim");
  EXPECT_EQ(d.keys(d.whole()["pause"]), (Keys{"tint"}));
  remove(d.data, "lists", "cards");
  EXPECT_EQ(d.whole()["lists"], Json::object()) << "a missing section is made empty";
  // The file held pause alone. Loading appended version and title, and the removal from the absent
  // lists added that section last.
  EXPECT_EQ(d.keys(d.whole()), (Keys{"pause", "version", "title", "lists"}));
}

TEST(CustomizeEdits, AMemberThatIsNoObjectBecomesASectionInItsPlace) {
  Document d(R"({"a": 1, "title": "old", "b": 2})");
  set(d.data, "title", "font", Json("Sora"));
  // The text "old" gives way to a section between a and b. The missing version and pause are
  // appended at load.
  EXPECT_EQ(d.keys(d.whole()), (Keys{"a", "title", "b", "version", "pause"}));
  EXPECT_EQ(d.whole()["title"], (Json{{"font", "Sora"}}));
}

TEST(CustomizeEdits, AnUnreadableFileStartsANewDocument) {
  Document d("{not json");
  set(d.data, "loading", "logo", Json(false));
  // The text that can't be parsed counts as an empty object, so the three standard members come
  // first and the new section follows.
  EXPECT_EQ(d.keys(d.whole()), (Keys{"version", "title", "pause", "loading"}));
  EXPECT_EQ(d.whole()["loading"], (Json{{"logo", false}}));
}

}  // namespace
}  // namespace dori_launcher::screens::customize_file
