#pragma once
// The world game's record: the overworld and the three dungeons, the area
// the player is in, the player's body, health, timers and inventory, the
// view, and the lists the game keeps. Positions are tiles, x to the right
// and y downward; the player's position is the middle of the feet, the
// body reaching 0.3 to each side and 1.85 up.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dori/canvas/context.hpp"
#include "dori/canvas/gfx/coverage.hpp"
#include "dori/canvas/image/pixels.hpp"
#include "dori/clock.hpp"
#include "dori/world/coop/link.hpp"
#include "dori/world/dungeon/dungeon.hpp"
#include "dori/world/gson.hpp"
#include "dori/world/java.hpp"
#include "dori/world/shared/shared.hpp"
#include "dori/world/sim/sim.hpp"
#include "dori/world/world/overworld.hpp"
#include "dori/world/world_game/area.hpp"
#include "dori/world/world_game/fluid_state.hpp"
#include "dori/world/world_game/level.hpp"
#include "dori/world/world_game/party_work.hpp"
#include "dori/world/world_game/remote_player.hpp"

namespace dori_world::coop {
class Host;
}

namespace dori_world::world_game {

namespace draw {
struct TerrainPicture;
}

// "world", or "dungeon{}" with the index.
std::string level_name(const Level& level);

// A floating text above the player, in view pixels.
struct Popup {
  std::string text;
  double x = 0;
  double y = 0;
  double age = 0;
  std::uint32_t item = 0;  // 0 no icon
};

// An item lying in an area ("world" or "dungeon{}"), in tiles; it cannot
// be picked up before `delay` runs out.
struct Drop {
  std::string level;
  std::int64_t party_id = 0;
  double x = 0;
  double y = 0;
  double vx = 0;
  double vy = 0;
  double age = 0;
  double delay = 0;
  std::uint32_t item = 0;
  std::uint32_t count = 0;
};

// A weather or dust mote.
struct AmbientParticle {
  double x = 0;
  double y = 0;
  double vx = 0;
  double vy = 0;
  double life = 0;
  double full_life = 0;
  double phase = 0;
  std::uint32_t kind = 0;
};

using Slot = std::pair<std::uint32_t, std::int32_t>;  // (item id, count); count 0 empty

// A trader's offer: what it costs, why it is not for sale yet (none: it
// is), and what it gives.
struct TradeOffer {
  std::vector<Slot> cost;
  std::optional<std::string> lock;
  Slot result;
};
using LevelKey = std::pair<std::uint8_t, std::uint8_t>;

// The shadow laid along a tile edge next to a solid neighbour: black at
// `alpha` fading to transparent from `start` to `end`, in tile units.
struct EdgeShade {
  struct Stop {
    std::array<float, 4> colour{};
    double position = 0;
    friend bool operator==(const Stop&, const Stop&) = default;
  };
  std::vector<Stop> stops;
  std::array<double, 2> start{};
  std::array<double, 2> end{};
  std::array<std::uint8_t, 2> flags{1, 0};
  friend bool operator==(const EdgeShade&, const EdgeShade&) = default;
};

// The process clock's anchor: a monotonic and a wall reading taken together.
struct ClockAnchor {
  dori::clock::SteadyTime steady;
  std::int64_t wall_nanos = 0;  // since the epoch; 0 before it
};
// Taken once per process, on first use.
const ClockAnchor& clock_anchor();
// The wall time at `now` seen from `anchor`: its wall reading plus the
// monotonic time since (nothing when the monotonic clock went back).
std::int64_t anchored_nanos(const ClockAnchor& anchor, dori::clock::SteadyTime now);
// Wall-clock nanoseconds that never jump when the wall clock is set.
std::int64_t process_nanos();

using DungeonSlots = std::array<std::optional<dungeon::Dungeon>, 3>;

// The names of the dungeons by theme: "Crimson Crypt", "Sunken Foundry",
// "Void Spire".
std::string_view theme_name(std::uint8_t theme);

// The mob box of a kind (its half-width and height in the mob table), in
// hundredths of a tile.
struct MobBox {
  std::int32_t half_width = 40;
  std::int32_t height = 60;
};
MobBox mob_box(std::uint32_t kind);

// The overworld spawn row from `surface`: while above row 2 and the body at
// (x, row) or a row higher is stuck, one row up.
double respawn_height(const Area& area, double x, double surface);

// The overworld cell of dungeon k's gate.
std::pair<std::int32_t, std::int32_t> gate_cell(const world::Overworld& overworld, std::int32_t k);
// Where the player comes out beside dungeon k's gate when its return spot
// is none or taken.
std::pair<double, double> gate_exit(const world::Overworld& overworld, std::int32_t k);

struct WorldGame {
  explicit WorldGame(std::int64_t world_seed);

  // Level and areas.
  Level level;
  world::Overworld overworld;
  DungeonSlots dungeons;
  std::optional<world::Overworld> own_world;
  std::optional<DungeonSlots> own_dungeons;
  bool in_party_world = false;

  // The player's body and motion.
  double px = 0;
  double py = 0;
  double vx = 0;
  double vy = 0;
  bool grounded = false;
  std::int32_t facing = 1;
  double coyote = 0;
  double jump_buffer = 0;
  std::int32_t air_jumps = 0;
  double rx = 0;  // the overworld spot a dungeon is left to; (0, 0) unset
  double ry = 0;
  bool key_jump = false;
  bool key_left = false;
  bool key_right = false;
  bool key_down = false;
  double mouse_x = 0;
  double mouse_y = 0;
  bool mouse_left = false;
  bool mouse_right = false;

  // Health and timers, in seconds.
  std::int32_t health = 10;
  std::int32_t max_health = 10;
  std::int32_t armor = 0;
  double hurt_time = 0;
  double since_hurt = 0;
  double regen_timer = 0;
  double dead_timer = 0;
  double hand_anim = 1;
  double swift_time = 0;
  double strength_time = 0;
  double lava_cooldown = 0;
  double use_cooldown = 0;
  double attack_cooldown = 0;
  double push_cooldown = 0;
  double crate_timer = 0;
  double walk_phase = 0;
  double walk_blend = 0;
  double step_timer = 0;
  double turn_anim = 1;
  double pose_target = 0;
  double pose_blend = 0;
  double slot_label_time = 0;
  double banner_time = 0;
  double clock = 0;
  double play_time = 0;
  double autosave_timer = 0;

  // Inventory and view.
  std::array<Slot, 36> inventory{};  // the first nine the hot bar
  std::uint64_t selected = 0;
  double mining_progress = 0;
  std::pair<std::int32_t, std::int32_t> mining_target{INT32_MIN, INT32_MIN};
  double cam_x = 0;
  double cam_y = 0;
  bool camera_placed = false;
  double scale = 1;
  double tile_px = 32;
  double view_w = 0;
  double view_h = 0;
  std::string banner;
  std::string trader_title;
  std::vector<TradeOffer> offers;
  std::string trader_quote;
  std::optional<std::array<float, 4>> tint;
  std::string_view last_biome_theme;

  bool hint_seen = false;
  bool friendly_fire = false;
  bool inventory_changed = false;

  std::vector<Popup> popups;
  std::vector<Drop> drops;
  std::vector<AmbientParticle> ambient;
  double ambient_acc = 0;
  std::map<std::int32_t, std::pair<double, double>> rumours;  // mob id -> (rumour, seconds left)
  std::map<LevelKey, sim::Sim> sims;
  std::map<LevelKey, FluidState> liquids;
  std::shared_ptr<coop::Link> link;  // while taking part in party play
  std::shared_ptr<coop::Host> host;  // the launcher's party, player and relay; none in tests
  Players players;                    // the party's other players
  PartyWork party_work;
  java::SplittableRandom rng = java::SplittableRandom::new_unseeded();
  std::string party_status;
  std::map<std::int32_t, EdgeShade> edge_shades;
  // The darkness over the visible cells, one pixel a cell, kept while the
  // visible size stays.
  std::shared_ptr<dori_canvas::image::Image> dark_cache;
  // That picture stretched over the cells at a tile size, kept while its
  // pixels and the tile size stay: the camera moves it by whole pixels.
  dori_canvas::gfx::Image dark_layer;
  double dark_layer_tile = 0;
  // The cell its top-left pixel stretches, and the cells stretched so far.
  std::int32_t dark_x0 = 0;
  std::int32_t dark_y0 = 0;
  double dark_cells_stretched = 0;
  // The parts of the darkness's stretch that are not wholly clear.
  std::vector<dori_canvas::gfx::Rect> dark_parts;
  // The light shafts' shapes for the view's size, each from its corner.
  struct ShaftMask {
    dori_canvas::gfx::Coverage coverage;
    int x = 0;
    int y = 0;
  };
  std::array<ShaftMask, 3> shaft_masks;
  double shaft_masks_w = 0;
  double shaft_masks_h = 0;
  // The runs of rows of one colour the last frame drew the shafts in.
  std::size_t shaft_runs = 0;
  // The terrain round the view kept as one picture (draw::keep_terrain).
  std::shared_ptr<draw::TerrainPicture> terrain_picture;
  // The mist bands' pictures by 24-bit colour, the latest drawn first: a few
  // dungeon and cave colours and the surface colour as the sky tint moves
  // (a new colour at each step of the tint), 64 KiB each, so only the few
  // latest are kept.
  static constexpr std::size_t kMistTextures = 8;
  std::vector<std::pair<std::uint32_t, std::shared_ptr<const dori_canvas::image::Image>>> mist_textures;

  // The current area.
  const Area& area() const;
  Area& area_mut();
  // The area of `level`; a dungeon's slot must be filled.
  const Area& level_area(const Level& l) const;
  // The area of `l`, its dungeon generated first.
  Area& level_area_mut(const Level& l);
  // Dungeon k, generated from (seed, k) when its slot is empty.
  dungeon::Dungeon& ensure_dungeon(std::uint8_t k);
  // Dungeon k's filled slot; an empty slot or an index above 2 stops the
  // program with "dungeon created" (callers generate it first).
  const dungeon::Dungeon& dungeon(std::uint8_t k) const;
  // Makes the level current (a dungeon generated first).
  void set_level(const Level& l);

  // Whether the player's body at (x, y) touches a solid tile.
  bool collides(double x, double y) const;
  // Whether a mob of `kind` at (x, y) touches a solid tile of `l`.
  bool mob_collides(const Level& l, std::uint32_t kind, double x, double y) const;
  // One step of dt under gravity against the tiles of `l`.
  void mob_move(double dt, const Level& l, sim::Mob& mob) const;
  // Where the player comes back to life in `l`: a dungeon's entrance (the
  // dungeon generated first), the overworld's spawn.
  std::pair<double, double> spawn_place(const Level& l);
  // To the current area's spawn point at full health.
  void respawn();

  // Out of a party host's world: the own overworld and dungeons back, the
  // drops gone, the player at the overworld's spawn; false (and nothing
  // changed) when not in one.
  bool restore_own_world();

  // Sets a tile of `l` (its dungeon made first), wakes the water and lava
  // around it and tells the party.
  void set_block(const Level& l, std::int32_t x, std::int32_t y, std::uint32_t id);
  // The "set" message of one tile change, sent while an open link hosts or
  // plays in the host's world.
  void send_edit(const Level& l, std::int32_t x, std::int32_t y, std::uint32_t id);
  // The simulation of `l`, made the first time with a dungeon's mobs.
  sim::Sim& ensure_sim(const Level& l);
  // The message line for 3.2 s.
  void show_status(std::string_view text);
  void push_dropped(Drop drop);
  void clear_dropped();
  // Damages the player from x = `from_x`: armour softens it, a knock-back
  // and the flash follow, death at 0.
  void hurt(shared::Shared& shared, std::int32_t amount, double from_x);
  // The pointer's deeds of one tick: aiming, attacks, mining, using.
  void act(shared::Shared& shared, double dt);
  // The movement, jump and hot-bar keys.
  void on_world_key(shared::Shared& shared, std::uint8_t key, std::uint8_t digit, bool pressed);

  // One step of dt seconds; true when it ended the frame itself.
  bool tick(shared::Shared& shared, double dt);
  void render(shared::Shared& shared, dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state, double w,
              double h, double clock);
  // The transition's midpoint: into dungeon k at its entrance, with its
  // name as the banner.
  void enter_dungeon(std::uint8_t k);
  // The midpoint out of a dungeon: to the return spot, else beside the
  // dungeon's gate.
  void return_to_overworld();
  // The held movement keys and pointer buttons let go.
  void release_held();
  // A new world for `seed`: the overworld as generated, no dungeon made,
  // the per-area tables emptied, an empty inventory, health 10 of 10, no
  // return spot, the player at the spawn.
  void reset(std::int64_t seed);
  // Puts items into the inventory: onto stacks of the item first, then
  // into empty slots, with "+{} {}" over the player's head and the sound;
  // "Inventory full" for what did not fit, which it returns.
  std::int32_t pick_up(shared::Shared& shared, std::uint32_t item, std::int32_t count);
  // A floating text unless the same one is younger than 0.5 s; successive
  // ones stack 14 px apart. The number of popups.
  std::size_t popup(std::string_view text, std::uint32_t item, double x, double y);
  // Whether tile `id` stands within four columns and five rows above, two
  // below, of the player.
  bool near_station(std::uint32_t id) const;
  // Whether a mob of a kind other than 11 and 12 is within `tiles`
  // horizontally of the player in the current area.
  bool mob_near(double tiles) const;
  // A thrown stack (item, count) in front of the player.
  void throw_stack(shared::Shared& shared, std::uint32_t item, std::int32_t count);
  // One of the selected stack, or all of it, thrown.
  void drop_selected(shared::Shared& shared, bool all);
  // A dropped item in the area `level_text`, told to the party.
  void spawn_drop(std::string_view level_text, std::uint32_t item, std::int32_t count, double x, double y, double dvx,
                  double dvy, double delay);
  // The tile of the current area.
  std::uint32_t block_at(std::int32_t x, std::int32_t y) const;
  // The tile of the area of `l` (a dungeon's slot filled first by the caller).
  std::uint32_t block_at(const Level& l, std::int32_t x, std::int32_t y) const;
  // A sound heard from (x, y): fainter with distance down to 0.15, nothing
  // from 28 tiles on; the pitch varies a little.
  void play_sound_at(shared::Shared& shared, std::string_view name, double x, double y);
  // `count` particles of a packed colour at a world point, falling.
  void burst_at(shared::Shared& shared, std::uint32_t argb, std::int32_t count, double x, double y);
  // The host tells the party of a projectile it made in `l`.
  void send_projectile(const Level& l, const sim::Projectile& projectile);
  // The message line; the host shares it with the party.
  void say(std::string_view text);
  // An Iron, Ruby, Bloodstone or Emberite Pickaxe in the inventory.
  bool has_pickaxe() const;
  // The local player's state as the party sees it ("me"): id, name, area,
  // position, pose, held item, armour, whether dead.
  gson::JsonObject player_state() const;
  // The "welcome" the host sends a joining guest: the seed, friendly fire,
  // the cleared flags, every area's edits and where the host stands.
  gson::JsonObject world_state() const;
  // Whether the kept text of `world_state` still tells of this world (not
  // counting where the host stands).
  bool welcome_current() const;
  // The compact text of `world_state`: its head made again only when the
  // world changed since it was last made.
  std::string welcome_line();
  // Whether `welcome_line` with one more edited cell still is a line a
  // guest reads (coop::kDataLineLimit characters); the edits are counted
  // again only when the cells added since the last count could pass it.
  bool welcome_takes_another_edit();
  // A guest takes the host's world from its "welcome", its own world kept
  // aside, and lands beside the host; the first failing member's message
  // otherwise (what was done before it stays).
  gson::Checked<bool> apply_world_state(shared::Shared& shared, const gson::JsonObject& message);
  // The link closed and dropped, the party's players, skins and welcome
  // text gone.
  void end_session();
  // Out of the party: the link closed, the party's players gone and, from
  // a host's world, the own world back with "{reason} - back in your own
  // world".
  void leave_party(std::string_view reason);
  // A boss fell at (x, y) of dungeon `l`: the gate appears, the party hears
  // of it and the defeat is marked.
  void boss_killed(shared::Shared& shared, const Level& l, double x, double y);
  // Dungeon k's boss is beaten: the flags and the new ore; a player inside
  // it celebrates and takes the rewards. The save follows in 0.5 s.
  void boss_defeated(shared::Shared& shared, std::uint8_t k, double x, double y);
  // The tile t at (x, y) mined through: what it yields, felled trees and
  // thornstalks, the canopy's burst.
  void break_block(shared::Shared& shared, std::int32_t x, std::int32_t y, std::uint32_t t);
  // A rune of the dungeon's puzzle touched.
  void touch_rune(shared::Shared& shared, std::int32_t x, std::int32_t y);
  // A villager's line for 4.5 s; the villager turns to the player. The
  // player's x.
  double talk(shared::Shared& shared, sim::Mob& villager);
  // One item of the slot used up; the last one empties it.
  void consume_slot(std::size_t slot);
  // A text floating up from the player's head.
  void float_over_player(std::string_view text);
  // Whether tile `id` may go to the free cell (x, y).
  bool can_place(std::int32_t x, std::int32_t y, std::uint32_t id) const;
  // The next double of `rng`.
  double rand();
};

// Rounded half up to two decimals, as positions and speeds travel to the
// party.
double round2(double v);
// That number as a party message element.
gson::Value two_decimals(double v);

// What a dead mob of kinds 0 to 14 leaves in its area, drawn from a fresh
// unseeded generator.
void drop_loot(WorldGame& world, const Level& l, const sim::Mob& mob);

// How many of an item the inventory holds.
std::int32_t count_item(const WorldGame& world, std::uint32_t id);

// Keeps the camera inside the current dungeon's bounds.
void clamp_camera(WorldGame& world);

// Moves an ambient mote by one frame; whether it stays (`reach_x`,
// `reach_y`: the half view in tiles).
bool update_critter(double dt, const WorldGame& world, double reach_x, double reach_y, AmbientParticle& mote);

// The style of the wall shading from above (0), the left (1) or the right
// (any other key), made on first use and kept.
EdgeShade edge_shade(WorldGame& world, std::int32_t kind);

}  // namespace dori_world::world_game

namespace dori_world::audio {
// The music of what the player sees: a dungeon's theme or its boss fight,
// the caves, or the climate of the surface (the last one kept while none
// is clear).
std::string music_for_area(world_game::WorldGame& world);
}  // namespace dori_world::audio
