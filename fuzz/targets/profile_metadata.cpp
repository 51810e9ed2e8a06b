// dori-profile.json of a shared profile archive; what it reads must write
// and read back the same.

#include "dori/core/instance/profile_archive.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using dori_core::instance::ExportedMetadata;
  const auto read = ExportedMetadata::parse(dori_fuzz::text_of(data, size));
  if (!read) return 0;
  dori_fuzz::require(ExportedMetadata::parse(read->to_text()) == read, "profile metadata reads back otherwise");
  return 0;
}
