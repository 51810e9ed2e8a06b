#pragma once
// An arcade for the card's own tests: it keeps what the card asked of it
// and answers as the arcade would (every key used while open, F toggles
// the card's size, its own exit saves and queues the collapse and the
// close). The real arcade's behaviour is tested with the real one.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>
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
  std::vector<std::uint64_t> steps;
  std::vector<std::pair<std::string, double>> sounds;
  std::pair<double, double> size{0, 0};
  arcade::Sprites skin;
  std::vector<std::string> saves_read;  // the bytes of each save taken in
  std::filesystem::path data_dir;       // where its arcade.json is read
  bool read_handed = false;
  bool read_on_ui_thread = false;  // a read that ran on the thread that made the arcade
  int shows = 0, closes = 0, saves = 0, requests = 0, stops = 0;

  bool on_key(arcade::KeyCode key, int phase, bool modifier) override {
    keys.emplace_back(key, phase);
    key_modifiers.push_back(modifier);
    return state.active && !state.disposed;
  }
  void on_pointer(double x, double y, int kind, int button) override { pointers.push_back({x, y, kind, button}); }
  void on_wheel(double, double, double, double delta_y) override { wheel.push_back(delta_y); }
  // Opens over the window, the first time with the whoosh.
  void show() override {
    const bool first = shows++ == 0;
    sounds.emplace_back(first ? "whoosh" : "open", first ? 1.0 : 0.6);
    state.active = true;
    state.shown = true;
    state.ticking = true;
    state.events.push_back({0, 1});
    if (!state.expanded) toggle_expanded();
  }
  void step(std::uint64_t now_ns) override {
    steps.push_back(now_ns);
    if (!state.active) state.ticking = false;
  }
  void paint(dori_canvas::gfx::Canvas&, double, double) override {}
  void resize(double width, double height) override {
    size = {width, height};
    state.width = width;
    state.height = height;
  }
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
  void stop() override {
    if (state.loaded) save();
    state.disposed = true;
    state.active = false;
    state.ticking = false;
    ++stops;
  }
  void set_skin(arcade::Sprites sprites) override { skin = std::move(sprites); }
  // The file's bytes when there are any, read by the worker.
  struct Bytes final : arcade::SaveRead {
    std::optional<std::string> bytes;
  };
  std::function<std::shared_ptr<arcade::SaveRead>()> save_reader() override {
    if (state.disposed || state.loaded || std::exchange(read_handed, true)) return {};
    return [file = data_dir / "arcade.json", made_on = std::this_thread::get_id(), this]() {
      read_on_ui_thread = std::this_thread::get_id() == made_on;
      auto read = std::make_shared<Bytes>();
      std::ifstream in(file, std::ios::binary);
      if (in) read->bytes = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      return std::shared_ptr<arcade::SaveRead>(std::move(read));
    };
  }
  void take_save(std::shared_ptr<arcade::SaveRead> read) override {
    state.loaded = true;
    if (const auto* bytes = dynamic_cast<const Bytes*>(read.get()); bytes && bytes->bytes) saves_read.push_back(*bytes->bytes);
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
      fake->data_dir = given.data_dir;
      fake->state.loaded = given.scripted;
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
