// Name styles: a style's text form, alone and as the name-style.json record
// holds it. A style that reads is written so that it reads back the same.

#include "dori/core/json.hpp"
#include "dori/core/modinfo/modinfo.hpp"
#include "dori/core/shared/name_style.hpp"
#include "fuzz_support.hpp"

namespace {

void round_trip(std::string_view text) {
  namespace name_style = dori_core::shared::name_style;
  const auto style = name_style::parse(text);
  if (!style) return;
  const auto again = name_style::parse(name_style::to_text(*style));
  dori_fuzz::require(again && *again == *style, "a written name style read back otherwise");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = dori_fuzz::text_of(data, size);
  round_trip(text);
  if (const auto record = dori_core::parse_json(text); record && record->is_object()) {
    if (const auto style = record->find("style"); style != record->end()) {
      if (const auto form = dori_core::modinfo::value_to_text(*style)) round_trip(*form);
    }
  }
  return 0;
}
