#pragma once
// An arcade for the card's tests: it keeps what the card asked of it and
// answers as the games would (every key used while open, F toggles the
// card's size, its own exit saves and queues the collapse and the close).

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dori/launcher/screens/home/arcade/arcade.hpp"

namespace dori_launcher::testing {

namespace arcade = screens::home::arcade;

// Nanoseconds in a millisecond, for the frame times the tests give.
inline constexpr std::uint64_t kMs = 1'000'000;

struct FakeArcade : arcade::Arcade {
  struct Pointer {
    double x, y;
    int kind, button;
  };
  std::vector<std::pair<arcade::KeyCode, int>> keys;
  std::vector<bool> key_modifiers;
  std::vector<Pointer> pointers;
  std::vector<double> wheel;
  std::vector<double> dts;
  std::vector<std::pair<std::string, double>> sounds;
  std::vector<std::string> themes;
  std::vector<std::pair<double, double>> placed;
  std::vector<int> dungeons;
  std::vector<double> switched_at;  // the transition value when a game was chosen
  std::pair<double, double> overworld{0, 0};
  std::uint64_t seed = 1234;
  double terrain = 64;
  std::pair<int, int> surface{0, 0};
  std::optional<arcade::SkinBytes> skin;
  bool default_skin_given = false;
  std::pair<double, double> volumes{0.35, 0.5};
  std::optional<dori_core::Json> world;
  int snake_best = 0;
  int game_selected = -1;
  int frames = 0, clears = 0, closes = 0, saves = 0, requests = 0, disposes = 0, wind_downs = 0, audio = 0;

  bool on_key(arcade::KeyCode key, int phase, bool modifier) override {
    keys.emplace_back(key, phase);
    key_modifiers.push_back(modifier);
    return state.active && !state.disposed;
  }
  void on_pointer(double x, double y, int kind, int button) override { pointers.push_back({x, y, kind, button}); }
  void on_wheel(double, double, double, double delta_y) override { wheel.push_back(delta_y); }
  bool step_game(double dt) override {
    dts.push_back(dt);
    return true;
  }
  bool at_rest() override { return true; }
  void wind_down() override { ++wind_downs; }
  void enter_dungeon(int number) override { dungeons.push_back(number); }
  std::uint64_t world_seed() override { return seed; }
  std::pair<double, double> overworld_position() override { return overworld; }
  bool collides(double, double) override { return false; }
  double terrain_at(double) override { return terrain; }
  void place_player(double x, double y) override { placed.emplace_back(x, y); }
  std::string area_theme() override { return "overworld"; }
  void set_music_theme(std::string_view theme) override { themes.emplace_back(theme); }
  void frame() override { ++frames; }
  void clear_surface() override { ++clears; }
  void paint(dori_canvas::gfx::Canvas&, double, double) override {}
  std::pair<int, int> surface_size() override { return surface; }
  void resize_surface(int width, int height) override { surface = {width, height}; }
  void close() override {
    if (state.active) {
      save();
      if (state.expanded) state.events.push_back({1, 0});
      state.expanded = false;
      state.events.push_back({0, 0});
      state.active = false;
    }
    ++closes;
  }
  void save() override {
    if (state.loaded && !state.disposed) ++saves;
  }
  void request_step() override { ++requests; }
  void toggle_expanded() override {
    state.expanded = !state.expanded;
    sounds.emplace_back("open", 1.0);
    state.events.push_back({1, static_cast<std::uint8_t>(state.expanded ? 1 : 0)});
  }
  void dispose() override { ++disposes; }
  bool has_skin() override { return skin.has_value() || default_skin_given; }
  void set_skin(const arcade::SkinBytes& given) override { skin = given; }
  void default_skin() override { default_skin_given = true; }
  void set_volumes(double music, double sound) override { volumes = {music, sound}; }
  void start_audio() override { ++audio; }
  void play(std::string_view sound, double volume) override { sounds.emplace_back(sound, volume); }
  void reset_first_start() override {}
  dori::Status load_world(const dori_core::Json& value) override {
    if (value.contains("broken")) return dori::Error("world: broken");
    world = value;
    return dori::ok();
  }
  dori::Status load_bests(const dori_core::Json& save) override {
    snake_best = save.value("snakeBest", 0);
    return dori::ok();
  }
  void select_game(int game) override {
    game_selected = game;
    switched_at.push_back(state.transition);
  }
};

// Installs a factory of fake arcades while it lives; `made` is the last.
struct FakeArcadeFactory {
  FakeArcade* made = nullptr;
  int count = 0;
  arcade::ArcadeSetup setup;

  FakeArcadeFactory() {
    arcade::set_factory([this](const arcade::ArcadeSetup& given) {
      auto fake = std::make_unique<FakeArcade>();
      made = fake.get();
      setup = given;
      ++count;
      return fake;
    });
  }
  ~FakeArcadeFactory() { arcade::set_factory(nullptr); }
  FakeArcadeFactory(const FakeArcadeFactory&) = delete;
  FakeArcadeFactory& operator=(const FakeArcadeFactory&) = delete;
};

}  // namespace dori_launcher::testing
