// The metadata texts of a mod jar: the text stands as fabric.mod.json (also
// in a nested jar it may name), as the Forge and NeoForge tomls and as
// quilt.mod.json of one jar, which the jar readers then read.

#include "fuzz_support.hpp"
#include "mod_jar_readers.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path jar = dori_fuzz::scratch_dir() / "mods" / "fuzz.jar";
  const std::string_view text = dori_fuzz::text_of(data, size);
  const std::string nested = dori_fuzz::zip_bytes({{"fabric.mod.json", text}});
  const std::string bytes = dori_fuzz::zip_bytes({{"fabric.mod.json", text},
                                                  {"META-INF/mods.toml", text},
                                                  {"META-INF/neoforge.mods.toml", text},
                                                  {"quilt.mod.json", text},
                                                  {"META-INF/jars/nested.jar", nested}});
  dori_fuzz::put_file(jar, bytes);
  dori_fuzz::read_mod_jar(jar, bytes);
  return 0;
}
