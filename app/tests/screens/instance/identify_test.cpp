/*
 * Checks how jars without a record are looked up in the catalogue by their hash, and what becomes
 * of the names in the tab's shared `identifying` set. The same two files are handed over three
 * times, against a failing, an empty and a matching answer. A failure takes their names out of the
 * set again, an answer without a match leaves them in, and a match writes a record and refreshes
 * the list.
 */
#include "dori/launcher/screens/profile/packs/identify.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "dori/core/download/download.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/launcher/widgets/background.hpp"
#include "dori/ui/ui/ui.hpp"
#include "packs_fixture.hpp"

namespace dori_launcher::screens::instance::packs {
namespace {

namespace fs = std::filesystem;
using dori_core::instance::ContentKind;
using dori_ui::ui::Ui;
using packs_test::jar;
using packs_test::pump_until;
using packs_test::Reply;
using packs_test::version_json;

using AutoIdentify = packs_test::CatalogueTest;

TEST_F(AutoIdentify, AFailureHandsTheFilesBackAndAFindRefreshesTheList) {
  const fs::path data = home.data_dir();
  const fs::path mods = data / "instances" / "p1" / "mods";
  // The file is disabled on disk, yet its record is expected below under "known.jar", without the
  // suffix.
  const auto known = jar(mods, "known.jar.disabled", R"({"id":"known"})");
  const auto other = jar(mods, "other.jar", R"({"id":"other"})");

  auto tab = std::make_shared<PackTab>();
  tab->profile.id = "p1";
  tab->folder = mods;
  Ui ui;
  int refreshes = 0;
  *tab->list = std::pair(ui.region(), std::make_shared<const std::function<void(Ui&)>>([&](Ui&) { ++refreshes; }));
  const PackTabPtr shared = tab;
  // Every run starts from the same three names. "elsewhere.jar" is not among the files handed
  // over, so no outcome may remove it.
  const auto identify = [&] {
    *tab->identifying = {"known.jar.disabled", "other.jar", "elsewhere.jar"};
    const auto job = widgets::completions::last_id();
    auto_identify(ui, shared, {known, other}, data);
    pump_until(ui, [&] { return widgets::completions::waiting_after(job) == 0; });
  };

  server.route("POST", "/v2/version_files", Reply::json("{}", 503));
  identify();
  // Both files asked about are out of the set and can be tried again later.
  EXPECT_EQ(*tab->identifying, std::set<std::string>{"elsewhere.jar"});
  EXPECT_EQ(refreshes, 0);

  server.route("POST", "/v2/version_files", Reply::json("{}"));
  identify();
  EXPECT_EQ(tab->identifying->size(), 3u);  // not asked about again while the tab lives
  EXPECT_EQ(refreshes, 0);

  // The answer is keyed by SHA-1, so the hash must come from the very file handed over.
  // "other.jar" gets no entry and stays unrecorded.
  const std::string hash = *dori_core::download::sha1_file(known);
  server.route("POST", "/v2/version_files", Reply::json("{\"" + hash + "\":" + version_json("v1", "P1", "1.0") + "}"));
  server.route("GET", "/v2/projects", Reply::json(R"([{"id":"P1","slug":"known","title":"Known","description":"d"}])"));
  identify();
  EXPECT_EQ(refreshes, 1);
  const auto records = dori_core::instance::read_installed_assets(data, "p1", ContentKind::Mod);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].filename, "known.jar");
  // One request per run: both files travel together, and the 503 was not retried.
  EXPECT_EQ(server.count("POST", "/v2/version_files"), 3u);
}

}  // namespace
}  // namespace dori_launcher::screens::instance::packs
