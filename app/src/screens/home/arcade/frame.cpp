#include "dori/launcher/screens/home/arcade/frame.hpp"

#include <algorithm>
#include <memory>
#include <span>

#include "dori/canvas/image/skin.hpp"
#include "dori/core/files/files.hpp"
#include "dori/core/log.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::home::arcade {
namespace {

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
  return dori::ok();
}

}  // namespace

void tick(Arcade& arcade, std::uint64_t now_ns) {
  arcade.state.now_ns = now_ns;
  arcade.step(now_ns);
}

std::pair<double, double> canvas_size(double width, double height) {
  return {std::max(width, 1.0), std::max(height, 1.0)};
}

std::optional<SkinBytes> skin_to_use(std::optional<SkinBytes> loaded,
                                     const std::optional<std::vector<std::uint8_t>>& fallback,
                                     const std::optional<std::string>& tour_slim) {
  if (loaded) return loaded;
  if (!fallback) return std::nullopt;
  return SkinBytes{*fallback, tour_slim == "true"};
}

Sprites sprites_of(const SkinBytes& skin) {
  return std::make_shared<const dori_canvas::image::SkinParts>(
      dori_canvas::image::SkinParts::load(std::span<const std::uint8_t>(skin.png), skin.slim));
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
