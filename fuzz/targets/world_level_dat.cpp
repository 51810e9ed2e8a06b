// A world's level.dat as the worlds list reads it: the NBT tree with the
// limits of a level (the inflated bytes a level.dat may have), the world's
// summary, the saves folder's list and the search for the world's folder in
// an unpacked import. The input is the file, or the plain tag stream it is
// made of.

#include <filesystem>
#include <system_error>

#include "dori/core/nbt.hpp"
#include "dori/core/world/importer.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  namespace nbt = dori_core::nbt;
  namespace importer = dori_core::world::importer;
  static const fs::path saves = dori_fuzz::scratch_dir() / "saves";
  static const fs::path nested = dori_fuzz::scratch_dir() / "unpacked";
  static const bool made = [] {
    // A world beside the fuzzed one, so the list has something to order.
    dori_fuzz::put_file(saves / "Beside" / "level.dat", dori_fuzz::as_gzip(std::string("\x0A\x00\x00\x00", 4)));
    return true;
  }();
  (void)made;

  const std::string_view input = dori_fuzz::text_of(data, size);
  const std::string file = dori_fuzz::as_gzip(input);
  if (!input.starts_with("\x1F\x8B")) {
    nbt::BytesSource source(input);
    // As the summaries read it: only the scalars of the root and of Data.
    nbt::Stream stream(source, {.bytes = importer::kMaxLevelBytes, .tags = 10'000});
    (void)nbt::read_root_scalars(stream, "Data");
  }

  dori_fuzz::put_file(saves / "World" / "level.dat", file);
  (void)importer::world_summary(saves / "World");
  (void)importer::last_played(saves / "World");
  const auto worlds = importer::list_worlds(saves);
  dori_fuzz::require(worlds.size() <= 2, "list_worlds gave more worlds than the saves folder holds");

  // An unpacked zip: the world two levels down, beside a folder of macOS
  // leftovers holding another copy.
  dori_fuzz::put_file(nested / "pack" / "__MACOSX" / "level.dat", file);
  dori_fuzz::put_file(nested / "pack" / "My World" / "level.dat", file);
  const auto root = importer::find_world_root(nested);
  dori_fuzz::require(root && *root && (*root)->filename() == "My World", "find_world_root missed the world");
  return 0;
}
