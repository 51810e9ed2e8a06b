/*
 * Lists the auras on offer and keeps, per data folder, which one is worn and how each is tuned.
 * The offers come from a built-in table overlaid with catalogue items of type "aura". The choice
 * and the looks share one JSON file, the worn id under "auraId" and the looks under "perAura".
 * set_equipped and save_look change that file through equip_file and then fire the changed()
 * signal; look values are put in range when they are read, not when they are saved.
 */
#include "dori/core/data/auras.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "builtin_offers.hpp"
#include "data/offer_lists.hpp"
#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/equip_file.hpp"
#include "dori/core/data/json.hpp"
#include "dori/core/env.hpp"
#include "dori/core/network/backend.hpp"
#include "dori/core/settings/json_file.hpp"
#include "dori/guards.hpp"
#include "dori/utf8.hpp"

namespace dori_core::data::auras {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "cosmetics-aura.json";
constexpr const char* kSaveFailed = "Couldn't save the aura settings";

// The position of a row matters: builtin_index gives it out and builtin_id turns it back into an
// id. Inserting, removing or reordering rows changes what an index handed out earlier means, while
// a new row at the end leaves the others alone. Ids have to be unique, since the lookups stop at
// the first match.
const std::vector<builtin_offers::Builtin>& builtins() {
  static const std::vector<builtin_offers::Builtin> list = {
    {"orbit", "Celestial Orbit", "Three tilted rings of stars circle you, each trailing a comet tail.", 0x7cc8ff, 0xb47cff},
    {"ember", "Ember Spiral", "Embers spiral up from your feet in a double helix and drift away as you move.", 0xffd36b, 0xff4a1c},
    {"frost", "Frost Halo", "A crown of glittering ice above your head and soft snow falling all around you.", 0xdff4ff, 0x7cc8ff},
    {"void", "Void Rift", "A pulsing rune circle at your feet pulls dark wisps in from all around.", 0x7a2bff, 0xff5cf0},
    {"storm", "Storm Sparks", "Lightning arcs crackle around your body and throw off bright sparks.", 0xffe14d, 0x6fe6ff},
    {"matrix", "Code Rain", "Glowing green code rains down a cylinder of light around you - digits and glyphs flicker as they fall.", 0xd8ffe0, 0x1fd65a},
    {"inferno", "Inferno", "A roaring column of fire licks up around you, white-hot at your feet, throwing sparks into the air.", 0xfff3b0, 0xe8320c},
    {"bloom", "Bloom", "Vines spiral up around you, leaf out and burst into glowing flowers while fireflies blink and petals drift down.", 0x9be36b, 0xff9ecf},
    {"heartbeat", "Heartbeat", "A ring of hearts pulses to a heartbeat around you as more hearts float up and fade.", 0xff9ecf, 0xff2d55},
    {"aurora", "Aurora", "Northern-lights curtains wave around you in green, cyan and violet, with stars rising through them.", 0x5cff9d, 0xb47cff},
    {"hologram", "Hologram", "A hexagon plate glows under you while scan rings sweep up your body, data glyphs orbit and bits of light rise.", 0x3ff0ff, 0x8a5cff},
    {"festive", "Festive", "A garland of Christmas lights spirals up around you, baubles circle, a star shines above and snow drifts down.", 0xff3b3b, 0x3bd16f},
    {"seraph", "Seraph", "A golden halo floats above your head, soft light falls around you and glowing feathers drift down, rocking as they fall.", 0xfff4d6, 0xffc23d},
    {"sakura", "Sakura Storm", "Cherry-blossom petals whirl up around you in a spiral of wind while blossoms circle your feet.", 0xffe3ee, 0xff6fa8},
    {"galaxy", "Galaxy", "A spiral galaxy turns at your feet - star arms, glowing nebula clouds, rising star dust and shooting stars overhead.", 0xc4e6ff, 0xa64dff},
    {"crystal", "Amethyst", "Crystals float around you, slowly turning and flashing in the light, shedding sparkles over a ring of small crystals.", 0xf3e2ff, 0x9447ff},
    {"soul", "Soulfire", "Soul flames circle you like will-o'-wisps, trailing ghostly smoke above a ring of flickering blue flames.", 0xd6fff9, 0x1fb3d1},
    {"butterfly", "Butterflies", "Glowing butterflies flutter around you on looping paths, wings beating, dropping glitter as they fly.", 0x8ff7ff, 0xb46cff},
    {"bass", "Bass Drop", "An equalizer ring bounces around your feet to a beat - every kick sends a shockwave across the ground.", 0x3ff0ff, 0xff3fd8},
    {"firework", "Fireworks", "Rockets launch around you and burst overhead into peonies, rings and golden willows that crackle as they fall.", 0xffe17a, 0xff4d6d},
    {"dragon", "Yin & Yang", "Two spirit dragons, one of light and one of shadow, chase each other around you above a turning yin-yang, breathing sparks.", 0xfff6e6, 0x7a5cff},
    {"ribbon", "Silk Ribbons", "Ribbons of light twist and ripple around you like a dancer's silk, shedding shimmering dust.", 0xffa6e6, 0x7b8cff},
    {"raincloud", "Rain Cloud", "A little rain cloud follows you around - rain splashes at your feet and now and then a lightning bolt strikes beside you.", 0xbfe3ff, 0x5c7cff},
    {"koi", "Koi Pond", "A glowing pond spreads at your feet - koi circle through it, lily pads drift and ripples spread across the water.", 0xff7a2e, 0xfff4ea},
    {"blades", "Spirit Blades", "Spectral swords hover tip-down in a ring around you, and one by one dive into the ground in a burst of sparks.", 0xeaf6ff, 0x5aa8ff},
    {"lantern", "Sky Lanterns", "Paper sky lanterns rise glowing around you from a ring of flickering tea lights.", 0xffd27a, 0xff7a2e},
    {"chrono", "Timekeeper", "A clock dial turns at your feet with its hands sweeping round, gyroscope rings spin around you and gears turn above your shoulders.", 0xffe3a3, 0x4dd8ff},
    {"pyjama", "Pyjama", "Bedtime: a crescent moon rocks over your head, a ring of stars twinkles round it, sleepy Zzz float up and little clouds drift at your feet - in any colour you like.", 0xffe9a8, 0x7c8cff},
    {"lucky", "Lucky", "Lucky blocks circle you and burst into spinning gold coins, with gold dust rising over a golden glow.", 0xffd23f, 0xc9b0ff},
    {"payday", "Payday", "Banknotes flutter down around you, turning over as they fall, while a few more wind round you - chunky pixel bills, nothing else.", 0xa6ee9a, 0x3fbf5f},
    {"cosmos", "Pixel Cosmos", "A tilted band of star dust circles your waist, comets streak round you with tails of little cubes and a small cube moon goes round with them.", 0xffe9a8, 0x8c7bff},
    {"runes", "Arcane Runes", "Four runes circle you at chest height, motes of light stream in from all around and a rune circle lights up at your feet, sign after sign.", 0x9cfbff, 0xc77dff},
    {"toxic", "Toxic Slime", "Little slime cubes hop around you and squash flat where they land in a splash of drops, leaving puddles behind.", 0xb6ff4d, 0x3fbf2e},
    {"stacker", "Stacker", "Pieces of four blocks wind round you, turning in quarter steps - one after another they come apart into their blocks and snap back together.", 0x35d6f2, 0xf7d038},
    {"satellite", "Satellite", "A little satellite - a body and two solar panels, a light blinking on top - circles you on a tilted orbit and leaves a neat dotted trail.", 0x7fe3ff, 0x2f6bd9},
    {"dominoes", "Dominoes", "A ring of dominoes stands round your feet and topples one after another - the wave runs all the way round while a second one stands them up again behind it.", 0x35d6f2, 0xb06bff},
    {"isles", "Sky Isles", "Tiny floating islands bob round your feet - grass on earth on a tip of stone, with trees, flowers and a boulder - and crumbs of earth fall from them.", 0x6cc24a, 0x3f9e3a},
  };
  return list;
}

// When nothing usable is found under the key the value is 1.0, so an entry may hold just some of
// the settings.
float look_value(const Json& entry, const char* key) {
  const auto value = catalog::number(entry, key);
  return value ? static_cast<float>(*value) : 1.0f;
}

// Not finite gives 1.0; otherwise held within the range.
float held(float value, float low, float high) { return std::isfinite(value) ? std::clamp(value, low, high) : 1.0f; }

// Writes the four keys that look() reads back, so a key renamed here has to be renamed there as
// well. The numbers go out as they are, without held().
Json look_object(const AuraLook& look) {
  Json out = Json::object();
  out["size"] = json::from_f32(look.size);
  out["speed"] = json::from_f32(look.speed);
  out["density"] = json::from_f32(look.density);
  out["color"] = look.color;
  return out;
}

}  // namespace

// One signal for the whole process, made on first use, so subscribing does not depend on the order
// of static initialisation.
ChangeSignal& changed() {
  static ChangeSignal signal;
  return signal;
}

// Colours come in two forms. With the kCustomColor bit set the value keeps its low 25 bits;
// without it the value is a number from 0 to 10, and anything else falls back to 0. So 7 stays 7,
// while -1, which has every bit set, becomes 0x1FFFFFF.
std::int32_t normalized_color(std::int32_t value) {
  if ((value & kCustomColor) != 0) return value & 0x1FFFFFF;
  return value >= 0 && value <= 10 ? value : 0;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> builtin_colors(std::string_view aura_id) {
  for (const auto& b : builtins()) {
    if (aura_id == b.id) return std::pair(b.main, b.second);
  }
  return std::nullopt;
}

std::optional<std::uint32_t> builtin_index(std::string_view aura_id) {
  const auto& list = builtins();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (aura_id == list[i].id) return static_cast<std::uint32_t>(i);
  }
  return std::nullopt;
}

// Undoes builtin_index; an index past the end gives nothing. The view points at a string literal,
// so it stays valid for the whole run.
std::optional<std::string_view> builtin_id(std::uint32_t index) {
  const auto& list = builtins();
  if (index >= list.size()) return std::nullopt;
  return std::string_view(list[index].id);
}

// An accent is 0.7 of the main and 0.3 of the second colour unless the catalogue item brings its
// own. For "orbit" red is 0.7 * 124 + 0.3 * 180 = 140.8, rounded to 141, green is 177.2, rounded
// to 177, and blue is 255, which gives "#8db1ff". The price is 2000 when the catalogue names none.
std::vector<Aura> all(const Env& env) {
  return builtin_offers::list<Aura>(catalog::items_of_type(env, "aura"), "aura_", builtins(), 0.7f, 0.3f, 2000);
}

std::optional<Aura> find(const Env& env, std::string_view aura_id) {
  return offer_lists::find(all(env), aura_id);
}

std::vector<Aura> in_store(const Env& env) {
  return offer_lists::in_store(all(env));
}

// Ownership is asked for under the catalogue id, so the bare id gets its prefix back.
bool is_owned(std::string_view aura_id) { return network::backend()->is_owned("aura_" + std::string(aura_id)); }

std::optional<std::string> equipped(const fs::path& data_dir) {
  // With both environment variables set and the name valid UTF-8, the name overrides the file and
  // is not compared with the built-in list.
  const char* tour_aura = std::getenv("DORI_TOUR_AURA");
  if (std::getenv("DORI_LAUNCHER_TOUR") != nullptr && tour_aura != nullptr && dori::utf8::valid(tour_aura)) {
    return std::string(tour_aura);
  }
  return catalog::text(equip_file::read(data_dir, kFileName), "auraId");
}

dori::Status set_equipped(const Env& env, const std::optional<std::string>& aura_id) {
  dori::thread::note_blocking("auras::set_equipped", env.data_dir.native());
  // Putting an aura on marks the locker; taking one off skips this step.
  if (aura_id) settings::mark_locker_show(env.data_dir, "aura");
  // Taking the aura off stores null under the key instead of removing it, and the looks under
  // "perAura" are not touched.
  auto saved = equip_file::update(
      env, kFileName, [&](Json& document) { document["auraId"] = aura_id ? Json(*aura_id) : Json(nullptr); },
      kSaveFailed);
  // Listeners are told after the file is written, so one that reads it back finds the new choice;
  // a failed save is not announced.
  if (saved) changed().notify();
  return saved;
}

// Without an entry for the aura the result is the default look. Values out of range are pulled to
// the nearest bound: a stored size of 3 comes back as 1.6 and a speed of 0 as 0.25.
AuraLook look(const fs::path& data_dir, std::string_view aura_id) {
  const Json document = equip_file::read(data_dir, kFileName);
  const Json* entry = equip_file::find_entry(document, "perAura", aura_id);
  if (!entry) return {};
  AuraLook out;
  out.size = held(look_value(*entry, "size"), 0.5f, 1.6f);
  out.speed = held(look_value(*entry, "speed"), 0.25f, 2.5f);
  out.density = held(look_value(*entry, "density"), 0.25f, 2.0f);
  std::int64_t color = 0;
  if (auto it = entry->find("color"); it != entry->end()) color = json::as_i64(*it).value_or(0);
  // The number is cut to its low 32 bits before it is normalised, so 4294967303 (2^32 + 7) comes
  // out as 7.
  out.color = normalized_color(static_cast<std::int32_t>(static_cast<std::uint32_t>(color)));
  return out;
}

dori::Status save_look(const Env& env, std::string_view aura_id, const std::optional<AuraLook>& look) {
  std::optional<Json> entry;
  // A look equal to the defaults is passed on as no entry, just like no look at all; look()
  // answers a missing entry with those same defaults.
  if (look && *look != AuraLook{}) entry = look_object(*look);
  auto saved = equip_file::update_entry(env, kFileName, "perAura", aura_id, std::move(entry), kSaveFailed);
  if (saved) changed().notify();
  return saved;
}

// Writes the document as given, without putting values in range and without firing changed().
dori::Status save(const Env& env, const Json& document) {
  return equip_file::save(env, kFileName, document, kSaveFailed);
}

}  // namespace dori_core::data::auras
