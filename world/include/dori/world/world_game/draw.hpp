#pragma once
// The world game's frame: the screen mapping, the visible cells, and the
// passes the renderer draws in order (terrain, canopies, gates, the
// inscription, cracks and the cursor; creatures, players and the HUD come
// with their own drawing). Back walls, decorations, cracks and canopies are
// painted once into per-thread caches.

#include <array>
#include <cstdint>
#include <vector>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dori/canvas/context.hpp"
#include "dori/canvas/image/pixels.hpp"
#include "dori/world/arcade/ui/paint.hpp"
#include "dori/world/items/kit.hpp"
#include "dori/world/shared/shared.hpp"
#include "dori/world/world_game/world_game.hpp"

namespace dori_world::world_game::draw {

using dori_canvas::gfx::Canvas;
using dori_canvas::context::State;
using Picture = std::shared_ptr<const dori_canvas::image::Image>;

inline constexpr std::uint32_t kGate = 30;
inline constexpr double kPi = 3.141592653589793;

// The remainder of a / b taken non-negative (b > 0).
constexpr std::int64_t floor_mod(std::int64_t a, std::int64_t b) { return ((a % b) + b) % b; }

// The cells a frame visits, both ends included; empty when x1 < x0 or
// y1 < y0.
struct Range {
  std::int32_t x0 = 0;
  std::int32_t x1 = -1;
  std::int32_t y0 = 0;
  std::int32_t y1 = -1;
  bool empty() const { return x1 < x0 || y1 < y0; }
};

// The view pixel of a world point, rounded half up.
std::pair<double, double> screen_point(const WorldGame& world, double x, double y);
// The columns and rows on screen plus one of margin, the rows kept inside
// the area.
Range visible_range(const WorldGame& world, std::int32_t area_height);
// 3 above a height of 1000, else 2.
double view_scale(double height);

// The deep and the wall colour of dungeon theme 0..2.
shared::Colour deep_colour(std::uint8_t theme);
shared::Colour wall_colour(std::uint8_t theme);

// The dungeon backdrop: pillar i (0..8) as (left edge, width) and mote
// n (8..21) as its centre, for a canvas w x h scrolled by `scroll` pixels.
std::pair<double, double> pillar(std::int32_t i, double w, double scroll);
std::pair<double, double> mote(std::int32_t n, double w, double h, double scroll, double time);
void draw_dungeon_backdrop(const WorldGame& world, Canvas& canvas, State& state, double w, double h, double time);

// A colour 0xRRGGBB, and one of float channels, at an opacity clamped to
// 0..1.
shared::Colour web(std::uint32_t rgb, double opacity = 1);
shared::Colour rgba(double r, double g, double b, double a);
// A filled rectangle; nothing when a side is not positive.
void fill_box(Canvas& canvas, State& state, shared::Colour colour, double x, double y, double w, double h);
// A whole picture into a rectangle; nothing without a picture.
void draw_whole(Canvas& canvas, State& state, const dori_canvas::image::Image* picture, double x, double y, double w,
                double h);

// The renderer's helpers.
void draw_glow(Canvas& canvas, State& state, shared::Colour colour, double x, double y, double radius);
void draw_symbol(const WorldGame& world, Canvas& canvas, State& state, std::int32_t type, shared::Colour colour,
                 double cx, double cy, double size);
void draw_edges(WorldGame& world, Canvas& canvas, State& state, std::int32_t x, std::int32_t y, std::uint32_t f,
                double sx, double sy);
void draw_ambient(WorldGame& world, Canvas& canvas, State& state, std::int32_t layer);
// Whether motes of `kind` belong to layer 0 (behind the figures) or 1.
bool ambient_in_layer(std::uint32_t kind, std::int32_t layer);
// One mist band across the view; its picture is painted once per colour.
void draw_mist_band(WorldGame& world, Canvas& canvas, State& state, shared::Colour colour, double y, double height,
                    double offset, double alpha);
// The left edge of a band's first repeat.
double mist_start(double height, double offset);
void draw_weather(WorldGame& world, shared::Shared& shared, Canvas& canvas, State& state, std::int32_t layer,
                  double time);

// One creature about its feet at (sx, sy), `s` screen pixels a picture
// pixel: ordinary mobs, the shield crystal (15) and the bosses (20..22).
void draw_mob(Canvas& canvas, State& state, const sim::Mob& mob, double sx, double sy, double s, double time);
// The animation frame of an ordinary mob (a villager's look added).
std::int32_t mob_frame(const sim::Mob& mob);
// The Void Herald's opacity (it fades out and back while it blinks).
double herald_alpha(const sim::Mob& mob);
// The squares of the shield crystal's three spires, corner relative to the
// feet; `row` counts upward, `spire` is the spire's column.
struct CrystalSquare {
  double x = 0;
  double y = 0;
  std::uint32_t colour = 0;
  std::int32_t row = 0;
  std::int32_t spire = 0;
};
std::vector<CrystalSquare> crystal_squares(bool hurt, double s);

// How a player figure is drawn: facing the viewer (and how wide), or the
// side view's pose.
struct FigurePose {
  bool front = false;
  double front_width = 1;  // times 16 picture pixels
  arcade::ui::Pose pose;
};
FigurePose figure_pose(const WorldGame& world, std::int32_t facing, std::uint32_t held, double swing, double hand_anim,
                       double pose_blend, double turn_anim, bool is_local);
// One player with its feet at (sx, sy); armour 120..124 drawn over it.
void draw_player_figure(const WorldGame& world, Canvas& canvas, State& state, const shared::SpriteSet& skin,
                        std::int32_t facing, std::uint32_t held, double sx, double sy, double swing, double hand_anim,
                        double pose_blend, double turn_anim, std::uint32_t armour, bool is_local);

// The creature passes.
void draw_creatures(WorldGame& world, Canvas& canvas, State& state, double time);
void draw_players(WorldGame& world, shared::Shared& shared, Canvas& canvas, State& state, double time);
void draw_projectiles(WorldGame& world, Canvas& canvas, State& state, double time);
// A creature's height and its health bar's half-width, hundredths of a tile.
std::int32_t creature_height(std::uint32_t kind);
std::int32_t creature_width(std::uint32_t kind);
// Rumour 0..11 of the village merchants.
std::string_view rumour_text(std::int32_t k);
// The centre of a bubble `width` wide over a speaker at x = ax, kept 6 px
// inside the view.
double bubble_centre(double ax, double width, double view_w);
// A hurt creature's health bar: the strip and its filled width.
struct HealthBar {
  double x = 0;
  double y = 0;
  double width = 0;
  double filled = 0;
};
std::optional<HealthBar> health_bar(const WorldGame& world, const sim::Mob& mob);
// The bob of a dropped item in pixels, the player's leg swing in degrees
// and an eruption's height in pixels.
double drop_bob(std::int64_t party_id, double time);
double player_swing(const WorldGame& world);
double eruption_height(double age, double tile_px);

// The heads-up display, and what it shows.
void draw_hud(WorldGame& world, Canvas& canvas, State& state);
double status_row_y(std::int32_t max_health);
// "{}s" of the whole seconds.
std::string seconds_text(double seconds);
struct BossBar {
  std::string title;
  bool enraged = false;
  double fraction = 0;
};
std::optional<BossBar> boss_bar_of(const WorldGame& world);
struct CompassLine {
  std::string text;
  shared::Colour colour;
};
std::vector<CompassLine> compass_lines(WorldGame& world);
// The party status, the head count (with `players` others) and friendly
// fire; empty without a status.
std::string party_line(const WorldGame& world, std::size_t players);
double banner_alpha(double banner_time);
double label_alpha(double slot_label_time);
double help_alpha(double play_time);
double popup_alpha(double age);

// The tile passes. The terrain's sweep, x outer and y inner: from the
// picture the terrain keeps where pictures may be reused (only its live
// cells are drawn), else every cell.
void draw_tiles(WorldGame& world, Canvas& canvas, State& state, const Range& range, double time);
void draw_tiles(WorldGame& world, Canvas& canvas, State& state, const Range& range, double time,
                const TerrainPicture* kept);
// One cell of the sweep with its top-left corner at (sx, sy): the back wall
// with its shades, then the decoration or the block with its specials.
void draw_cell(WorldGame& world, Canvas& canvas, State& state, const Area& area, std::int32_t x, std::int32_t y,
               double sx, double sy, double time);

// The terrain kept as one picture: the cells round the view whose drawing
// stays the same from frame to frame, each drawn once into it (again when
// a block in its neighbourhood changes), and put down whole each frame;
// the cells that move (liquids, shaking or bobbing blocks, flames, runes,
// pressure plates) and those they reach over later in the sweep are drawn
// live after it, in the sweep's order. A cell is kept only where the
// picture comes out pixel for pixel as the sweep would draw it: over an
// opaque wall, or as one drawing over what lies behind.
struct TerrainPicture;
// The picture brought up to date for the visible cells; none where
// pictures are not reused (a canvas shaken by a fraction of a pixel, a
// tile size that is not a whole number of pixels, the switch off).
const TerrainPicture* keep_terrain(WorldGame& world, const Canvas& canvas, const State& state, const Range& range);
// The picture put down at the visible cells' place.
void draw_kept_terrain(const WorldGame& world, Canvas& canvas, const TerrainPicture& kept);
// Whether cell (x, y), visible, is drawn live rather than kept.
bool drawn_live(const TerrainPicture& kept, std::int32_t x, std::int32_t y);
// The device box above the rows of the view that the kept picture covers
// with opaque pixels from side to side down to its foot, when there are
// such rows: nothing behind the terrain shows below it.
std::optional<dori_canvas::gfx::Rect> behind_terrain(const WorldGame& world, const Canvas& canvas,
                                                     const TerrainPicture& kept, const Range& range);
void draw_inscription(WorldGame& world, Canvas& canvas, State& state);
void draw_cracks(WorldGame& world, Canvas& canvas, State& state);
void draw_cursor(WorldGame& world, Canvas& canvas, State& state);
// Whether the pointer is close enough to the player's chest for the box.
bool cursor_in_reach(const WorldGame& world);
// The crack stage 0..3 of a mining progress.
std::int32_t crack_stage(double progress);

// The cached pictures: a wall, a decoration kind 0..13, a crack stage 0..3.
Picture wall_picture(std::uint32_t wall);
Picture decoration_picture(std::int32_t kind);
Picture crack_picture(std::int32_t stage);
// Painted afresh: the decoration before and after its outline.
items::Pixels paint_decoration(std::int32_t kind);
items::Pixels wall_pixels(std::uint32_t wall);

// Canopies and gates.
// Returns the crowns drawn.
std::int32_t draw_canopies(WorldGame& world, Canvas& canvas, State& state, const Range& range, double time);
void draw_gates(WorldGame& world, const shared::Shared& shared, Canvas& canvas, State& state, const Range& range,
                double time);
// SplittableRandom's mixing of a 64-bit value, as a double in [0, 1).
double hash_unit(std::uint64_t h);
// The overworld column of dungeon k's gate.
std::int32_t gate_column(std::int64_t seed, std::int32_t k);
// The dungeon a gate at overworld column x leads to; -1 none.
std::int32_t gate_dungeon(std::int64_t seed, std::int32_t x);
// The portal colour of a gate at column x of the current area.
shared::Colour gate_colour(const WorldGame& world, std::int32_t x);
// Whether the player stands close enough to the gate at (x, y) for its prompt.
bool gate_prompt_shown(const WorldGame& world, std::int32_t x, std::int32_t y);
// The turn of the three portal rings at `time`, in degrees, each adding to
// the one before.
std::array<double, 3> ring_turns(double time);
// The canopy variant of column x in climate b.
std::int32_t canopy_variant(std::int64_t x, std::uint8_t climate);
// The 88 x 76 crown picture of a variant (cached).
Picture canopy_picture(std::int32_t variant);
std::vector<std::uint32_t> paint_canopy(std::int32_t variant);

// Empties the calling thread's wall, decoration, crack and canopy pictures.
void clear_caches();
// Pictures the calling thread keeps, and their bytes.
std::size_t cached_bytes();

}  // namespace dori_world::world_game::draw
