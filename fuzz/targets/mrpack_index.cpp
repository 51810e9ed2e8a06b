// A modpack's modrinth.index.json, read from its .mrpack archive, and the
// file paths it names checked as the install checks them.

#include "dori/core/modpack/modpack.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace modpack = dori_core::modpack;
  static const std::filesystem::path pack = dori_fuzz::scratch_dir() / "fuzz.mrpack";
  dori_fuzz::put_file(pack, dori_fuzz::zip_bytes({{"modrinth.index.json", dori_fuzz::text_of(data, size)}}));
  const auto index = modpack::read_mrpack(pack);
  if (!index) return 0;
  for (const modpack::MrpackFile& file : index->files) {
    if (auto target = modpack::safe_join(dori_fuzz::scratch_dir(), file.path))
      (void)modpack::disabled_path(*target);
  }
  return 0;
}
