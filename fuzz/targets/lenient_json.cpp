// The lenient reader of hand-written metadata (fabric.mod.json, a server's
// status reply): comments, trailing commas and raw control characters, and
// the text form of the values read.

#include "dori/core/modinfo/modinfo.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace modinfo = dori_core::modinfo;
  const auto value = modinfo::parse_json_lenient(dori_fuzz::text_of(data, size));
  if (!value) return 0;
  (void)modinfo::value_to_text(*value);
  for (const auto& member : *value) (void)modinfo::value_to_text(member);
  return 0;
}
