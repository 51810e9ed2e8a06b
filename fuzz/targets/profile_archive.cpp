// A shared profile archive imported as a new profile; each import's profile
// is removed again.

#include "dori/core/instance/profile_archive.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  static const fs::path archive = dori_fuzz::scratch_dir() / "shared.zip";
  static const fs::path data_dir = dori_fuzz::scratch_dir() / "data";
  dori_fuzz::put_file(archive, dori_fuzz::text_of(data, size));
  (void)dori_core::instance::archive::import(data_dir, archive, "Shared");
  std::error_code ignored;
  fs::remove_all(data_dir / "instances", ignored);
  return 0;
}
