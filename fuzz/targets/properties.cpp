// Java .properties text (the game's and the launcher's own), and the writer:
// a file written from what was read must read back to the same entries.

#include "dori/system/properties.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace properties = dori_system::properties;
  const properties::Properties read = properties::parse(dori_fuzz::text_of(data, size));
  const properties::Properties again = properties::parse(read.write("fuzz"));
  dori_fuzz::require(again.entries().size() == read.entries().size(), "a written properties file lost keys");
  for (const auto& [key, value] : read.entries())
    dori_fuzz::require(again.get(key) == value, "a written properties file reads back otherwise");
  return 0;
}
