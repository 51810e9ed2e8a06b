/*
 * Draws the arcade's overlay over the running game: corner buttons, open panels, the tooltip and
 * the item held at the pointer. draw goes from back to front, and panel sets up the scale and fade
 * before handing over to the menu, inventory or trader code, which then works in panel units.
 * Positions come from the layout functions and hover states from UiState, and nothing here changes
 * the arcade. overlay_moving tells whether the picture will go on changing by itself with time.
 */
#include "dori/world/arcade/ui/overlay.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "dori/world/arcade/arcade.hpp"
#include "dori/world/arcade/ui/draw_helpers.hpp"
#include "dori/world/arcade/ui/hit_test.hpp"
#include "dori/world/arcade/ui/paint.hpp"
#include "dori/world/items/icons.hpp"
#include "dori/world/items/table.hpp"
#include "dori/world/shared/draw.hpp"

namespace dori_world::arcade::ui {
namespace {

namespace ctx = dori_canvas::context;
namespace gfx = dori_canvas::gfx;
using dori_canvas::font::Font;

const Colour kText = Colour::web("#F4EFEE", 1);
const Colour kDim = Colour::web("#9C8C89", 1);

Colour tint(float a) { return {1.0F, 0.9254902F, 0.9254902F, a}; }

void text(gfx::Canvas& canvas, std::string_view s, const Font& font, const Colour& colour, double x, double y,
          ctx::TextAlign align = ctx::TextAlign::Left) {
  // Each call starts from a fresh State, so font, colour and alignment do not carry over from one
  // text to the next.
  ctx::State state;
  state.font = font;
  state.fill = colour;
  state.text_align = align;
  ctx::Context::fill_text(canvas, state, s, x, y);
}

void icon(gfx::Canvas& canvas, std::uint32_t item, double x, double y, double size, bool smooth) {
  const items::Icon picture = items::icon(static_cast<std::int32_t>(item));
  // An item without a picture draws nothing, and the caller's layout stays as it is.
  if (!picture) return;
  ctx::State state;
  state.image_smoothing = smooth;
  ctx::Context::draw_image(canvas, state, *picture, 0, 0, picture->width(), picture->height(), x, y, size, size);
}

void picture(gfx::Canvas& canvas, const dori_canvas::image::SkinParts::Picture& image, double x, double y, double w,
             double h) {
  if (!image) return;
  ctx::State state;
  // Smoothing is off so that the skin's few pixels stay sharp when enlarged.
  state.image_smoothing = false;
  ctx::Context::draw_image(canvas, state, *image, 0, 0, image->width(), image->height(), x, y, w, h);
}

void corner_buttons(const Arcade& a, gfx::Canvas& canvas, double w) {
  const UiState& ui = a.ui;
  const double alpha = tween_value(ui, ui.now);
  // Written as a negated comparison so that an alpha that is not a number also draws nothing.
  if (!(alpha > 0.001) || !ui.chrome) return;
  // Both buttons are drawn into one layer and faded as a whole. Fading each shape by itself would
  // let the fill show through the outline and the icon.
  const int layer = canvas.save_layer({alpha, nullptr, gfx::BlendMode::SrcOver});
  const std::array<double, 2> xs = {w - 86, w - 46};
  for (std::uint8_t i = 0; i < 2; ++i) {
    // These boxes repeat the ranges in hit_test: 34 wide from w - 86 and w - 46, and 12 to 46
    // down. Move them together.
    const Box b{xs[i], 12, 34, 34};
    // The loop index is compared with the hovered id, so the ids of these two buttons have to be 0
    // and 1 in the order of `xs`.
    const bool hovered = ui.hover.id == i;
    fill_round_rect(canvas, b, hovered ? ui.accent.derive_color(1, 1, 0.35) : Colour{0.0392F, 0.0275F, 0.0314F, 0.62F},
                    12);
    stroke_round_rect_inside(canvas, b, tint(0.1F), 12, 1);
  }
  draw_icon_path(canvas, a.fullscreen ? "M6 6l12 12M18 6 6 18" : "M4 9V4h5M15 4h5v5M20 15v5h-5M9 20H4v-5", false,
                 kText, xs[0]);
  draw_icon_path(canvas, "M6.5 4.5h3.5v15H6.5zM14 4.5h3.5v15H14z", true, kText, xs[1]);
  canvas.restore_to_count(layer);
}

// The three tiles' small pictures, in the picture's own units.
void tile_preview(const Arcade& a, gfx::Canvas& canvas, std::size_t i) {
  const shared::Palette& p = a.shared.palette;
  gfx::Paint fill;
  fill.color = rgba(shared::toward(p.tone2, p.tone3, 0.16));
  canvas.draw_rect(gfx::Rect::xywh(0, 0, 132, 72), fill);
  fill.color = rgba(shared::toward(p.tone2, p.tone3, 0.30));
  canvas.draw_rect(gfx::Rect::xywh(0, 44, 132, 28), fill);
  const shared::SpriteSet& skin = a.shared.skin;
  if (i == 0) {
    // Nine icons of 16 run from -4 to 140, so the ground reaches past both edges of the 132 wide
    // picture and the caller's clip trims it.
    for (int k = 0; k < 9; ++k) icon(canvas, 1, -4 + 16 * k, 56, 16, false);
    icon(canvas, 14, 96, 40, 16, false);
    icon(canvas, 14, 96, 24, 16, false);
    for (const double x : {80.0, 96.0, 112.0}) icon(canvas, 5, x, 10, 16, false);
    // Without a skin the figure is left out and the blocks around it are still drawn.
    if (skin) {
      ctx::State state;
      state.image_smoothing = false;
      const items::Icon pick = items::icon(97);
      Pose pose;
      pose.scale = 1.5;
      pose.leg_swing = 18;
      pose.arm_swing = -14;
      pose.front_arm = -60;
      pose.held_angle = 45;
      draw_figure(skin, canvas, state, pose, pick.get(), 40, 56);
    }
  } else if (i == 1) {
    if (skin) {
      picture(canvas, skin->legs_square, 7, 40, 14, 14);
      for (const double x : {26.0, 45.0, 64.0, 83.0}) picture(canvas, skin->torso_square, x, 40, 14, 14);
      canvas.save();
      // The origin moves to the middle of the head before the turn, so the face turns in place.
      // Its height, 47, is the middle of the 14 high body squares that start at 40.
      canvas.translate(104, 47);
      canvas.rotate(90);
      picture(canvas, skin->face_square, -9, -9, 18, 18);
      canvas.restore();
    }
    icon(canvas, 67, 106, 18, 16, false);
  } else {
    // Each cell is column, row and an index into kItems. The last one, {3, 0, 5}, draws item 8 at
    // 10 + 14 * 3 = 52 across and 12 down.
    static constexpr std::array<std::array<int, 3>, 11> kCells = {{{1, 3, 0}, {2, 3, 0}, {3, 3, 2}, {4, 3, 2},
                                                                   {5, 3, 2}, {6, 3, 4}, {2, 2, 1}, {5, 2, 3},
                                                                   {6, 2, 4}, {6, 1, 4}, {3, 0, 5}}};
    static constexpr std::array<std::uint32_t, 6> kItems = {9, 3, 6, 1, 13, 8};
    for (const auto& [c, r, k] : kCells) icon(canvas, kItems[static_cast<std::size_t>(k)], 10 + 14 * c, 12 + 14 * r, 14, false);
  }
}

void slider(const Arcade& a, gfx::Canvas& canvas, const Slider& s, std::uint8_t id, std::string_view label, float v) {
  const UiState& ui = a.ui;
  // Clamped before use, so a volume outside 0 to 1 can neither push the knob off its track nor
  // show an odd percentage.
  v = std::clamp(v, 0.0F, 1.0F);
  fill_round_rect(canvas, s.row, tint(0.04F), 0);
  stroke_round_rect_inside(canvas, s.row, tint(0.1F), 0, 1);
  const Box& t = s.track;
  fill_round_rect(canvas, {t.x + 1, t.y + 3, t.w - 2, 5}, Colour{1, 1, 1, 0.14F}, std::min(2.5, (t.w - 2) / 2));
  // The knob's own width of 8 is taken from the travel so that it ends flush with the track. On a
  // track of 140 a volume of 0.5 puts it 66 from the left.
  const Box knob{t.x + (t.w - 8) * v, t.y, 8, 12};
  drop_shadow(canvas, knob, Colour{0, 0, 0, 0.5F}, 4, 6, 0, 1);
  // The pressed id counts too, so the knob stays lit during a drag that leaves the track.
  const bool hot = ui.hover.id == id || ui.pressed.id == id;
  fill_round_rect(canvas, knob, hot ? Colour::web("#ff4b52", 1) : ui.accent, 4);
  const Font font{"Monocraft", 12, false};
  text(canvas, label, font, kDim, s.row.x + 11, s.row.y + 21);
  // Rounded and not cut off: 0.35 as a float times 100 is just under 35, and a plain cast would
  // show 34%.
  const std::string percent = std::to_string(static_cast<int>(shared::round_half_up(v * 100.0))) + "%";
  text(canvas, percent, font, kDim, t.x + t.w + 10, s.row.y + 21);
}

void pause_menu(const Arcade& a, gfx::Canvas& canvas, const MenuLayout& m) {
  const UiState& ui = a.ui;
  text(canvas, "PAUSED", {"Monocraft", 24, true}, kText, 25, 50);
  text(canvas, "Something to do while the game loads", {"Geist", 12, false}, kDim, 25, 74);
  static constexpr std::array<std::string_view, 3> kTitles = {"World", "Snake", "Blockfall"};
  static constexpr std::array<std::string_view, 3> kSubtitles = {"Mine, build, craft", "Your skin, but long",
                                                                 "Clear the rows"};
  for (std::size_t i = 0; i < 3; ++i) {
    Box b = m.tiles[i];
    const bool hovered = ui.hover.id == kTile && ui.hover.index == i;
    const bool current = i == ui.menu_game;
    // The lift changes the local copy and not the layout. hit_test still uses the resting box, so
    // a pointer on the tile's lower edge does not lose it as it rises.
    if (hovered) b.y -= 2;
    fill_round_rect(canvas, b, Colour::web(hovered ? "#221a1b" : current ? "#23161a" : "#1a1415", 1),
                    std::min({12.0, b.w / 2, b.h / 2}));
    stroke_round_rect_inside(canvas, b,
                             hovered ? Colour{1, 0.4196F, 0.4353F, 0.5F} : current ? ui.accent : tint(0.08F), 12, 1.5);
    canvas.save();
    canvas.translate(b.x + 10, b.y + 10);
    // The clip is set before the shift by -10, so of the 72 high preview the rows from 10 to 70
    // are seen. The two saves undo the shift and the clip in turn.
    canvas.clip_rect(gfx::Rect::xywh(0, 0, 132, 60));
    canvas.save();
    canvas.translate(0, -10);
    tile_preview(a, canvas, i);
    canvas.restore();
    canvas.restore();
    text(canvas, kTitles[i], {"Monocraft", 13, true}, kText, b.x + 10, b.y + 91);
    text(canvas, kSubtitles[i], {"Geist", 11, false}, kDim, b.x + 10, b.y + 112);
  }
  for (const auto& [id, box] : m.buttons) {
    Button button{box, "", false, ui.hover.id == id, false, false};
    switch (id) {
      case kResume:
        button.label = "Resume";
        button.primary = true;
        break;
      case kFullscreenButton: button.label = ui.menu_fullscreen ? "Leave fullscreen" : "Fullscreen"; break;
      case kNewRound:
        // The question takes the place of either label, so a reset waiting for its second click
        // reads the same in all games.
        button.label = ui.confirm_reset ? "Sure? Click again" : ui.menu_world ? "Reset world" : "New round";
        button.danger = ui.confirm_reset;
        break;
      case kSettings: button.label = "Launcher settings"; break;
      case kLeave: button.label = "Back to the launcher"; break;
      default:
        // Reached by the button that menu_layout adds when friendly fire is not 2. A guest sees
        // the setting but gets it disabled, with the reason in the label.
        button.label = std::string("Friendly fire: ") + (ui.menu_friendly_fire == 1 ? "On" : "Off") +
                       (ui.menu_is_host ? "" : " (the host decides)");
        button.disabled = !ui.menu_is_host;
        break;
    }
    draw_button(ui, canvas, button);
  }
  slider(a, canvas, m.music, kMusicSlider, "Music", a.shared.audio.music_volume());
  slider(a, canvas, m.sounds, kSoundSlider, "Sounds", a.shared.audio.sound_volume());
}

Colour light_accent(const UiState& ui) { return whiter(ui.accent, 0.25); }

void inventory(const Arcade& a, gfx::Canvas& canvas, const InventoryLayout& l) {
  const UiState& ui = a.ui;
  const Font count_font{"Monocraft", 11, false};
  for (std::size_t i = 0; i < ui.slots.size(); ++i) {
    // The same formula as in on_inventory; a change to one has to be made in the other or clicks
    // land on the wrong slot.
    const Box b{25 + 49 * static_cast<double>(i % 9), 54 + 49 * static_cast<double>(i / 9), 44, 44};
    const bool hovered = ui.hover.id == kSlot && ui.hover.index == i;
    fill_round_rect(canvas, b, Colour::web(hovered ? "#2a2122" : i < 9 ? "#221a1b" : "#1d1718", 1), 8);
    if (i == ui.selected_slot) {
      stroke_round_rect_inside(canvas, b, ui.accent, 8, 1.5);
    } else {
      stroke_round_rect_inside(canvas, b, tint(0.06F), 8, 1);
    }
    const auto [item, count] = ui.slots[i];
    // An empty slot keeps its background and outline. A single item gets its icon without a
    // number.
    if (count <= 0) continue;
    icon(canvas, item, b.x + 6, b.y + 6, 32, true);
    if (count == 1) continue;
    const std::string n = std::to_string(count);
    // The dark copy goes first, one pixel right and down, so that the number stays readable over a
    // bright icon.
    text(canvas, n, count_font, Colour{0, 0, 0, 0.9F}, b.x + 41, b.y + 40, ctx::TextAlign::Right);
    text(canvas, n, count_font, kText, b.x + 40, b.y + 39, ctx::TextAlign::Right);
  }
  const Font heading{"Monocraft", 15, true};
  const Font body{"Geist", 12, false};
  text(canvas, "INVENTORY", heading, kText, 25, 40);
  for (std::size_t i = 0; i < l.help_lines.size(); ++i) {
    text(canvas, l.help_lines[i], body, kDim, 25, 268 + 17 * static_cast<double>(i));
  }
  text(canvas, "CRAFTING", heading, kText, l.hint_x, 40);
  for (std::size_t i = 0; i < l.hint_lines.size(); ++i) {
    text(canvas, l.hint_lines[i], body, kDim, l.hint_x, 67 + 17 * static_cast<double>(i));
  }
  const double lx = l.list.x;
  const double ly = l.list.y;
  canvas.save();
  // Rows scrolled partly out of the list are cut at its inner edge. The scrollbar is drawn after
  // this clip is undone.
  canvas.clip_rect(gfx::Rect::xywh(lx + 1, ly + 1, 258, 250));
  for (std::size_t j = 0; j < ui.recipes.size(); ++j) {
    const RecipeRow& r = ui.recipes[j];
    const double y = ly + 1 + 54 * static_cast<double>(j) - ui.recipe_scroll;
    // Skips rows wholly outside the view. At a scroll of 100, row 0 ends 52 above the view's top
    // and is skipped, while row 1 still reaches 2 into it and is drawn.
    if (y > ly + 1 + 250 || y + 48 < ly + 1) continue;
    // A recipe that cannot be made is faded as a whole row at half opacity. -1 marks that no layer
    // was opened, so the check further down leaves the canvas alone.
    const int layer = r.craftable ? -1 : canvas.save_layer({0.5, nullptr, gfx::BlendMode::SrcOver});
    const bool hovered = ui.hover.id == kRecipe && ui.hover.index == j;
    fill_round_rect(canvas, {lx + 1, y, 258, 48}, Colour::web(hovered ? "#2a1d1f" : "#1d1718", 1), 10);
    icon(canvas, r.result, lx + 9, y + 8, 32, true);
    text(canvas, r.name, {"Geist", 12.5, false}, kText, lx + 51, y + 19);
    ctx::State state;
    // The row of ingredients varies in width, and the value it returns is where the station's icon
    // goes.
    const double end = draw_cost_row(canvas, state, r.ingredients, light_accent(ui), lx + 51, y + 26);
    // State 2 shows no station at all. State 1 shows it nearly solid at 0.9, and other states show
    // it faint at 0.35, on top of the row's own fade.
    if (r.station_state != 2) {
      const int faded = canvas.save_layer({r.station_state == 1 ? 0.9 : 0.35, nullptr, gfx::BlendMode::SrcOver});
      icon(canvas, r.station, end, y + 26, 16, true);
      canvas.restore_to_count(faded);
    }
    if (layer >= 0) canvas.restore_to_count(layer);
  }
  canvas.restore();
  const Scrollbar bar = scrollbar(ui.recipes.size());
  if (bar.shown()) {
    // The same mapping from scroll to thumb as in on_inventory. The thumb is drawn 4 wide but can
    // be grabbed over 6, one more on each side.
    const double offset = ui.recipe_scroll * bar.travel / (bar.content - 250);
    // A drag keeps the thumb bright even when the pointer has moved off it.
    const bool hot = ui.hover.id == kThumb || ui.scroll_drag;
    fill_round_rect(canvas, {lx + 262, ly + 2 + offset, 4, bar.thumb}, Colour{1, 1, 1, hot ? 0.3F : 0.12F},
                    std::min(2.0, bar.thumb / 2));
  }
}

void trader(const Arcade& a, gfx::Canvas& canvas, const TraderLayout& l) {
  const UiState& ui = a.ui;
  text(canvas, ui.trader.title, {"Monocraft", 18, true}, kText, 25, 44);
  for (std::size_t i = 0; i < l.description_lines.size(); ++i) {
    text(canvas, l.description_lines[i], {"Geist", 12, false}, kDim, 25, 67 + 17 * static_cast<double>(i));
  }
  for (std::size_t j = 0; j < ui.trader.offers.size(); ++j) {
    const Offer& o = ui.trader.offers[j];
    // Rows and buttons are matched to offers by index, so `l` has to be laid out from the same
    // ui.trader that is drawn here.
    const Box& r = l.rows[j];
    fill_round_rect(canvas, r, Colour::web("#1d1718", 1), std::min({10.0, r.w / 2, r.h / 2}));
    icon(canvas, o.item, r.x + 8, r.y + 9, 32, true);
    text(canvas, o.name, {"Geist", 12.5, false}, kText, r.x + 50, r.y + 19);
    // A note takes the place of the price, since both start from the same spot in the row.
    if (o.note) {
      text(canvas, *o.note, {"Geist", 13, false}, light_accent(ui), r.x + 50, r.y + 39);
    } else {
      ctx::State state;
      draw_cost_row(canvas, state, o.price, light_accent(ui), r.x + 50, r.y + 26);
    }
    // An offer that can be paid is the primary button and one that cannot is disabled.
    // trader_layout measured "Buy" with the font for the same flag.
    draw_button(ui, canvas,
                {l.buy_buttons[j], "Buy", o.affordable, ui.hover.id == kBuy && ui.hover.index == j, false,
                 !o.affordable});
  }
  draw_button(ui, canvas, {l.leave, "Leave", false, ui.hover.id == kTraderClose, false, false});
}

void panel(const Arcade& a, gfx::Canvas& canvas, std::uint8_t kind, double w, double h) {
  const UiState& ui = a.ui;
  gfx::Paint scrim;
  scrim.color = {0.0235F, 0.0157F, 0.0196F, 0.62F};
  // Painted before the transform, so it covers the whole screen, along with panels lower in the
  // stack, and neither scales nor fades with the card.
  canvas.draw_rect(gfx::Rect::xywh(0, 0, w, h), scrim);
  const PanelFrame f = panel_frame(ui, kind, w, h);
  canvas.save();
  // The same mapping as from_panel: the card's middle goes to cx, cy and the scale works around
  // it. hit_test undoes it with to_panel, so the two must stay in step.
  canvas.translate(f.cx, f.cy);
  canvas.scale(f.scale, f.scale);
  canvas.translate(-f.pw / 2, -f.ph / 2);
  // Used just while the panel fades in; a solid panel is spared the extra layer.
  const int layer = f.alpha < 1 ? canvas.save_layer({f.alpha, nullptr, gfx::BlendMode::SrcOver}) : -1;
  const Box card{0, 0, f.pw, f.ph};
  // The card is measured in panel units, so its size does not change while the panel pops open and
  // the cached shadow is used again from frame to frame.
  drop_shadow(canvas, card, Colour{0, 0, 0, 0.6F}, 16, 50, 0.1, 18);
  fill_round_rect(canvas, card, Colour::web("#141011", 1), std::min({16.0, f.pw / 2, f.ph / 2}));
  stroke_round_rect_inside(canvas, card, tint(0.1F), 16, 1);
  if (kind == kPausePanel) {
    pause_menu(a, canvas, menu_layout(ui.menu_friendly_fire));
  } else if (kind == kInventoryPanel) {
    inventory(a, canvas, inventory_layout(ui.craft_hint));
  } else {
    trader(a, canvas, trader_layout(ui.trader));
  }
  // The layer was opened inside the save above, so it has to be closed first.
  if (layer >= 0) canvas.restore_to_count(layer);
  canvas.restore();
}

double hovered_ms(const UiState& ui) { return (static_cast<double>(ui.now) - static_cast<double>(ui.hover_since)) / 1e6; }

void tooltip(const Arcade& a, gfx::Canvas& canvas, double w, double h) {
  const UiState& ui = a.ui;
  if (!tooltip_shown(ui)) return;
  const std::string tip = tooltip_text(ui);
  const Font font{"Geist Medium", 12, false};
  // The 22 is 11 of padding on each side, and the text starts 11 in from the box.
  const double bw = text_width(font, tip) + 22;
  // Kept inside the right and bottom edges. On a screen 800 wide, a tip 100 wide with the pointer
  // at 780 starts at 700 instead of 790.
  const Box box{std::min(ui.pointer.first + 10, w - bw), std::min(ui.pointer.second + 7, h - 29), bw, 29};
  drop_shadow(canvas, box, Colour{0, 0, 0, 0.5F}, 8, 12, 0.1, 4);
  fill_round_rect(canvas, box, Colour::web("#242021", 1), std::min(8.0, bw / 2));
  stroke_round_rect_inside(canvas, box, Colour{1, 1, 1, 0.12F}, 8, 1);
  text(canvas, tip, font, kText, box.x + 11, box.y + 19);
}

}  // namespace

std::string tooltip_text(const UiState& ui) {
  if (ui.hover.id == kFullscreenCorner) return "Fullscreen (F)";
  if (ui.hover.id == kMenuCorner) return "Menu (Esc)";
  // The index is checked against the slots before it is used, and an empty slot has no tip. An
  // empty string is how callers learn that there is nothing to show.
  if (ui.hover.id == kSlot && ui.hover.index < ui.slots.size() && ui.slots[ui.hover.index].second > 0) {
    return std::string(items::item(ui.slots[ui.hover.index].first).name);
  }
  return {};
}

bool tooltip_shown(const UiState& ui) {
  const double since = hovered_ms(ui);
  // A tip appears after one second of hovering, goes after six and is hidden while something is
  // pressed.
  return since >= 1000 && since < 6000 && ui.pressed.id == kNothing && !tooltip_text(ui).empty();
}

bool overlay_moving(const UiState& ui) {
  // Unlike tooltip_shown this has no lower bound. It is true during the first second as well, so
  // the caller learns of a tip that is still to come.
  const bool tip_to_come_or_go = hovered_ms(ui) < 6000 && ui.pressed.id == kNothing && !tooltip_text(ui).empty();
  return tween_running(ui, ui.now) || panel_popping(ui) || tip_to_come_or_go;
}

void draw(const Arcade& a, gfx::Canvas& canvas) {
  const double w = a.width;
  const double h = a.height;
  // A window this small has no room for the overlay, and nothing is drawn.
  if (w < 2 || h < 2) return;
  corner_buttons(a, canvas, w);
  // Goes through the stack from the bottom, so the last open panel ends up on top. That is the one
  // topmost_panel finds for hit_test.
  for (const std::uint8_t kind : a.ui.panel_stack) {
    if (panel_is_open(a.ui, kind)) panel(a, canvas, kind, w, h);
  }
  tooltip(a, canvas, w, h);
  // Drawn last so that it lies over panels and the tooltip. Taking 16 off each way centres the 32
  // wide icon on the pointer.
  if (a.ui.held_count > 0) icon(canvas, a.ui.held_item, a.ui.pointer.first - 16, a.ui.pointer.second - 16, 32, true);
}

}  // namespace dori_world::arcade::ui
