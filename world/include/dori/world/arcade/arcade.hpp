#pragma once
// The arcade: a game shell with three games (the side-view world game,
// snake and falling blocks) that the Home card owns and calls on the UI
// thread. It draws each frame into its own canvas; the card paints that
// and the overlay over it, and drains the events the arcade queues for it
// (active, fullscreen, the launcher's settings page) after every call.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/canvas/context.hpp"
#include "dori/canvas/gfx/coverage.hpp"
#include "dori/canvas/gfx/image.hpp"
#include "dori/world/arcade/save_file.hpp"
#include "dori/world/arcade/save_writer.hpp"
#include "dori/world/arcade/ui/state.hpp"
#include "dori/world/gson.hpp"
#include "dori/world/blockfall/blockfall.hpp"
#include "dori/world/shared/shared.hpp"
#include "dori/world/snake/snake.hpp"
#include "dori/world/world_game/world_game.hpp"

namespace dori_world::arcade {

inline constexpr std::uint64_t kWorld = 0;
inline constexpr std::uint64_t kSnake = 1;
inline constexpr std::uint64_t kBlocks = 2;

// (0, v) active changed to v, (1, v) fullscreen changed to v, kind 2 the
// launcher's settings page.
struct Event {
  std::uint8_t kind = 0;
  std::uint8_t value = 0;
  friend bool operator==(const Event&, const Event&) = default;
};

// The arcade's keys as the card numbers them.
inline constexpr std::uint8_t kKeyE = 4;
inline constexpr std::uint8_t kKeyF = 5;
inline constexpr std::uint8_t kKeyI = 6;
inline constexpr std::uint8_t kKeyQ = 7;
inline constexpr std::uint8_t kEscapeKey = 17;
inline constexpr std::uint8_t kTabKey = 18;
inline constexpr std::uint8_t kF11Key = 19;

// Key states.
inline constexpr std::uint8_t kPressed = 0;
inline constexpr std::uint8_t kReleased = 1;

// Pointer kinds and buttons as the card passes them.
inline constexpr std::uint8_t kPress = 0;
inline constexpr std::uint8_t kRelease = 1;
inline constexpr std::uint8_t kMove = 2;
inline constexpr std::uint8_t kDrag = 3;
inline constexpr std::uint8_t kExit = 4;
inline constexpr std::uint8_t kPrimary = 1;
inline constexpr std::uint8_t kSecondary = 2;

struct PointerEvent {
  double x = 0;
  double y = 0;
  std::uint8_t kind = kMove;
  std::uint8_t button = 0;
};

// The transition's midpoint actions.
inline constexpr std::int64_t kEnterDungeon = 0;
inline constexpr std::int64_t kLeaveDungeon = 1;
inline constexpr std::int64_t kSwitchGame = 2;

// A seed from the monotonic clock, in nanoseconds.
std::uint64_t clock_seed();

// The name a game's transition shows.
std::string_view game_name(std::uint64_t game);

class Arcade {
 public:
  // `dir` holds arcade.json; the theme's colours packed 0xAARRGGBB; a quiet
  // arcade never touches its file or its sound.
  Arcade(std::filesystem::path dir, std::uint32_t background, std::uint32_t accent_start, bool quiet);
  Arcade(const Arcade&) = delete;
  Arcade& operator=(const Arcade&) = delete;

  world_game::WorldGame world;
  ui::UiState ui;
  shared::Shared shared;
  snake::Snake snake;
  blockfall::Blockfall blocks;
  std::filesystem::path dir;
  dori_canvas::context::Context canvas{0, 0};
  std::vector<Event> events;
  std::uint64_t game = kWorld;
  double width = 0;
  double height = 0;
  std::uint64_t last_frame = 0;  // nanoseconds, 0 none
  double clock = 0;              // seconds of all steps
  double idle = 0;               // seconds since the last input
  bool quiet = false;
  bool animating = false;
  bool open = false;
  bool fullscreen = false;
  bool loaded = false;    // the save's read answered (or was never to be made): saving is allowed
  bool reading = false;   // the save's read was handed out and has not answered
  bool save_waits = false;  // a save was asked for while reading
  bool writable = true;   // false: a file that could not be used stays where it is
  bool stopped = false;
  bool closing = false;
  // The last step changed what the card paints: a frame was drawn, or the
  // overlay moved with time.
  bool changed = false;
  // The canvas is opaque over all of it: its last frame drew a game, on a
  // canvas drawn whole (unshaken) since it was last cleared or resized.
  bool covers = false;
  std::uint64_t frames_drawn = 0;  // frames drawn so far
  // A step's unshaken frame over the whole canvas is drawn when the card
  // paints, straight onto the window's pixels where they take it (see
  // paint): the launcher's card, which paints after every step that drew.
  bool draws_when_painted = false;
  // Frames drawn straight onto a target's pixels so far.
  std::uint64_t frames_drawn_straight = 0;

  // The card's laid-out size: the canvas follows it in whole pixels.
  void resize(double w, double h);
  // Opens the arcade over the window; the first time from closed with the
  // opening transition.
  void show();
  // One animation frame at `now` (nanoseconds); draws it unless its
  // picture would be the one drawn last (a paused game, nothing moving).
  void step(std::uint64_t now);
  // Nothing the steps draw or paint moves until the next call: the pause
  // menu stands over a game that waits, with no transition, particle,
  // shake, flash, delayed save, party link or moving overlay; the frames
  // may stop until the next call.
  bool still() const;
  // The game waits under the pause menu (or a transition).
  bool paused() const;
  // The picture at (0, 0) of the card: the canvas, or the frame a step
  // left to the paint. That frame is drawn straight onto the target's own
  // pixels when the target takes them (on whole pixels, no layer, the clip
  // holding the whole box), as it would come out in the canvas; the canvas
  // then keeps its edges, all a shaken frame shows of the frame before.
  void paint(dori_canvas::gfx::Canvas& target);
  // A step left its frame to the next paint.
  bool frame_waiting() const { return frame_due_; }
  void set_skin(shared::SpriteSet skin);
  // Leaves with the closing transition.
  void deactivate();
  // Leaves at once: nothing shown, nothing animating.
  void close();
  // Before a game launch: saves, stops and lets go of everything; final.
  void stop();
  // Draws one frame into the canvas.
  void frame();
  // How far from each side the canvas keeps the frames drawn straight onto
  // the window: more than a shaken frame shifts the game by (half the
  // strongest shake, and the pixel its edge covers in part).
  static constexpr int kKeptEdge = 16;
  // Writes arcade.json: what it writes is copied here, its text made and
  // written off the UI thread. Nothing after `stop`, when quiet or when the
  // file could be neither read nor moved aside; one asked for before the
  // read answered is made once it has.
  void save();
  // What `save` writes, and its text.
  SaveCopy save_copy() const;
  std::string save_text() const;
  // Waits for the writes handed over so far (launcher exit, tests).
  void flush_saves();
  // The read of arcade.json for a worker to run (read_save_file), handed
  // out once; none when quiet, stopped, read or being read.
  std::function<LoadedSave()> save_reader();
  // Takes in what the worker read: volumes, world, best scores, game; the
  // first failure is logged and what came before it stays. Saving is
  // allowed from here on.
  void take_save(LoadedSave read);
  // Reads and takes in arcade.json's bytes at once.
  void load_save(std::string_view bytes);
  // Reads the save's world object into the world game.
  gson::Checked<bool> load(const gson::JsonObject& world_save);

  // Every key while active, taken by the menus first, then the game.
  bool on_key(std::uint8_t key, std::uint8_t digit, std::uint8_t state, bool command);
  void on_pointer(const PointerEvent& event);
  // `amount` above 0 is away from the user.
  void on_wheel(double x, double y, double amount);
  // A slider (11 music, 12 sounds) pressed or dragged at (x, y).
  void drag_slider(std::uint8_t id, bool press, double x, double y);
  void toggle_menu();
  void toggle_inventory();
  void toggle_fullscreen();
  // Opens the panels the world game asked for, and restarts the frames
  // for a transition that waits for them.
  void open_requested_panels();
  void select_game(std::uint64_t game);
  // A click on inventory slot `slot` with the primary or secondary button.
  void click_slot(std::uint64_t slot, bool right);
  // Crafts the recipe when its station is near and its ingredients are
  // there; true when crafted.
  bool craft(const ui::RecipeRow& recipe);
  void click_outside_inventory();
  void set_friendly_fire(bool on);
  void buy_offer(std::uint64_t offer);

  // Starts a transition with its midpoint action.
  void start_transition(std::int64_t action, std::uint64_t target, std::optional<std::string> title);
  // Whether the active game may close after six seconds without input:
  // snake and blockfall before their round or 4 s after it ended; the world
  // with no party, the player still on the ground, no button held and no
  // fighting mob within 12 tiles.
  bool idle_rule() const;
  // The boxes the vignette is drawn in where pictures are reused: its
  // shaded parts, the clear middle left out.
  const std::vector<dori_canvas::gfx::Rect>& vignette_shaded() const { return vignette_shaded_; }

 private:
  void play(std::string_view sound, float volume);
  void set_music();
  void run_midpoint();
  void advance_transition(double dt);
  // What the game did in a step.
  enum class GameStep : std::uint8_t { Waited, Ran, EndedFrame };
  GameStep step_game(double dt);
  // A frame shows more than the game: a transition, particles, shake or a
  // flash.
  bool effects_showing() const;
  // A party plays in the world game: its link runs and it hosts at least
  // one member, or it is a guest in the party's world.
  bool coop_live() const;
  void draw_squares(dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state, double w, double h) const;
  void draw_title(dori_canvas::gfx::Canvas& canvas, dori_canvas::context::State& state, double w, double h) const;
  void clear_canvas();
  // Whether a frame now shows no game: closed, or behind the transition's
  // squares.
  bool frame_hidden() const;
  // A frame's counts and flags, as it is drawn (now or at the paint).
  void begin_frame();
  // The frame's pixels onto `onto` (the canvas when null) through the
  // canvas's state; `shake` false draws it unshaken whatever the shake.
  void draw_frame(dori_canvas::gfx::Canvas* onto, bool shake);
  // The frame into the canvas.
  void draw_into_canvas(bool shake);
  // The frame a step left to the paint, straight onto the target's pixels;
  // false when they do not take it.
  bool draw_straight(dori_canvas::gfx::Canvas& target);
  gson::Checked<bool> apply_save(LoadedSave save);
  void click(const ui::Element& element);
  void new_round();
  void take_snapshot();
  void put_back_carried();
  void open_inventory(bool sound);
  void close_inventory(bool sound);
  void close_trader();
  void refresh_view();
  void forward_pointer(const PointerEvent& event);
  bool panel_open() const;
  void press_scroll(double y, bool thumb);
  void drag_scroll(double y);
  // The vignette over a w x h frame, made once per size: its radial
  // gradient is the costliest fill of the frame.
  const dori_canvas::gfx::Image& vignette(double w, double h);
  // The pictures the frames keep (the vignette, the sky, the darkness's
  // stretch, the terrain), given back when the arcade closes.
  void drop_kept_pictures();
  // Draws it: where pictures are reused, black through its kept alpha.
  void draw_vignette(dori_canvas::gfx::Canvas& canvas, const dori_canvas::context::State& state, double w, double h);

  std::unique_ptr<SaveWriter> writer_;
  // The picture may differ from the one drawn last: a call changed what it
  // shows. The next step draws.
  bool redraw_ = true;
  // The frame drawn last showed effects: the next one draws them gone.
  bool effects_shown_ = false;
  // The overlay moved at the step before.
  bool overlay_moved_ = false;
  // A game was drawn over the whole canvas, unshaken, since it was last
  // cleared or resized.
  bool drawn_whole_ = false;
  // A step left its frame to the paint.
  bool frame_due_ = false;
  // The last frame was drawn straight onto a target: the canvas holds it
  // only within kKeptEdge of its sides.
  bool canvas_behind_ = false;
  dori_canvas::gfx::Image vignette_;
  // The vignette's alpha, black drawn through it: a byte a pixel read
  // rather than a word.
  dori_canvas::gfx::Coverage vignette_mask_;
  // The boxes of the mask's shaded parts (its clear middle left out), in
  // bands of rows.
  std::vector<dori_canvas::gfx::Rect> vignette_shaded_;
  double vignette_width_ = 0;
  double vignette_height_ = 0;
};

// The best scores in a save.
gson::Checked<std::int32_t> read_snake_best(const gson::JsonObject& save);
gson::Checked<std::int32_t> read_blocks_best(const gson::JsonObject& save);

}  // namespace dori_world::arcade
