// What the cosmetics data reads from the service: server profile lists,
// emote animation documents (parsed, then sampled), shield box models and
// name style texts.

#include "dori/core/data/box_model.hpp"
#include "dori/core/data/emotes/animation.hpp"
#include "dori/core/data/server_profiles.hpp"
#include "dori/core/json.hpp"
#include "dori/core/shared/name_style.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace emotes = dori_core::data::emotes;
  const std::string_view text = dori_fuzz::text_of(data, size);
  (void)dori_core::data::server_profiles::parse(text);
  if (auto style = dori_core::shared::name_style::parse(text)) (void)dori_core::shared::name_style::to_text(*style);
  if (auto value = dori_core::parse_json(text)) {
    (void)dori_core::data::box_model::parse(*value);
    if (auto emote = emotes::parse_animation(*value, "fuzz")) {
      emotes::Pose pose{};
      for (double position : {-1.5, 0.0, 0.5, 1e9, static_cast<double>(emote->frame_count) - 0.25}) {
        (void)emote->sample(position, pose);
      }
    }
  }
  return 0;
}
