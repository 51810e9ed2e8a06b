// A schematic file's picture as the Schematics tab draws it, for each of the
// three formats the tab shows: Litematica, Sponge (WorldEdit) and the
// launcher's own. The input is the file, or the plain stream its gzip layer
// holds.

#include <filesystem>

#include "dori/launcher/screens/profile/schem_preview/schem_preview.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  namespace schem_preview = dori_launcher::screens::instance::schem_preview;
  static const fs::path dir = dori_fuzz::scratch_dir() / "schematics";
  const std::string file = dori_fuzz::as_gzip(dori_fuzz::text_of(data, size));
  for (const char* name : {"build.litematic", "build.schem", "build.verezevev"}) {
    const fs::path path = dir / name;
    dori_fuzz::put_file(path, file);
    if (auto picture = schem_preview::preview(path)) {
      dori_fuzz::require(picture->width() > 0 && picture->height() > 0, "a preview picture without pixels");
    }
  }
  return 0;
}
