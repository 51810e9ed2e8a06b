/*
 * Makes the still picture of an aura that a card shows. render_card_frame looks in the picture
 * cache first; on a miss it creates a fresh aura, has card_frame_picture run and paint it, and
 * stores the result under the key from card_key. The aura is advanced through three seconds of
 * effect time before a single frame is drawn, with the fixed camera of card_draw_list. The seed
 * kept in the two atomics is shared by all threads and replaces the aura's own random source while
 * it is set.
 */
#include "dori/ui/effects/aura.hpp"

#include <atomic>

#include "dori/canvas/context.hpp"
#include "dori/core/data/auras.hpp"
#include "dori/ui/aura_fx/render.hpp"
#include "dori/ui/effects/aura/aura.hpp"

namespace dori_ui::effects {

namespace {

constexpr double kTan15 = 0.2679491924311227;
constexpr double kCardDistance = 95;
constexpr double kCloseZoom = 1.5;
// Has to stay the position of PYJAMA in the name table of aura_kind_name.
constexpr std::uint32_t kPyjamaKind = 27;
constexpr double kPyjamaDrop = 5.599999904632568;
constexpr int kCardTicks = 90;  // three seconds of 1/30 s
constexpr float kCardStep = 0.033333335f;
constexpr std::size_t kCardCommands = 700;

// A flag of its own, because 0 is a valid seed too.
std::atomic<bool> g_seed_fixed{false};
std::atomic<std::int64_t> g_card_seed{0};

}  // namespace

std::optional<std::uint32_t> effect_index(std::string_view aura_id) {
  return dori_core::data::auras::builtin_index(aura_id);
}

// The kind is the position in the table, so BASS is 18 and the order must not change. A kind past
// the end gives an empty string, for which card_key puts in the number.
std::string aura_kind_name(std::uint32_t kind) {
  static constexpr std::string_view kNames[kAuraKinds] = {
      "ORBIT",   "EMBER",  "FROST",   "VOID",     "STORM",    "MATRIX",    "INFERNO",  "BLOOM",
      "HEART",   "AURORA", "HOLOGRAM", "FESTIVE", "SERAPH",   "SAKURA",    "GALAXY",   "CRYSTAL",
      "SOUL",    "BUTTERFLY", "BASS", "FIREWORK", "DRAGON",   "RIBBON",    "RAIN",     "KOI",
      "BLADES",  "LANTERN", "CHRONO", "PYJAMA",   "LUCKY",    "PAYDAY",    "COSMOS",   "RUNES",
      "TOXIC",   "STACKER", "SATELLITE", "DOMINOES", "ISLES"};
  return kind < kAuraKinds ? std::string(kNames[kind]) : std::string();
}

std::string card_key(std::uint32_t kind, const aura_fx::Settings& look, double width, double height) {
  const std::string name = aura_kind_name(kind);
  return picture_key(name.empty() ? std::to_string(kind) : name, look, width, height);
}

// The view is turned by 0.5 radians and spans 30 degrees from top to bottom. For a height of 200
// the focal length is 100 / tan 15° = 373.2; a kind below kFirstShapeKind is then centred at 94,
// or at 116 for kPyjamaKind, and the closer view of the others at about 119.5.
DrawList card_draw_list(std::uint32_t kind, double width, double height) {
  DrawList list;
  list.cos_yaw = 0.8775825618903728;
  list.sin_yaw = 0.479425538604203;
  list.centre_x = width / 2;
  list.focal = (height / 2) / kTan15;
  if (kind < aura::kFirstShapeKind) {
    list.distance = kCardDistance;
    const double c = kind == kPyjamaKind ? kPyjamaDrop : 0.0;
    list.centre_y = height / 2 - 6 + c * list.focal / kCardDistance;
  } else {
    list.distance = kCardDistance / kCloseZoom;
    list.centre_y = height / 2 - 10 + 5 * list.focal / list.distance;
  }
  list.eye_y = 10.0;
  list.top_reach = 0;
  return list;
}

void fix_card_seed_for_tests(std::optional<std::int64_t> seed) {
  // The seed goes in before the flag, so that a thread that sees the flag switched on finds the
  // seed in place.
  g_card_seed.store(seed.value_or(0));
  g_seed_fixed.store(seed.has_value());
}

std::optional<image::Image> card_frame_picture(const dori_core::Env& atlas, aura::Aura& fx,
                                               const aura_fx::Settings& look, double width, double height) {
  for (int i = 0; i < kCardTicks; ++i) fx.tick(look, kCardStep);
  DrawList list = card_draw_list(fx.kind, width, height);
  fx.draw(look, list);
  cap_and_sort(list.cmds, kCardCommands);
  dori_canvas::context::Context ctx(width, height);
  auto* canvas = ctx.canvas();
  if (!canvas) return std::nullopt;
  // The command list is gone through twice with the figure painted in between, so what the second
  // pass draws can cover the figure.
  aura_fx::render_draw_list(&atlas, *canvas, ctx.state, list.cmds, false, true);
  aura_fx::draw_figure(*canvas, ctx.state, width / 2, list.centre_y, list.focal / list.distance);
  aura_fx::render_draw_list(&atlas, *canvas, ctx.state, list.cmds, true, true);
  auto raster = ctx.snapshot();
  if (raster.width() <= 0 || raster.height() <= 0) return std::nullopt;
  return image::Image::from_raster(std::move(raster));
}

std::optional<CachedPicture> render_card_frame(const dori_core::Env& atlas, std::uint32_t kind,
                                               const aura_fx::Settings& look, double width, double height) {
  if (kind >= kAuraKinds) return std::nullopt;
  const std::string key = card_key(kind, look, width, height);
  // The key holds no seed, so a picture already kept is returned whatever seed is set now.
  if (auto hit = cache_get(key)) return hit;
  const aura::AuraRef fx = aura::Aura::create(static_cast<aura::AuraKind>(kind));
  if (g_seed_fixed.load()) fx->rng = EffectRandom(g_card_seed.load());
  std::optional<image::Image> picture = card_frame_picture(atlas, *fx, look, width, height);
  // A failure isn't cached, so the next call tries again.
  if (!picture) return std::nullopt;
  CachedPicture record{std::move(*picture), 0, 0, next_picture_serial()};
  // The size is taken from the record, since the local picture has been moved from.
  record.width = static_cast<std::int64_t>(record.picture.width());
  record.height = static_cast<std::int64_t>(record.picture.height());
  cache_insert(key, record);
  return record;
}

}  // namespace dori_ui::effects
