// A version's asset index as launch preparation reads it from its indexes
// folder, and the member-by-member reading of a parsed index.

#include "dori/core/env.hpp"
#include "dori/core/json.hpp"
#include "dori/core/launch/assets.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace launch = dori_core::launch;
  using dori_core::Json;
  const std::string_view text = dori_fuzz::text_of(data, size);

  static const dori_core::Env env = [] {
    dori_core::Env made;
    made.data_dir = dori_fuzz::scratch_dir() / "data";
    made.game_data_dir = dori_fuzz::scratch_dir() / "game";
    return made;
  }();
  // Without a checksum the file in place is taken as it is: nothing is fetched.
  static const Json version = {{"assetIndex", {{"id", "fuzz"}, {"url", "http://127.0.0.1:9/fuzz.json"}}}};
  dori_fuzz::put_file(env.game_data_dir / "gamedata" / "assets" / "indexes" / "fuzz.json", text);
  (void)launch::asset_index(env, version);

  const auto parsed = dori_core::parse_json(text);
  if (!parsed || !parsed->is_object()) return 0;
  const auto objects = parsed->find("objects");
  if (objects == parsed->end()) return 0;
  std::size_t cursor = 0;
  while (launch::next_asset_object(*objects, cursor)) {
  }
  return 0;
}
