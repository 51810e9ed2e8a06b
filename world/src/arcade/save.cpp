// arcade.json: the game last played, the music and sound settings and the
// best scores, and the world's record.

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "dori/core/folder_io.hpp"
#include "dori/core/log.hpp"
#include "dori/utf8.hpp"
#include "dori/world/arcade/arcade.hpp"
#include "dori/world/arcade/save_file.hpp"
#include "dori/world/gson.hpp"

namespace dori_world::arcade {
namespace {

constexpr float kMusicOn = 0.35F;
constexpr float kSoundsOn = 0.5F;
constexpr std::string_view kFileName = "arcade.json";

std::string_view save_name(std::uint64_t game) {
  static constexpr std::array<std::string_view, 3> kNames = {"world", "snake", "blocks"};
  // A game number above 2 uses the last entry, so 7 is saved as "blocks" and the index stays
  // inside the table.
  return kNames[std::min<std::uint64_t>(game, 2)];
}

// The volume member, else its switch (on gives `on`), else `on`.
gson::Checked<float> volume(const gson::JsonObject& save, std::string_view number, std::string_view flag, float on) {
  // The number wins when both members are there. With just "music": true the result is kMusicOn,
  // 0.35, and with "music": false it is 0. A member that is there but cannot be read is an error
  // and does not fall through to the next choice.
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

// The members after the world, into `out`; the first failure's message
// otherwise.
gson::Checked<bool> read_rest(LoadedSave& out, const gson::JsonObject& save) {
  if (save.has("snakeBest")) {
    const gson::Checked<std::int32_t> best = read_snake_best(save);
    if (!best) return best.error();
    out.snake_best = *best;
  }
  if (save.has("blocksBest")) {
    const gson::Checked<std::int32_t> best = read_blocks_best(save);
    if (!best) return best.error();
    out.blocks_best = *best;
  }
  // A save with no "game" member, or with a name other than "snake" and "blocks", gets the world.
  // This comes after the bests, so an unreadable best returns before a game is set.
  out.game = kWorld;
  if (save.has("game")) {
    const gson::Checked<std::string_view> name = save.get_str("game");
    if (!name) return name.error();
    out.game = *name == "snake" ? kSnake : *name == "blocks" ? kBlocks : kWorld;
  }
  return true;
}

// Reads in a fixed order and stops at the first failure, but keeps what is already in `out`: a bad
// "blocksBest" still leaves the volumes, the world and the snake best there for apply_save.
gson::Checked<bool> read_into(LoadedSave& out, std::string_view bytes) {
  if (!dori::utf8::valid(bytes)) return std::string("invalid UTF-8");
  gson::Checked<gson::JsonObject> parsed = gson::parse_object(bytes);
  if (!parsed) return parsed.error();
  const gson::JsonObject& save = *parsed;
  // Both volumes are read before either is stored, because apply_save sets them as a pair or not
  // at all.
  const gson::Checked<float> music = volume(save, "musicVolume", "music", kMusicOn);
  if (!music) return music.error();
  const gson::Checked<float> sounds = volume(save, "soundVolume", "sounds", kSoundsOn);
  if (!sounds) return sounds.error();
  out.music_volume = *music;
  out.sound_volume = *sounds;
  if (save.has("world")) {
    const gson::Checked<const gson::JsonObject*> world_save = save.get_object("world");
    if (!world_save) return world_save.error();
    // The record goes into `out` before its failure is checked, so apply_save is handed it in both
    // cases.
    world_game::SavedWorld& world = out.world.emplace(world_game::read_save_record(**world_save));
    if (world.failure) return *world.failure;
  }
  return read_rest(out, save);
}

// The file could not be used: it goes aside before anything is written in
// its place, or, where it cannot, nothing is.
void put_aside(LoadedSave& out, int dir, const std::string& reason) {
  if (dori::Result<std::string> aside = dori_core::folder_io::set_aside(dir, std::string(kFileName))) {
    out.file = LoadedSave::File::SetAside;
    out.aside = std::move(*aside);
    dori_core::log_warn("Arcade save could not be read (" + reason + "); kept as " + out.aside);
  } else {
    out.file = LoadedSave::File::Stuck;
    dori_core::log_warn("Arcade save could not be read (" + reason + ") nor moved aside (" + aside.error().message +
                        "); the arcade saves nothing over it");
  }
}

// Tells a first start, where nothing has been saved yet, from a folder or file that is there but
// cannot be used.
bool missing(const dori::Error& error) { return error.code == std::errc::no_such_file_or_directory; }

// The edits' text lengths in a flat array: "x,y,id," each.
std::size_t digits(std::int64_t v) {
  std::size_t n = v < 0 ? 2 : 1;
  // The sign is dropped in unsigned arithmetic because negating the lowest int64 would overflow.
  // For -12 the count starts at 2 for the sign and the first digit, and one division makes it 3.
  for (std::uint64_t u = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v); u >= 10; u /= 10) ++n;
  return n;
}

// Leaves out the edits farthest from column `x` until at least `over`
// bytes of their text are gone; how many went.
std::size_t leave_out_far_edits(jmap::EditMap& edits, double x, std::size_t over) {
  struct Far {
    double distance;
    std::int64_t key;
    std::size_t bytes;
  };
  std::vector<Far> all;
  all.reserve(edits.size());
  for (const auto entry : edits.iter()) {
    // A key packs the column in its high 32 bits and the row in its low 32. Going through uint32
    // brings the row's sign back: a low half of 0xFFFFFFFF is row -1.
    const auto column = static_cast<std::int32_t>(static_cast<std::uint64_t>(entry.key) >> 32);
    const auto row = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(entry.key)));
    // The 3 stands for the commas. Column -12, row 64 and id 5 make "-12,64,5,", which is 3 + 2 +
    // 1 + 3 = 9 bytes.
    all.push_back({std::abs(static_cast<double>(column) - x), entry.key, digits(column) + digits(row) + digits(entry.value) + 3});
  }
  // Farthest first, with the larger key first on a tie, so which edits go does not depend on the
  // map's own order.
  std::sort(all.begin(), all.end(), [](const Far& a, const Far& b) {
    return a.distance != b.distance ? a.distance > b.distance : a.key > b.key;
  });
  std::size_t gone = 0;
  std::size_t freed = 0;
  for (const Far& f : all) {
    if (freed >= over) break;
    edits.remove(f.key);
    freed += f.bytes;
    ++gone;
  }
  return gone;
}

// Writes both the switches and the volumes. When the text is read back, volume() takes the numbers
// and leaves the switches alone.
std::string write_copy(const SaveCopy& c) {
  gson::JsonObject out;
  out.add_str("game", save_name(c.game));
  out.add_bool("music", c.music);
  out.add_bool("sounds", c.sounds);
  out.add_float("musicVolume", c.music_volume);
  out.add_float("soundVolume", c.sound_volume);
  out.set("world", gson::Value::object(world_game::write_record(c.world)));
  out.add_int("snakeBest", c.snake_best);
  out.add_int("blocksBest", c.blocks_best);
  std::string text;
  gson::write_object(text, out);
  return text;
}

}  // namespace

gson::Checked<std::int32_t> read_snake_best(const gson::JsonObject& save) { return save.get_int("snakeBest"); }
gson::Checked<std::int32_t> read_blocks_best(const gson::JsonObject& save) { return save.get_int("blocksBest"); }

// A failure does not empty the result: it travels in `failure` beside the members read before it.
// No file is touched here, so load_save can use it on text from elsewhere.
LoadedSave read_save_text(std::string_view bytes) {
  LoadedSave out;
  out.file = LoadedSave::File::Read;
  if (const gson::Checked<bool> read = read_into(out, bytes); !read) out.failure = read.error();
  return out;
}

LoadedSave read_save_file(const std::filesystem::path& dir) {
  dori::Result<dori::UniqueFd> folder = dori_core::folder_io::open(dir);
  if (!folder) {
    LoadedSave none;
    if (!missing(folder.error())) {
      none.file = LoadedSave::File::Stuck;
      dori_core::log_warn("Arcade save folder cannot be opened (" + folder.error().message +
                          "); the arcade saves nothing there");
    }
    return none;
  }
  dori::Result<std::string> bytes = dori_core::folder_io::read_regular(folder->get(), std::string(kFileName), kSaveCap);
  if (!bytes) {
    LoadedSave none;
    // A missing file is an ordinary fresh start and is returned without a warning. Other read
    // errors go through put_aside, which settles whether the arcade may write here later.
    if (!missing(bytes.error())) put_aside(none, folder->get(), bytes.error().message);
    return none;
  }
  LoadedSave out = read_save_text(*bytes);
  // Gives the raw text's memory back now that it has been parsed; clear() would keep the buffer.
  std::string().swap(*bytes);
  if (out.failure) put_aside(out, folder->get(), *out.failure);
  return out;
}

// Takes the copy by value because trimming removes edits from it. The full text is written first
// to learn its size: at 1050 bytes with a cap of 1000, edits worth at least 50 bytes go and the
// text is written again.
std::string save_text_of(SaveCopy copy, std::size_t cap) {
  std::string text = write_copy(copy);
  if (text.size() <= cap) return text;
  const std::size_t gone = leave_out_far_edits(copy.world.edits, copy.world.px, text.size() - cap);
  text = write_copy(copy);
  dori_core::log_warn("Arcade save: " + std::to_string(gone) +
                      " edits of the world farthest from the player left out to keep the save within " +
                      std::to_string(cap) + " bytes");
  return text;
}

SaveCopy Arcade::save_copy() const {
  SaveCopy c;
  c.game = game;
  c.music = shared.audio.music_enabled();
  c.sounds = shared.audio.sounds_enabled();
  c.music_volume = shared.audio.music_volume();
  c.sound_volume = shared.audio.sound_volume();
  c.world = world_game::record_copy(world);
  // A running round counts towards the best, so with a best of 40 and a score of 55 the save holds
  // 55.
  c.snake_best = std::max(snake.snake_best, snake.score);
  c.blocks_best = std::max(blocks.blocks_best, blocks.score);
  return c;
}

std::string Arcade::save_text() const { return save_text_of(save_copy()); }

void Arcade::save() {
  if (stopped || quiet) return;
  // A save asked for while the read is under way is remembered, and take_save carries it out. With
  // no read started it is dropped.
  if (!loaded) {
    // Saves wait for the read: before it the arcade holds no more than a
    // fresh start.
    save_waits = reading;
    return;
  }
  if (!writable) return;
  shared.save_in = -1;
  if (!writer_) writer_ = std::make_unique<SaveWriter>(dir / kFileName);
  // The state is copied here, on the caller's thread, and turned into text later on the writer's,
  // so play can go on changing the arcade meanwhile. The shared pointer keeps the function cheap
  // to copy.
  writer_->write([copy = std::make_shared<const SaveCopy>(save_copy())] { return save_text_of(*copy); });
}

void Arcade::flush_saves() {
  if (writer_) writer_->flush();
}

gson::Checked<bool> Arcade::load(const gson::JsonObject& world_save) {
  redraw_ = true;
  return world_game::load_save_record(world, world_save);
}

// Hands out the read as a function that holds its own copy of `dir` and so needs nothing from the
// arcade while it runs. `reading` is set at once, which stops a second reader; its result has to
// come back through take_save, or saves keep waiting.
std::function<LoadedSave()> Arcade::save_reader() {
  if (quiet || stopped || loaded || reading) return {};
  reading = true;
  return [folder = dir] { return read_save_file(folder); };
}

gson::Checked<bool> Arcade::apply_save(LoadedSave save) {
  if (save.music_volume && save.sound_volume) {
    shared.audio.set_music_volume(*save.music_volume);
    shared.audio.set_sound_volume(*save.sound_volume);
    // The switches follow from the volumes, so a volume of 0 also turns the music or the sounds
    // off.
    shared.audio.set_music_enabled(*save.music_volume > 0.001F);
    shared.audio.set_sounds_enabled(*save.sound_volume > 0.001F);
  }
  if (save.world) {
    // A world that cannot be applied ends the work here, before the bests and the game are taken
    // over.
    if (const gson::Checked<bool> read = world_game::apply_save_record(world, std::move(*save.world)); !read) {
      return read.error();
    }
  }
  if (save.snake_best) snake.snake_best = *save.snake_best;
  if (save.blocks_best) blocks.blocks_best = *save.blocks_best;
  if (save.game) game = *save.game;
  if (save.failure) return *save.failure;
  return true;
}

void Arcade::take_save(LoadedSave read) {
  if (stopped || quiet) return;
  reading = false;
  loaded = true;
  redraw_ = true;
  // Has to be read before `read` is moved from below. Stuck means the old file could not be moved
  // out of the way, and save() then leaves it alone.
  writable = read.file != LoadedSave::File::Stuck;
  if (read.file != LoadedSave::File::Missing) {
    if (const gson::Checked<bool> applied = apply_save(std::move(read)); !applied) {
      dori_core::log_info("Arcade save unreadable, starting fresh: " + applied.error());
    }
  }
  open_requested_panels();
  // The flag is cleared before save() runs. `loaded` and `writable` are set by now, so the waiting
  // save gets past those checks with the loaded state in place.
  if (std::exchange(save_waits, false)) save();
}

void Arcade::load_save(std::string_view bytes) { take_save(read_save_text(bytes)); }

}  // namespace dori_world::arcade
