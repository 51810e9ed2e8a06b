// A mod jar as the mods folder scan, the import and a modpack read it.

#include "fuzz_support.hpp"
#include "mod_jar_readers.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path jar = dori_fuzz::scratch_dir() / "mods" / "fuzz.jar";
  const std::string_view bytes = dori_fuzz::text_of(data, size);
  dori_fuzz::put_file(jar, bytes);
  dori_fuzz::read_mod_jar(jar, bytes);
  return 0;
}
