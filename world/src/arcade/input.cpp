// The arcade's keys, pointer and wheel: the menus and panels take them
// first, the active game gets the rest.

#include <algorithm>
#include <cmath>
#include <utility>

#include "dori/world/arcade/arcade.hpp"
#include "dori/world/arcade/ui/hit_test.hpp"
#include "dori/world/world_game/inventory.hpp"
#include "dori/world/audio/audio.hpp"

namespace dori_world::arcade {
namespace {

using ui::Element;

// Turns key, pointer and wheel events into panel changes, button clicks and input for the active
// game. Keys are tested for Escape, fullscreen and inventory shortcuts before a game sees them;
// pointer events are hit-tested against the panels, and those that land on nothing go to the
// world. The panels work from copies in ui, so a change to the inventory needs a refresh, made
// directly or requested through world.inventory_changed. Panels can also be asked for through
// shared.requests, which open_requested_panels drains once input is handled. A non-negative
// shared.progress marks a running transition, which keeps keys and pointer input from the games.
void add_panel(ui::UiState& ui, std::uint8_t kind) {
  // A kind already in the stack keeps its place: reopening a panel neither duplicates it nor moves
  // it to the end.
  if (std::find(ui.panel_stack.begin(), ui.panel_stack.end(), kind) == ui.panel_stack.end()) {
    ui.panel_stack.push_back(kind);
  }
}

}  // namespace

bool Arcade::panel_open() const { return ui.pause_open || ui.inventory_open || ui.trader_open; }

// Brings the ui copies in line with the world. It does not clear world.inventory_changed; callers
// do that themselves so that one change causes one refresh.
void Arcade::refresh_view() {
  ui.slots.assign(world.inventory.begin(), world.inventory.end());
  ui.selected_slot = world.selected;
  world_game::craft_hint(ui, world);
  world_game::refresh_trader_view(ui, world);
}

// The ui keeps only the item and count of the carried stack, not the slot it came from, so the
// stack goes back through pick_up like a new find.
void Arcade::put_back_carried() {
  if (ui.held_count <= 0) return;
  world.pick_up(shared, ui.held_item, ui.held_count);
  ui.held_item = 0;
  ui.held_count = 0;
}

void Arcade::close_inventory(bool sound) {
  // The carried stack goes back before the flag is read, so the refresh can already include it.
  put_back_carried();
  if (std::exchange(world.inventory_changed, false)) refresh_view();
  ui.inventory_open = false;
  if (sound) play("close", 1.0F);
}

void Arcade::close_trader() {
  ui.trader_open = false;
  play("close", 1.0F);
}

bool Arcade::on_key(std::uint8_t key, std::uint8_t digit, std::uint8_t state, bool command) {
  if (stopped || !shared.active) return false;
  // A state that is neither press nor release is consumed without effect: it does not reset idle
  // or reach a game.
  if (state != kPressed && state != kReleased) return true;
  idle = 0;
  redraw_ = true;
  const bool pressed = state == kPressed;
  // Escape undoes one layer per press: trader, then inventory, then the menu. It must come before
  // the pause_open test below, which would otherwise swallow the key that closes the menu.
  if (key == kEscapeKey && pressed) {
    if (ui.trader_open) {
      close_trader();
    } else if (ui.inventory_open) {
      toggle_inventory();
    } else {
      toggle_menu();
    }
    open_requested_panels();
    return true;
  }
  if (ui.pause_open) return true;
  const bool running = shared.progress >= 0;
  if (pressed) {
    if (key == kKeyF || key == kF11Key) {
      toggle_fullscreen();
      return true;
    }
    // Tested before the transition check, so the inventory can be toggled while a transition runs.
    if (game == kWorld && (key == kKeyE || key == kKeyI || key == kTabKey)) {
      toggle_inventory();
      open_requested_panels();
      return true;
    }
    if (running) return true;
    if (game == kWorld && key == kKeyQ) {
      world.drop_selected(shared, command);
      open_requested_panels();
      return true;
    }
  } else if (running) {
    return true;
  }
  if (game == kSnake) {
    snake.on_key(shared, key, pressed);
  } else if (game == kBlocks) {
    blocks.on_key(shared, key, pressed);
  } else {
    world.on_world_key(shared, key, digit, pressed);
  }
  open_requested_panels();
  return true;
}

void Arcade::take_snapshot() {
  ui.menu_game = game;
  // 2 means there is no friendly fire switch to operate; 0 and 1 are off and on. A host gets a
  // value only once the link has at least one member, a guest as soon as the link is open.
  ui.menu_friendly_fire = 2;
  ui.menu_is_host = false;
  const std::shared_ptr<coop::Link>& link = world.link;
  if (game == kWorld && link && link->is_open() && (!link->is_host() || link->member_count() >= 1)) {
    ui.menu_friendly_fire = world.friendly_fire ? 1 : 0;
    ui.menu_is_host = link->is_host();
  }
  ui.menu_fullscreen = fullscreen;
  ui.menu_world = game == kWorld;
  // Each new snapshot withdraws a pending reset, so after reopening the menu the world again needs
  // two clicks on new round.
  ui.confirm_reset = false;
}

void Arcade::toggle_menu() {
  add_panel(ui, ui::kPausePanel);
  ui.pause_seen = true;
  if (ui.pause_open) {
    ui.pause_open = false;
    play("close", 1.0F);
    return;
  }
  // Closed without its sound, so that only the menu's own is heard. This also returns a carried
  // stack before the menu covers the inventory.
  if (ui.inventory_open) close_inventory(false);
  // Once a panel is open, pointer releases no longer reach forward_pointer, so whatever is held in
  // the world has to be let go now.
  world.release_held();
  take_snapshot();
  ui.pause_open = true;
  ui.panel_opened = ui::kPausePanel;
  ui.panel_opened_at = ui.now;
  play("open", 1.0F);
}

void Arcade::toggle_inventory() {
  if (ui.inventory_open) {
    close_inventory(true);
    return;
  }
  open_inventory(true);
}

void Arcade::open_inventory(bool sound) {
  add_panel(ui, ui::kInventoryPanel);
  world.release_held();
  refresh_view();
  ui.inventory_open = true;
  ui.panel_opened = ui::kInventoryPanel;
  ui.panel_opened_at = ui.now;
  if (std::exchange(world.inventory_changed, false)) refresh_view();
  if (sound) play("open", 1.0F);
}

void Arcade::toggle_fullscreen() {
  fullscreen = !fullscreen;
  play(fullscreen ? "open" : "close", 1.0F);
  events.push_back({1, static_cast<std::uint8_t>(fullscreen ? 1 : 0)});
  // The open menu shows the snapshot, not the live flag, so it is taken again.
  if (ui.pause_open) take_snapshot();
}

void Arcade::open_requested_panels() {
  if (std::exchange(world.inventory_changed, false)) refresh_view();
  // The list is emptied before the loop, so a request added while a panel opens waits for the next
  // call instead of changing the list being walked.
  for (const std::uint8_t request : std::exchange(shared.requests, {})) {
    if (request == 0) {
      add_panel(ui, ui::kTraderPanel);
      world.release_held();
      world_game::refresh_trader_view(ui, world);
      ui.trader_open = true;
      ui.panel_opened = ui::kTraderPanel;
      ui.panel_opened_at = ui.now;
    } else if (!ui.inventory_open) {
      open_inventory(false);
    }
  }
  // Starts the frame loop for a new transition. When animating is already set, last_frame is left
  // alone so the running timing is not disturbed.
  if (shared.progress >= 0 && !animating && !stopped) {
    animating = true;
    last_frame = 0;
  }
}

void Arcade::select_game(std::uint64_t g) {
  if (ui.pause_open) {
    ui.pause_open = false;
    play("close", 1.0F);
  }
  if (ui.inventory_open) close_inventory(false);
  // Checked after the panels are closed: choosing the current game simply returns to it, and a
  // choice made during a transition closes the menu but switches nothing.
  if (g == game || shared.progress >= 0) return;
  world.release_held();
  play("whoosh", 1.0F);
  if (!quiet) {
    audio::Music::set_theme(shared.audio, g == kSnake ? "snake" : g == kBlocks ? "blocks" : audio::music_for_area(world));
  }
  start_transition(kSwitchGame, g, std::string(game_name(g)));
}

void Arcade::new_round() {
  if (game == kWorld) {
    // The first click only arms the reset and leaves the menu open; the second one, with
    // confirm_reset still set, wipes the world.
    if (!ui.confirm_reset) {
      ui.confirm_reset = true;
      play("click", 1.0F);
      return;
    }
    world.reset(clock_seed());
    open_requested_panels();
  } else if (game == kSnake) {
    // The whole game object is replaced, so the best score is carried over by hand. With a best of
    // 40 and a current score of 55, the new round starts with 55 as its best.
    const std::int32_t best = std::max(snake.snake_best, snake.score);
    snake = snake::Snake{};
    snake.snake_best = best;
  } else {
    const std::int32_t best = std::max(blocks.blocks_best, blocks.score);
    blocks = blockfall::Blockfall::fresh(shared);
    blocks.blocks_best = best;
  }
  // Relies on the menu being open, as it is when its button was clicked; with the menu closed this
  // would open it.
  toggle_menu();
  start_transition(-1, 0, std::string(game_name(game)));
  play("whoosh", 1.0F);
  shared.save_in = 0.5;
}

void Arcade::set_friendly_fire(bool on) {
  if (world.link && !world.link->is_host()) return;  // the host decides
  world.friendly_fire = on;
  world.banner = on ? "Friendly fire on" : "Friendly fire off";
  world.banner_time = 3.2;
  if (world.link) {
    gson::JsonObject rules;
    rules.add_str("t", "rules");
    rules.add_bool("ff", on);
    world.link->send(rules);
  }
  shared.save_in = 0.5;
}

void Arcade::click(const Element& e) {
  switch (e.id) {
    case ui::kFullscreenCorner:
      idle = 0;
      toggle_fullscreen();
      break;
    case ui::kMenuCorner:
      idle = 0;
      toggle_menu();
      break;
    case ui::kOutside:
      if (e.sub == ui::kPausePanel) toggle_menu();
      if (e.sub == ui::kInventoryPanel) click_outside_inventory();
      if (e.sub == ui::kTraderPanel) close_trader();
      break;
    case ui::kTile:
      play("click", 1.0F);
      select_game(e.index);
      break;
    case ui::kResume:
      play("click", 1.0F);
      toggle_menu();
      break;
    case ui::kFullscreenButton:
      play("click", 1.0F);
      // The menu closes first, so toggle_fullscreen finds pause_open false and takes no snapshot.
      toggle_menu();
      toggle_fullscreen();
      break;
    case ui::kNewRound: new_round(); break;
    case ui::kSettings:
      play("click", 1.0F);
      deactivate();
      events.push_back({2, 0});
      break;
    case ui::kLeave:
      play("click", 1.0F);
      ui.pause_open = false;
      deactivate();
      break;
    case ui::kFriendlyFire:
      if (ui.menu_friendly_fire != 2 && ui.menu_is_host) {
        play("click", 1.0F);
        set_friendly_fire(!world.friendly_fire);
        take_snapshot();
      }
      break;
    case ui::kRecipe:
      if (e.index < ui.recipes.size()) {
        // craft leaves inventory_changed set on success. It is cleared here because the refresh
        // follows at once, which spares open_requested_panels a second one.
        if (craft(ui.recipes[e.index])) {
          world.inventory_changed = false;
          refresh_view();
        } else {
          play("turn", 1.0F);
        }
      }
      break;
    case ui::kBuy:
      // The affordable flag dates from the last trader refresh; buy_offer checks the price again
      // against the live inventory.
      if (e.index < ui.trader.offers.size() && ui.trader.offers[e.index].affordable) buy_offer(e.index);
      break;
    case ui::kTraderClose:
      play("click", 1.0F);
      close_trader();
      break;
    default: break;
  }
}

void Arcade::forward_pointer(const PointerEvent& event) {
  if (event.kind == kPress || event.kind == kDrag) idle = 0;
  redraw_ = true;
  if (game == kWorld) {
    world.mouse_x = event.x;
    world.mouse_y = event.y;
    const bool down = event.kind == kPress;
    // Moves and drags leave the button flags alone, so a button stays down from its press to its
    // release.
    if (event.kind == kPress || event.kind == kRelease) {
      if (event.button == kPrimary) world.mouse_left = down;
      if (event.button == kSecondary) world.mouse_right = down;
    }
  }
  open_requested_panels();
}

void Arcade::on_pointer(const PointerEvent& event) {
  if (stopped) return;
  if (event.kind == kMove || event.kind == kDrag) ui.pointer = {event.x, event.y};
  if (!shared.active) return;
  // A press or a release may change anything; a move over a panel changes
  // the overlay alone.
  if (event.kind == kPress || event.kind == kRelease) redraw_ = true;
  const bool to_world = !panel_open() && shared.progress < 0;
  // A press that landed on nothing owns the gesture until release, so a drag that crosses a button
  // neither hovers nor clicks it. If a panel has opened meanwhile, the events are dropped.
  if (ui.pointer_to_game && (event.kind == kDrag || event.kind == kRelease)) {
    if (event.kind == kRelease) ui.pointer_to_game = false;
    if (to_world) forward_pointer(event);
    open_requested_panels();
    return;
  }
  const Element hit = event.kind == kExit ? Element{} : ui::hit_test(ui, width, height, event.x, event.y);
  if (!ui::same_element(hit, ui.hover)) {
    ui.hover = hit;
    ui.hover_since = ui.now;
    if (hit.id == ui::kTile) play("turn", 1.0F);
  }
  const bool was_free = ui.pointer_free;
  ui.pointer_free = hit.id == ui::kNothing && event.kind != kExit;
  bool clicked = false;
  if (event.kind == kPress) {
    ui.pressed = hit;
    switch (hit.id) {
      case ui::kMusicSlider:
      case ui::kSoundSlider: drag_slider(hit.id, true, event.x, event.y); break;
      // Slots, sliders and the scroll bar act on press; the elements handled by click wait for the
      // release.
      case ui::kSlot: click_slot(hit.index, event.button == kSecondary); break;
      case ui::kThumb: press_scroll(event.y, true); break;
      case ui::kTrack: press_scroll(event.y, false); break;
      case ui::kNothing: ui.pointer_to_game = true; break;
      default: break;
    }
  } else if (event.kind == kRelease) {
    const Element old = std::exchange(ui.pressed, Element{});
    ui.scroll_drag = false;
    ui.slider_mode = 2;
    if (old.id == ui::kMusicSlider || old.id == ui::kSoundSlider) play("click", 1.0F);
    // A click needs press and release on the same element, so sliding off a button before letting
    // go cancels it.
    if (old.id != ui::kNothing && hit.id != ui::kNothing && ui::same_element(old, hit)) {
      click(hit);
      clicked = true;
    }
  } else if (event.kind == kDrag) {
    if (ui.pressed.id == ui::kMusicSlider || ui.pressed.id == ui::kSoundSlider) {
      drag_slider(ui.pressed.id, false, event.x, event.y);
    }
    if (ui.pressed.id == ui::kThumb) drag_scroll(event.y);
  }
  const bool quiet_world = shared.active && !panel_open() && shared.progress < 0;
  if (ui.pointer_free && quiet_world) {
    forward_pointer(event);
  } else if (quiet_world && ((was_free && hit.id != ui::kNothing) || event.kind == kExit)) {
    world.release_held();
    redraw_ = true;
  }
  // The click may have closed the panel under the pointer. Testing again marks the pointer as free
  // without waiting for a move.
  if (clicked && ui::hit_test(ui, width, height, event.x, event.y).id == ui::kNothing) {
    ui.pointer_free = true;
    if (shared.active && !panel_open() && shared.progress < 0) open_requested_panels();
  }
  open_requested_panels();
}

void Arcade::on_wheel(double x, double y, double amount) {
  if (stopped || !shared.active) return;
  redraw_ = true;
  if (!panel_open()) {
    idle = 0;
    if (game == kWorld && amount != 0) {
      const auto slot = static_cast<std::int64_t>(world.selected) + (amount < 0 ? 1 : -1);
      // Wraps over nine slots in both directions. From slot 8, a step forward gives 9 and wraps to
      // 0; from slot 0, a step back gives -1, and adding 9 turns C++'s negative remainder into 8.
      world.selected = static_cast<std::uint64_t>(((slot % 9) + 9) % 9);
      ui.selected_slot = world.selected;
      world.slot_label_time = 2.2;
      audio::play_sound(shared.audio, "click", 0.5F, 1.2);
    }
    open_requested_panels();
    return;
  }
  if (ui::topmost_panel(ui) != ui::kInventoryPanel) return;
  const ui::PanelFrame frame = ui::panel_frame(ui, ui::kInventoryPanel, width, height);
  const auto [px, py] = ui::to_panel(frame, x, y);
  const ui::Box list = ui::inventory_layout(ui.craft_hint).list;
  if (px < list.x || px >= list.x + list.w || py < list.y || py >= list.y + list.h) return;
  // The furthest scroll offset, never negative: content of 400 allows 150, content of 200 allows
  // none.
  const double room = std::max(ui::scrollbar(ui.recipes.size()).content - 250, 0.0);
  ui.recipe_scroll = std::clamp(ui.recipe_scroll - amount, 0.0, room);
}

// On press, decides what was grabbed and stores it in slider_mode: 0 for the knob, 1 for the
// track, 2 for neither. Later drags keep that mode until on_pointer resets it to 2 on release.
void Arcade::drag_slider(std::uint8_t id, bool press, double x, double y) {
  const ui::MenuLayout layout = ui::menu_layout(ui.menu_friendly_fire);
  const ui::Box track = id == ui::kMusicSlider ? layout.music.track : layout.sounds.track;
  const auto [px, py] = ui::to_panel(ui::panel_frame(ui, ui::kPausePanel, width, height), x, y);
  const bool music = id == ui::kMusicSlider;
  const float v = music ? shared.audio.music_volume() : shared.audio.sound_volume();
  const double tx = track.x;
  const double tw = track.w;
  if (press) {
    // The knob is 8 wide, so its left edge travels tw - 8. With tw at 108 and a volume of 0.5, it
    // sits 50 right of the track's start.
    const double knob = tx + std::clamp(static_cast<double>(v), 0.0, 1.0) * (tw - 8);
    if (px >= knob && px < knob + 8 && py >= track.y && py < track.y + 12) {
      ui.slider_mode = 0;
    } else if (px >= tx + 1 && px < tx + tw - 1 && py >= track.y + 3 && py < track.y + 8) {
      ui.slider_mode = 1;
    } else {
      ui.slider_mode = 2;
    }
    ui.slider_from = v;
    ui.slider_grab_x = px;
  }
  if (ui.slider_mode == 2) return;
  // The track sets the volume from the pointer's position, the knob from the distance moved since
  // the press, so grabbing it off-centre causes no jump. With tw at 108, pressing the track at tx
  // + 31 gives 0.3; dragging the knob 20 right from 0.5 gives 0.7.
  const double raw = ui.slider_mode == 1 ? (px - tx - 1) / (tw - 8) : (px - ui.slider_grab_x) / (tw - 8) + ui.slider_from;
  const auto next = static_cast<float>(std::clamp(raw, 0.0, 1.0));
  if (next == v) return;
  if (music) {
    shared.audio.set_music_volume(next);
    // A volume of practically zero also switches the channel off, and raising it switches the
    // channel on again.
    shared.audio.set_music_enabled(next > 0.001F);
  } else {
    shared.audio.set_sound_volume(next);
    shared.audio.set_sounds_enabled(next > 0.001F);
  }
  shared.save_in = 0.5;
}

}  // namespace dori_world::arcade
