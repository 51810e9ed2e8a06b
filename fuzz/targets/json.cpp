// The JSON reader every record goes through, strict and plain, and the two
// writers: whatever they write must read back and write again unchanged.

#include "dori/core/gson.hpp"
#include "dori/core/json.hpp"
#include "fuzz_support.hpp"

namespace {

using dori_core::Json;
using dori_fuzz::require;
namespace gson = dori_core::gson;

// The written text reads back, and the value read writes the same text.
void check_round_trip(const std::string& written, std::string (*write)(const Json&)) {
  Json again;
  require(gson::parse_strict(written, again), "written JSON does not read back");
  require(write(again) == written, "written JSON changes when read and written again");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = dori_fuzz::text_of(data, size);
  (void)dori_core::parse_json(text);
  Json value;
  if (!gson::parse_strict(text, value)) return 0;
  check_round_trip(gson::to_json_string(value), gson::to_json_string);
  check_round_trip(gson::to_file_text(value), gson::to_file_text);
  return 0;
}
