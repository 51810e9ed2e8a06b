// The arcade's JSON reader (its save file, the party's messages from other
// players): whatever it reads, its compact text reads back to the same text.

#include <cstdlib>

#include "dori/world/gson.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace gson = dori_world::gson;
  const auto object = gson::parse_object(dori_fuzz::text_of(data, size));
  if (!object) return 0;
  std::string text;
  gson::write_object(text, *object);
  const auto again = gson::parse_object(text);
  if (!again) std::abort();
  std::string text_again;
  gson::write_object(text_again, *again);
  if (text_again != text) std::abort();
  for (const gson::Member& m : object->members()) {
    (void)m.value.as_long();
    (void)object->get_number(m.name);
    (void)object->get_bool(m.name);
  }
  return 0;
}
