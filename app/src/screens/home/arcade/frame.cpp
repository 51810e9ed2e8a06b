#include "dori/launcher/screens/home/arcade/frame.hpp"

#include <algorithm>
#include <cmath>

#include "dori/core/files/files.hpp"
#include "dori/core/log.hpp"
#include "dori/splitmix64.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::home::arcade {
namespace {

constexpr double kFirstDt = 1.0 / 60.0;
constexpr double kLongestDt = 0.05;
constexpr double kIdleWindDown = 6.0;
constexpr double kAutosaveDelay = 0.5;
constexpr std::array<double, 3> kEntranceColumns = {-360.0, 560.0, -980.0};

void return_from_dungeon(Arcade& arcade, int dungeon) {
  auto [x, y] = arcade.overworld_position();
  if ((x == 0 && y == 0) || arcade.collides(x, y)) {
    x = exit_x(arcade.world_seed(), dungeon);
    y = exit_y(arcade.terrain_at(x), dungeon);
  }
  arcade.place_player(x, y);
}

void carry_out_switch(Arcade& arcade) {
  ArcadeState& s = arcade.state;
  const PendingSwitch pending = std::exchange(s.pending, PendingSwitch{});
  switch (pending.kind) {
    case SwitchKind::None: return;
    case SwitchKind::StartGame:
      arcade.select_game(pending.number);
      s.game = pending.number;
      s.autosave = kAutosaveDelay;
      break;
    case SwitchKind::ReturnFromDungeon: return_from_dungeon(arcade, pending.number); break;
    case SwitchKind::EnterDungeon: arcade.enter_dungeon(pending.number); break;
  }
  if (s.game == kSnakeGame) {
    arcade.set_music_theme("snake");
  } else if (s.game == kBlocksGame) {
    arcade.set_music_theme("blocks");
  } else {
    arcade.set_music_theme(arcade.area_theme());
  }
}

void advance_transition(Arcade& arcade, double dt) {
  ArcadeState& s = arcade.state;
  if (s.transition < 0) return;
  if (s.transition_target) {
    s.transition = std::min(s.transition + 2 * dt, *s.transition_target);
    return;
  }
  const double before = s.transition;
  s.transition += 2 * dt;
  if (before < 1.0 && s.transition >= 1.0) carry_out_switch(arcade);
  if (s.transition < 2.0) return;
  s.transition = -1;
  if (s.closing) {
    s.closing = false;
    s.shown = false;
    s.transition_target.reset();
    s.particles.clear();
    arcade.clear_surface();
  }
}

void move_particles(std::vector<Particle>& particles, double dt) {
  for (Particle& p : particles) {
    auto& v = p.values;
    v[0] += v[2] * dt;
    v[1] += v[3] * dt;
    v[2] += v[4] * dt;
    v[3] += v[5] * dt;
    v[6] -= dt;
  }
  std::erase_if(particles, [](const Particle& p) { return !(p.values[6] > 0); });
}

void step(Arcade& arcade, double dt) {
  ArcadeState& s = arcade.state;
  advance_transition(arcade, dt);
  if (!arcade.step_game(dt)) return;
  s.idle += dt;
  if (s.idle > kIdleWindDown && arcade.at_rest()) arcade.wind_down();
  move_particles(s.particles, dt);
  s.effects[0] = std::max(0.0, s.effects[0] - 30 * dt);
  s.effects[1] = std::max(0.0, s.effects[1] - 2.5 * dt);
  if (s.autosave > 0) {
    s.autosave -= dt;
    if (s.autosave <= 0) arcade.save();
  }
  arcade.frame();
  if (!s.active && s.transition < 0) s.ticking = false;
}

dori::Result<double> volume(const dori_core::Json& save, const char* number, const char* flag, double on) {
  if (const auto it = save.find(number); it != save.end()) {
    if (!it->is_number()) return dori::Error(std::string(number) + ": expected a number, found " + it->type_name());
    return it->get<double>();
  }
  if (const auto it = save.find(flag); it != save.end()) {
    if (!it->is_boolean()) return dori::Error(std::string(flag) + ": expected a boolean, found " + it->type_name());
    return it->get<bool>() ? on : 0.0;
  }
  return on;
}

dori::Status apply_members(Arcade& arcade, std::string_view bytes) {
  if (!dori::utf8::valid(bytes)) return dori::Error("the file is not UTF-8");
  auto parsed = dori_core::parse_json(bytes);
  if (!parsed) return parsed.error();
  const dori_core::Json& save = *parsed;
  if (!save.is_object()) return dori::Error(std::string("expected an object, found ") + save.type_name());
  const auto music = volume(save, "musicVolume", "music", 0.35);
  if (!music) return music.error();
  const auto sound = volume(save, "soundVolume", "sounds", 0.5);
  if (!sound) return sound.error();
  arcade.set_volumes(*music, *sound);
  if (const auto it = save.find("world"); it != save.end()) {
    if (!it->is_object()) return dori::Error(std::string("world: expected an object, found ") + it->type_name());
    if (auto loaded = arcade.load_world(*it); !loaded) return loaded.error();
  }
  if (auto bests = arcade.load_bests(save); !bests) return bests.error();
  std::string game = "world";
  if (const auto it = save.find("game"); it != save.end()) {
    if (!it->is_string()) return dori::Error(std::string("game: expected a string, found ") + it->type_name());
    game = it->get<std::string>();
  }
  const int selected = game == "snake" ? kSnakeGame : game == "blocks" ? kBlocksGame : kWorldGame;
  arcade.select_game(selected);
  arcade.state.game = selected;
  return dori::ok();
}

}  // namespace

void tick(Arcade& arcade, std::uint64_t now_ns) {
  ArcadeState& s = arcade.state;
  s.now_ns = now_ns;
  if (!s.ticking) return;
  const double dt =
      s.last_frame_ns == 0 ? kFirstDt
                           : std::min(static_cast<double>(now_ns - std::min(now_ns, s.last_frame_ns)) / 1e9, kLongestDt);
  s.last_frame_ns = now_ns;
  s.clock += dt;
  step(arcade, dt);
}

double exit_x(std::uint64_t seed, int dungeon) {
  const auto n = static_cast<std::uint64_t>(dungeon);
  const std::uint64_t z =
      dori::splitmix64_mix(seed * 0x9E3779B97F4A7C15ull + n * 0xBF58476D1CE4E5B9ull + 0x3DB844F03F7A1B77ull);
  const double u = static_cast<double>(z >> 11) / 9007199254740992.0;
  const double offset = std::trunc((u - 0.5) * 120);
  return kEntranceColumns.at(static_cast<std::size_t>(dungeon)) + offset + 2.5;
}

double exit_y(double terrain, int dungeon) { return std::min(terrain + 12 * dungeon + 30, 114.0) + 1 - 0.001; }

std::pair<double, double> canvas_size(double width, double height) {
  return {std::max(width, 1.0), std::max(height, 1.0)};
}

void resize(Arcade& arcade, double width, double height) {
  ArcadeState& s = arcade.state;
  s.width = width;
  s.height = height;
  if (s.disposed) return;
  const std::pair<int, int> wanted{std::max(static_cast<int>(std::floor(width)), 1),
                                   std::max(static_cast<int>(std::floor(height)), 1)};
  if (arcade.surface_size() == wanted) return;
  arcade.resize_surface(wanted.first, wanted.second);
  if (s.shown && !s.ticking) arcade.frame();
}

std::optional<SkinBytes> skin_to_use(std::optional<SkinBytes> loaded,
                                     const std::optional<std::vector<std::uint8_t>>& fallback,
                                     const std::optional<std::string>& tour_slim) {
  if (loaded) return loaded;
  if (!fallback) return std::nullopt;
  return SkinBytes{*fallback, tour_slim == "true"};
}

void hand_over_skin(Arcade& arcade, const SkinBytes& skin) {
  arcade.set_skin(skin);
  if (arcade.state.shown && !arcade.state.ticking) arcade.frame();
}

std::optional<std::string> read_save(const std::filesystem::path& data_dir) {
  dori::Result<std::string> bytes = dori_core::files::read_file(data_dir / "arcade.json");
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

void apply_save(Arcade& arcade, std::string_view bytes) {
  if (auto applied = apply_members(arcade, bytes); !applied) {
    dori_core::log_info("Arcade save unreadable, starting fresh: " + applied.error().text());
  }
}

}  // namespace dori_launcher::screens::home::arcade
