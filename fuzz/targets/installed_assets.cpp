// The installed-content lists: a profile's installed-mods.json, read against
// the files its mods folder holds, and a world's data pack list. A list read
// and written back must read and write again the same.

#include "dori/core/files/files.hpp"
#include "dori/core/instance/installed_assets.hpp"
#include "dori/core/modpack/world_datapacks.hpp"
#include "fuzz_support.hpp"

namespace {

namespace fs = std::filesystem;
using dori_fuzz::require;

// Compares the file after the first write with the file after the second, not with the fuzzed
// text, since the first write may already lay that text out differently. Both callables must work
// on the path given as file.
template <class Read, class Write>
void check_round_trip(const fs::path& file, const Read& read, const Write& write) {
  const auto list = read();
  // Input that yields no entries ends here and is not written back.
  if (list.empty()) return;
  require(bool(write(list)), "a content list read cannot be written");
  // Taken before the second write, which goes to the same path.
  const auto written = dori_core::files::read_file(file);
  const auto again = read();
  require(again.size() == list.size(), "a written content list reads back shorter");
  require(bool(write(again)), "a content list read back cannot be written");
  // Testing written first keeps a failed read from being dereferenced; a failed second read counts
  // as empty text.
  require(written && dori_core::files::read_file(file).value_or("") == *written,
          "a content list changes when read and written again");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace instance = dori_core::instance;
  namespace modpack = dori_core::modpack;
  using instance::ContentKind;
  // Runs once, on the first input, so both jars stay in place for later ones. Static storage also
  // lets the lambdas below use the path without capturing it.
  static const fs::path data_dir = [] {
    const auto dir = dori_fuzz::scratch_dir() / "data";
    const auto mods = instance::mods_dir(dir, "p");
    dori_fuzz::put_file(mods / "sodium.jar", "");
    dori_fuzz::put_file(mods / "iris.jar.disabled", "");
    return dir;
  }();
  static const fs::path datapacks = instance::saves_dir(data_dir, "p") / "world" / "datapacks";
  const std::string_view text = dori_fuzz::text_of(data, size);

  const fs::path mods_list = instance::installed_assets_file(data_dir, "p", ContentKind::Mod);
  dori_fuzz::put_file(mods_list, text);
  check_round_trip(
      mods_list, [] { return instance::read_installed_assets(data_dir, "p", ContentKind::Mod); },
      [](const auto& list) { return instance::write_installed_assets(data_dir, "p", ContentKind::Mod, list); });

  // The same input is tried again as the other list format.
  dori_fuzz::put_file(datapacks / ".dori-datapacks.json", text);
  check_round_trip(
      datapacks / ".dori-datapacks.json", [] { return modpack::read_world_datapacks(datapacks); },
      [](const auto& list) { return modpack::write_world_datapacks(datapacks, list); });
  return 0;
}
