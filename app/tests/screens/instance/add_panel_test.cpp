// Whether a catalogue hit counts as installed in the profile.
#include "dori/launcher/screens/profile/packs/add_panel.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dori_launcher::screens::instance::packs {
namespace {

using dori_core::instance::ContentKind;
using dori_core::instance::InstalledAsset;

TEST(HitInstalled, ARecordOfTheProjectElseForModsAJarNamedAfterTheSlug) {
  dori_core::modrinth::SearchHit hit;
  hit.project_id = "AANobbMI";
  hit.slug = "Sodium";
  InstalledAsset recorded;
  recorded.project_id = "AANobbMI";
  InstalledAsset other;
  other.project_id = "gvQqBUqZ";
  InstalledAsset unknown;  // a record without a project
  const struct {
    ContentKind kind;
    std::vector<InstalledAsset> records;
    std::vector<std::string> names;
    bool installed;
  } cases[] = {
      {ContentKind::Mod, {recorded}, {}, true},
      {ContentKind::ResourcePack, {other, recorded}, {}, true},
      {ContentKind::Mod, {other, unknown}, {}, false},
      {ContentKind::Mod, {}, {"sodium-fabric-0.6.0.jar"}, true},
      {ContentKind::Mod, {}, {"SODIUM.JAR"}, true},                       // any letter case
      {ContentKind::Mod, {}, {"sodium-0.6.0.jar.disabled"}, false},       // switched off
      {ContentKind::Mod, {}, {"sodium-0.6.0.zip"}, false},                // another extension
      {ContentKind::Mod, {}, {"my-sodium.jar"}, false},                   // must begin with the slug
      {ContentKind::Mod, {}, {"notes.txt", "sodium.jar"}, true},
      {ContentKind::ResourcePack, {}, {"sodium.jar", "sodium.zip"}, false},  // names count for mods only
      {ContentKind::ShaderPack, {}, {"sodium.jar"}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hit_installed(hit, c.kind, c.records, c.names), c.installed)
        << static_cast<int>(c.kind) << " " << (c.names.empty() ? "-" : c.names.back());
  }
  hit.slug.clear();  // without a slug every jar would match
  EXPECT_FALSE(hit_installed(hit, ContentKind::Mod, {}, {"a.jar"}));
}

}  // namespace
}  // namespace dori_launcher::screens::instance::packs
