// arcade.json: the game last played, the music and sound settings and the
// best scores, and the world's record.

#include <array>
#include <string>

#include "dori/core/log.hpp"
#include "dori/utf8.hpp"
#include "dori/world/arcade/arcade.hpp"
#include "dori/world/gson.hpp"
#include "dori/world/world_game/save.hpp"

namespace dori_world::arcade {
namespace {

constexpr float kMusicOn = 0.35F;
constexpr float kSoundsOn = 0.5F;

std::string_view save_name(std::uint64_t game) {
  static constexpr std::array<std::string_view, 3> kNames = {"world", "snake", "blocks"};
  return kNames[std::min<std::uint64_t>(game, 2)];
}

// The volume member, else its switch (on gives `on`), else `on`.
gson::Checked<float> volume(const gson::JsonObject& save, std::string_view number, std::string_view flag, float on) {
  if (save.has(number)) {
    const gson::Checked<double> v = save.get_number(number);
    if (!v) return v.error();
    return static_cast<float>(*v);
  }
  if (save.has(flag)) {
    const gson::Checked<bool> b = save.get_bool(flag);
    if (!b) return b.error();
    return *b ? on : 0.0F;
  }
  return on;
}

}  // namespace

gson::Checked<std::int32_t> read_snake_best(const gson::JsonObject& save) { return save.get_int("snakeBest"); }
gson::Checked<std::int32_t> read_blocks_best(const gson::JsonObject& save) { return save.get_int("blocksBest"); }

std::string Arcade::save_text() const {
  gson::JsonObject out;
  out.add_str("game", save_name(game));
  out.add_bool("music", shared.audio.music_enabled());
  out.add_bool("sounds", shared.audio.sounds_enabled());
  out.add_float("musicVolume", shared.audio.music_volume());
  out.add_float("soundVolume", shared.audio.sound_volume());
  out.set("world", gson::Value::object(world_game::save_record(world)));
  out.add_int("snakeBest", std::max(snake.snake_best, snake.score));
  out.add_int("blocksBest", std::max(blocks.blocks_best, blocks.score));
  std::string text;
  gson::write_object(text, out);
  return text;
}

void Arcade::save() {
  if (!loaded || stopped || quiet) return;
  shared.save_in = -1;
  if (!writer_) writer_ = std::make_unique<SaveWriter>(dir / "arcade.json");
  writer_->write(save_text());
}

void Arcade::flush_saves() {
  if (writer_) writer_->flush();
}

gson::Checked<bool> Arcade::load(const gson::JsonObject& world_save) {
  return world_game::load_save_record(world, world_save);
}

gson::Checked<bool> Arcade::apply_save(std::string_view bytes) {
  if (!dori::utf8::valid(bytes)) return std::string("invalid UTF-8");
  gson::Checked<gson::JsonObject> parsed = gson::parse_object(bytes);
  if (!parsed) return parsed.error();
  const gson::JsonObject& save = *parsed;
  const gson::Checked<float> music = volume(save, "musicVolume", "music", kMusicOn);
  if (!music) return music.error();
  const gson::Checked<float> sounds = volume(save, "soundVolume", "sounds", kSoundsOn);
  if (!sounds) return sounds.error();
  shared.audio.set_music_volume(*music);
  shared.audio.set_sound_volume(*sounds);
  shared.audio.set_music_enabled(*music > 0.001F);
  shared.audio.set_sounds_enabled(*sounds > 0.001F);
  if (save.has("world")) {
    const gson::Checked<const gson::JsonObject*> world_save = save.get_object("world");
    if (!world_save) return world_save.error();
    if (const gson::Checked<bool> read = load(**world_save); !read) return read.error();
  }
  if (save.has("snakeBest")) {
    const gson::Checked<std::int32_t> best = read_snake_best(save);
    if (!best) return best.error();
    snake.snake_best = *best;
  }
  if (save.has("blocksBest")) {
    const gson::Checked<std::int32_t> best = read_blocks_best(save);
    if (!best) return best.error();
    blocks.blocks_best = *best;
  }
  game = kWorld;
  if (save.has("game")) {
    const gson::Checked<std::string_view> name = save.get_str("game");
    if (!name) return name.error();
    game = *name == "snake" ? kSnake : *name == "blocks" ? kBlocks : kWorld;
  }
  return true;
}

void Arcade::load_save(std::string_view bytes) {
  if (stopped || quiet) return;
  if (const gson::Checked<bool> applied = apply_save(bytes); !applied) {
    dori_core::log_info("Arcade save unreadable, starting fresh: " + applied.error());
  }
  open_requested_panels();
}

}  // namespace dori_world::arcade
