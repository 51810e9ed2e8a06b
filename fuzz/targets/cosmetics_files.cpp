// The cosmetics files the launcher reads, each given the same input: the
// service's catalogue and the items of every kind drawn from it, a cape
// bundle of the cape library, a cloak's GIF frames, the skin library's
// index, the worn items, the emote wheel, cloak uploads and a player
// profile's skin record.

#include <filesystem>
#include <system_error>

#include "dori/core/data/auras.hpp"
#include "dori/core/data/cape_library/bundle.hpp"
#include "dori/core/data/cape_library/library.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/cloak_uploads.hpp"
#include "dori/core/data/emotes/emotes.hpp"
#include "dori/core/data/equip_file.hpp"
#include "dori/core/data/gif_frames.hpp"
#include "dori/core/data/kill_fx.hpp"
#include "dori/core/data/pets.hpp"
#include "dori/core/data/shields.hpp"
#include "dori/core/data/skin_library.hpp"
#include "dori/core/data/wear.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/env.hpp"
#include "dori/core/json.hpp"
#include "fuzz_support.hpp"

namespace {

namespace fs = std::filesystem;
namespace data = dori_core::data;

// The catalogue as the launcher installs a fresh one, then each kind's items.
void catalogue(const dori_core::Env& env, const dori_core::Json& document) {
  data::catalog::install(env, document);
  (void)data::catalog::load(env);
  (void)data::wear::catalog_items(env);
  (void)data::shields::all(env);
  (void)data::kill_fx::all(env);
  (void)data::auras::all(env);
  (void)data::pets::all(env);
  (void)data::emotes::catalog(env);
  (void)data::wings::list(env);
  (void)data::wings::store_collections(env);
}

// Records the service sends one by one, or in an array.
void records(const dori_core::Json& value) {
  const auto each = [](const dori_core::Json& record) {
    (void)data::cloak_uploads::upload_from_json(record);
    (void)data::cloak_uploads::community_from_json(record);
    (void)data::skin_library::profile_skin_texture(record);
    (void)data::wear::item_from(record);
  };
  each(value);
  if (value.is_array()) {
    for (const dori_core::Json& record : value) each(record);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static const dori_core::Env env = [] {
    dori_core::Env made;
    made.data_dir = dori_fuzz::scratch_dir() / "data";
    made.resources_dir = dori_fuzz::scratch_dir() / "resources";
    return made;
  }();
  const fs::path& dir = env.data_dir;
  const std::string_view input = dori_fuzz::text_of(bytes, size);

  (void)data::gif_frames::decode(input, 1);
  (void)data::gif_frames::decode_for_import(input, dori_canvas::codec::kOwnPicture, 64);

  std::error_code ignored;
  fs::remove_all(dir / "capes", ignored);
  const fs::path bundle = dir / "capes" / "cloak-0123abcd.rozedodi";
  dori_fuzz::put_file(bundle, input);
  (void)data::cape_library::read_bundle(bundle);
  (void)data::cape_library::validate_bundle(bundle, "frames.gif");
  (void)data::cape_library::list(env);

  dori_fuzz::put_file(dir / "skins" / "library.json", input);
  (void)data::skin_library::load(dir);
  (void)data::skin_library::equipped_id(dir);

  auto value = dori_core::parse_json(input);
  // The equipped-item files are read again for a while when they hold no
  // object, in case a writer is not done: only objects are written there.
  for (const char* name : {"cosmetics-wear.json", "cosmetics-emotes.json"}) {
    const fs::path file = data::equip_file::path(dir, name);
    if (value && value->is_object()) {
      dori_fuzz::put_file(file, input);
    } else {
      fs::remove(file, ignored);
    }
  }
  (void)data::wear::settings_text(data::wear::load_settings(dir));
  (void)data::emotes::slot(dir, 0);
  (void)data::emotes::slot_of(dir, "emote_wave");

  if (value) {
    records(*value);
    (void)data::emotes::read_wheel(*value);
    (void)data::wear::settings_from(*value);
    catalogue(env, std::move(*value));
  }
  return 0;
}
