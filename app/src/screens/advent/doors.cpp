// The calendar's door grid: one painted door per day in a fixed shuffled
// order, eight to a row; locked, missed, today's (gold, with a sheen) and
// opened doors (swung open on the left hinge, the reward behind).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dori/java_random.hpp"
#include "dori/launcher/screens/advent/calendar.hpp"
#include "dori/launcher/screens/advent/json.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/event/event.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/ui/tooltip.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/utf8.hpp"

namespace dori_launcher::screens::advent {

namespace {

using dori_core::Json;
using dori_ui::ui::Ui;
namespace anim = dori_ui::anim;
namespace css = dori_ui::css;

// Draws the calendar from the page's JSON state, as a grid that is thrown away and rebuilt on each
// render. render_doors clears the old cells, stops animations left without a node, copies and
// shuffles the days, then has build_door make one cell for each. A cell stacks a dark back under a
// painted leaf, and the day's state decides the leaf's look, tooltip and handlers. Today's door
// publishes its open action on the page, and door_swing bends a leaf by an effect alone, so its
// layout stays unchanged.
constexpr double kDoorWidth = 84;
constexpr double kDoorHeight = 96;

struct Rgb {
  std::uint32_t r = 0, g = 0, b = 0;
};

constexpr std::array<Rgb, 6> kPalette{{{0x9C, 0x1F, 0x2A},
                                       {0x1F, 0x5A, 0x3D},
                                       {0x21, 0x30, 0x66},
                                       {0x7E, 0x2A, 0x5A},
                                       {0x8A, 0x64, 0x20},
                                       {0x1F, 0x4F, 0x5E}}};

// Zero doubles as "no pixel": pixel_picture skips it, so a dot or an unlisted letter stays
// transparent.
std::uint32_t letter_colour(char32_t c) {
  switch (c) {
    case U'R': return 0xFFE0303E;
    case U'W': return 0xFFF4F7FF;
    case U'Y': return 0xFFFFD84A;
    case U'b': return 0xFF55B8FF;
    case U'g': return 0xFF2F9A5A;
    case U'o': return 0xFF9A6418;
    case U'r': return 0xFFC8202E;
    case U'w': return 0xFFC6D2F0;
    case U'y': return 0xFFE8A82A;
    default: return 0;
  }
}

// Each row has 28 letters, which at scale 3 makes 84 pixels, exactly the door's width. A change to
// either number needs the other to follow.
const std::vector<std::string_view> kSnowCap{
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWW", "WWWWWWWWWWWWWWWWWWWWWWWWWWWW", "wWWWW.WWWWWWw.WWWWWW.wWWWWWw",
    ".wWw...wWWw....wWw....wWWw..", "..w.....ww......w......ww..."};

const std::array<std::vector<std::string_view>, 4> kOrnaments{{
    {"..y..", ".yYy.", "yYYYy", ".yYy.", "..y.."},
    {".g.g.", "ggggg", ".grg.", "..r.."},
    {"..b..", ".bWb.", "bWbWb", ".bWb.", "..b.."},
    {".rr.", "rWWr", "rrrr", ".rr."},
}};

std::string hex(const Rgb& c) { return hex_rgb(dori_ui::color::Color{c.r / 255.0, c.g / 255.0, c.b / 255.0, 1}); }

// As 7 leaves 1 when divided by 6, consecutive days step through the palette: day 5 takes entry 5,
// day 6 entry 0 and day 7 entry 1. The unsigned cast keeps the index in range for a negative day
// too.
Rgb palette_of(std::int64_t day) { return kPalette[(static_cast<std::uint64_t>(day) * 7) % kPalette.size()]; }

// Three backgrounds lie on each other: a dark rim, the base colour 3 pixels in and a gradient 7
// pixels in. For a red of 0x9C, or 156, the dark shade is 96 and the light one 156 + 99 * 0.18,
// cut to 173.
std::string leaf_style(std::int64_t day) {
  const Rgb base = palette_of(day);
  const auto dark_of = [](std::uint32_t v) { return static_cast<std::uint32_t>(v * 0.62); };
  const auto light_of = [](std::uint32_t v) { return static_cast<std::uint32_t>(v + (255 - v) * 0.18); };
  const Rgb dark{dark_of(base.r), dark_of(base.g), dark_of(base.b)};
  const Rgb light{light_of(base.r), light_of(base.g), light_of(base.b)};
  return "-fx-background-color: " + hex(dark) + ", " + hex(base) + ", linear-gradient(to bottom, " + hex(light) +
         ", " + hex(base) + ");-fx-background-insets: 0, 3, 7;";
}

// The label is placed at x 0 and made at least as wide as the door, so centring its text centres
// it on the leaf.
NodeId door_label(Ui& ui, std::string_view text, std::string_view style, double y) {
  const NodeId label = widgets::classed_label(ui, {"label"}, text);
  ui.set_style(label, style);
  ui.set_min_width(label, kDoorWidth);
  ui.set_alignment(label, css::Pos::Center);
  ui.relocate(label, 0, y);
  return label;
}

// Equal minimum, preferred and maximum sizes keep a door from growing or shrinking with its
// content or the grid.
void sized(Ui& ui, NodeId node) {
  ui.set_min_size(node, kDoorWidth, kDoorHeight);
  ui.set_pref_size(node, kDoorWidth, kDoorHeight);
  ui.set_max_size(node, kDoorWidth, kDoorHeight);
}

// A tilted strip of light crosses the leaf again and again. It starts at x -40 and travels 144 to
// x 104, so it begins and ends outside the 84 wide door, where the clip hides it.
void add_sheen(Ui& ui, const PagePtr& page, NodeId leaf) {
  const NodeId sheen = ui.rectangle(26, kDoorHeight);
  auto gradient = std::make_shared<css::LinearGradient>();
  gradient->stops = {{dori_ui::color::Color{1, 1, 1, 0}, 0.0},
                     {dori_ui::color::Color{255 / 255.0, 245 / 255.0, 210 / 255.0, 0.35}, 0.5},
                     {dori_ui::color::Color{1, 1, 1, 0}, 1.0}};
  // The gradient runs sideways, so the strip is clear at both edges and brightest along its
  // middle.
  gradient->end_x = 1;
  gradient->end_y = 0;
  ui.set_fill(sheen, css::Paint(std::shared_ptr<const css::LinearGradient>(std::move(gradient))));
  ui.relocate(sheen, -40, 0);
  ui.set_transform_field(sheen, &dori_ui::node::Node::rotate, 14);
  // Without this the moving strip could take pointer events meant for the door.
  ui.node(sheen)->mouse_transparent = true;
  ui.insert_child(leaf, Ui::kEnd, sheen);
  ui.set_clip(leaf, ui.rectangle(kDoorWidth, kDoorHeight));
  const anim::Target x = anim::Target::of(anim::Target::Kind::TranslateX, sheen);
  // The sweep takes 900 ms. The last key frame holds no values and only stretches the cycle to
  // 2700 ms, which leaves a pause of 1800 ms between sweeps.
  const std::size_t run =
      ui.add_animation(anim::AnimationKind::Timeline, {},
                       {anim::KeyFrame{0, {anim::KeyValue{0.0, anim::Interpolator::linear(), x}}, nullptr},
                        anim::KeyFrame{900, {anim::KeyValue{144.0, anim::Interpolator::ease_both(), x}}, nullptr},
                        anim::KeyFrame{2700, {}, nullptr}},
                       2700);
  if (anim::Animation* a = ui.animation(run)) a->set_cycle_count(-1);
  ui.play(run);
  // The page's list is how stop_orphaned finds this endless run once the leaf is removed.
  page->animations.borrow_mut()->push_back(run);
}

// Fills the space behind an opened leaf. The tooltip goes on the cell rather than the card, so it
// answers over the whole door.
void reward_back(Ui& ui, NodeId back, NodeId cell, std::int64_t day, const Json& reward) {
  const NodeId card = reward_card(ui, reward, 46);
  const NodeId label = widgets::classed_label(ui, {"label"}, reward_label(reward));
  ui.set_style(label, std::string(kPixelFont) + "-fx-font-size: 9px; -fx-text-fill: #E9EDFF;");
  ui.set_max_width(label, 74);
  const NodeId column = ui.vbox({card, label}, 4);
  ui.set_alignment(column, css::Pos::Center);
  ui.set_padding(column, {0, 0, 0, 10});
  ui.insert_child(back, Ui::kEnd, column);
  ui.set_tooltip(cell, dori_ui::ui::Tooltip::make("Door " + std::to_string(day) + ": " + json_str(reward, "name")));
}

// Whether the record moves a node property of a node that is gone.
bool moves_a_dead_node(const Ui& ui, const anim::Animation& a) {
  // The resolved frames are searched as well when they exist, since either set may name the node.
  for (const auto* frames : {&a.key_frames, a.resolved ? &*a.resolved : nullptr}) {
    if (!frames) continue;
    for (const anim::KeyFrame& f : *frames) {
      for (const anim::KeyValue& v : f.values) {
        if (v.target.is_node() && !ui.live(v.target.node)) return true;
      }
    }
  }
  return false;
}

// The sheen of a door drawn before runs forever on a node that is gone:
// stopped and off the page's list, so the loop can sleep.
void stop_orphaned(Ui& ui, PageState& page) {
  auto list = page.animations.borrow_mut();
  // An index without an animation behind it is dropped as well; only an existing one needs
  // stopping.
  std::erase_if(*list, [&](std::size_t index) {
    const anim::Animation* a = ui.animation(index);
    if (a && !moves_a_dead_node(ui, *a)) return false;
    if (a) ui.stop_animation(index);
    return true;
  });
}

// Builds one cell and adds it to the grid. The index p is the place after shuffling and sets the
// grid position and the entrance delay; the entry's day sets the number, colours and texts. A
// missing day counts as 0 and a missing state as locked.
void build_door(Ui& ui, const PagePtr& page, const Json& entry, std::size_t p, bool opened_today, bool animate) {
  const std::int64_t day = number_of(entry, "day").value_or(0);
  std::string state = "locked";
  if (entry.is_object() && entry.contains("state")) state = json_str(entry, "state");
  const NodeId cell = ui.stack_pane({});
  sized(ui, cell);
  const NodeId back = ui.stack_pane({});
  ui.set_style(back,
               "-fx-background-color: linear-gradient(to bottom, #04060F, #0E1430); -fx-border-color: #2A3260; "
               "-fx-border-width: 2;");
  if (state == "opened") {
    const auto reward = entry.find("reward");
    if (reward != entry.end() && reward->is_object()) reward_back(ui, back, cell, day, *reward);
  }
  const NodeId leaf = ui.create(dori_ui::node::Kind::plain(dori_ui::node::KindTag::Pane), "Pane");
  sized(ui, leaf);
  // Collected here and applied once further down, because today's unopened door still adds its
  // gold border.
  std::string style = leaf_style(day);
  const NodeId cap = pixel_art(ui, kSnowCap, 3);
  ui.relocate(cap, 0, 0);
  ui.insert_child(leaf, Ui::kEnd, cap);
  const char* number_colour = state == "missed" ? "#8E93A8" : state == "today" ? "#FFE6A0" : "#FFFFFF";
  const NodeId number = door_label(
      ui, std::to_string(day), std::string(kPixelFont) + "-fx-font-size: 30px; -fx-font-weight: bold; -fx-text-fill: " + number_colour + ";",
      28);
  ui.set_effect(number, std::make_shared<const css::Effect>(
                            css::Effect{css::Shadow{dori_ui::color::Color{0, 0, 0, 0.55}, 0, 0, 3, 3, false}}));
  ui.insert_child(leaf, Ui::kEnd, number);
  // The two lowest bits pick one of the four ornaments, so day 7 takes index 3 and day 24 index 0.
  const auto& ornament = kOrnaments[static_cast<std::size_t>(day & 3)];
  const NodeId art = pixel_art(ui, ornament, 3);
  // Centres the art on whole pixels: five columns are 15 wide, and (84 - 15) / 2 = 34.5 rounds to
  // 35.
  ui.relocate(art, std::round((kDoorWidth - 3.0 * double(ornament.front().size())) / 2), 70);
  ui.insert_child(leaf, Ui::kEnd, art);
  const NodeId knob = ui.rectangle(4, 4);
  ui.set_fill(knob, css::Paint(dori_ui::color::Color::parse("#E8C060")));
  ui.relocate(knob, 70, 50);
  ui.insert_child(leaf, Ui::kEnd, knob);

  // Once today's door has been opened, it keeps its number colour but loses the border, sheen and
  // OPEN label.
  const bool glowing = state == "today" && !opened_today;
  if (glowing) {
    style = style + "-fx-border-color: #FFD24A; -fx-border-width: 3;";
    add_sheen(ui, page, leaf);
    ui.insert_child(leaf, Ui::kEnd,
                    door_label(ui, "OPEN", std::string(kPixelFont) + "-fx-font-size: 9px; -fx-text-fill: #FFE6A0;",
                               17));
  } else if (state == "missed") {
    ui.set_opacity(leaf, 0.5);
    ui.insert_child(leaf, Ui::kEnd,
                    door_label(ui, "MISSED", std::string(kPixelFont) + "-fx-font-size: 9px; -fx-text-fill: #C9CEE0;",
                               17));
  } else if (state != "today") {
    // Reached by locked and opened doors alike, as well as by any state not named here.
    ui.set_opacity(leaf, 0.92);
  }
  ui.set_style(leaf, style);
  // The back goes in first so that the leaf lies over it.
  ui.insert_child(cell, Ui::kEnd, back);
  ui.insert_child(cell, Ui::kEnd, leaf);

  if (state == "today") {
    ui.node(cell)->style.edit().cursor = css::Cursor::Hand;
    ui.set_event_handler(cell, dori_ui::event::EventType::Entered,
                         [cell](Ui& u, dori_ui::event::InputEvent&) { hover_in(u, cell); });
    ui.set_event_handler(cell, dori_ui::event::EventType::Exited,
                         [cell](Ui& u, dori_ui::event::InputEvent&) { hover_out(u, cell); });
    // The page stores this action, so a strong pointer inside it would make the page keep itself
    // alive. If the page is gone by the time of a click, nothing happens.
    const std::weak_ptr<PageState> weak = page;
    const SharedAction open = std::make_shared<const std::function<void(Ui&)>>([weak, cell, leaf, day](Ui& u) {
      if (const PagePtr live = weak.lock()) open_today(u, live, cell, leaf, day);
    });
    *page->open_action.borrow_mut() = open;
    // The action is published either way, but the door takes clicks only while today's is
    // unopened.
    if (!opened_today) {
      ui.set_event_handler(cell, dori_ui::event::EventType::Clicked,
                           [run = forward_action(open)](Ui& u, dori_ui::event::InputEvent&) { run(u); });
    }
  } else if (state == "opened") {
    // Drawn fully open at once, without an animation. The leaf then lets the pointer through to
    // what lies behind it.
    door_swing(ui, leaf, 1.0);
    ui.node(leaf)->mouse_transparent = true;
  } else if (state == "missed") {
    ui.set_tooltip(cell, dori_ui::ui::Tooltip::make("Door " + std::to_string(day) + " stayed closed"));
  } else {
    ui.set_tooltip(cell, dori_ui::ui::Tooltip::make("Opens on December " + std::to_string(day)));
  }

  dori_ui::node::Node* n = ui.node(cell);
  // Eight to a row: p = 11 gives column 3 and row 1.
  n->column_index = static_cast<std::uint32_t>(p & 7);
  n->row_index = static_cast<std::uint32_t>(p >> 3);
  n->column_span = 1;
  n->row_span = 1;
  ui.insert_child(page->grid, Ui::kEnd, cell);

  if (!animate) return;
  // The start values are set now because the animation waits first; otherwise the door would show
  // in place during its delay.
  ui.set_opacity(cell, 0);
  ui.set_translate_y(cell, -18);
  const std::size_t show = ui.fade(cell, 0.0, 1.0, 260);
  const std::size_t drop = ui.translate_to(cell, {std::nullopt, -18.0}, {std::nullopt, 0.0}, 420);
  if (anim::Animation* a = ui.animation(drop)) a->set_interpolator(anim::Interpolator::custom_of(&back_out));
  const std::size_t together = ui.animate_together({show, drop});
  // Each door starts 28 ms after the one before: the first at 180 ms, the one at p = 23 at 824 ms.
  if (anim::Animation* a = ui.animation(together)) a->set_delay(180 + 28 * static_cast<double>(p));
  ui.play(together);
}

}  // namespace

double back_out(double t) { return anim::back_out(1.70158, t); }

// Shuffles from the end down, swapping each place with one at or before it. The fixed seed gives
// the same order on every render for the same number of days, so changing the seed, the direction
// or the draws moves the doors. Lists of none or one stay as they are.
void shuffle_days(std::vector<Json>& days) {
  dori::JavaRandom random(24);
  for (std::size_t i = days.size(); i > 1; --i) {
    const auto j = static_cast<std::size_t>(random.next_int(static_cast<std::int32_t>(i)));
    std::swap(days[i - 1], days[j]);
  }
}

// Turns rows of letters into ARGB pixels, each letter a square of scale by scale. The longest row
// sets the width, and shorter rows stay transparent on the right. At scale 3, the letter in column
// 2 of row 1 fills x 6 to 8 and y 3 to 5.
PixelPicture pixel_picture(const std::vector<std::string_view>& rows, std::int32_t scale) {
  std::size_t longest = 0;
  for (const std::string_view row : rows) longest = std::max(longest, row.size());
  PixelPicture out;
  out.width = static_cast<std::int32_t>(longest) * scale;
  out.height = static_cast<std::int32_t>(rows.size()) * scale;
  out.argb.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
  for (std::size_t y = 0; y < rows.size(); ++y) {
    std::size_t column = 0;
    for (const char byte : rows[y]) {
      // One column per character: continuation bytes of a longer one add none.
      if ((static_cast<unsigned char>(byte) & 0xC0) == 0x80) continue;
      if (const std::uint32_t colour = letter_colour(static_cast<unsigned char>(byte))) {
        for (std::int32_t dy = 0; dy < scale; ++dy) {
          for (std::int32_t dx = 0; dx < scale; ++dx) {
            const std::size_t px = column * static_cast<std::size_t>(scale) + static_cast<std::size_t>(dx);
            const std::size_t py = y * static_cast<std::size_t>(scale) + static_cast<std::size_t>(dy);
            // Keeps a pixel from running past the right edge into the next row.
            if (px < static_cast<std::size_t>(out.width)) out.argb[py * static_cast<std::size_t>(out.width) + px] = colour;
          }
        }
      }
      // Transparent letters advance the column too, which is how dots make gaps.
      ++column;
    }
  }
  return out;
}

NodeId pixel_art(Ui& ui, const std::vector<std::string_view>& rows, std::int32_t scale) {
  PixelPicture picture = pixel_picture(rows, scale);
  const NodeId view = ui.image_view(dori_ui::image::Image::from_argb(
      static_cast<std::uint32_t>(picture.width), static_cast<std::uint32_t>(picture.height), std::move(picture.argb)));
  // Smoothing would blur the hard edges of the squares.
  ui.set_smooth(view, false);
  return view;
}

dori_ui::color::Color door_base(std::int64_t day) {
  const Rgb c = palette_of(day);
  return dori_ui::color::Color{c.r / 255.0, c.g / 255.0, c.b / 255.0, 1};
}

// Draws the leaf turned by value, from 0 for shut to 1 for 83 degrees. The left edge stays put
// while the right edge moves in and grows taller, which gives the depth. At 1 the right edge
// stands at x 10.2 and reaches about 16.7 beyond the door at top and bottom.
void door_swing(Ui& ui, NodeId leaf, double value) {
  // A shut door carries no effect at all, instead of a transform that changes nothing.
  if (value <= 0) {
    ui.set_effect(leaf, nullptr);
    return;
  }
  const double w = kDoorWidth;
  const double h = kDoorHeight;
  const double angle = 83 * value * 0.017453292519943295;  // past shut, about the left edge
  const double far_x = w * std::cos(angle);
  const double lift = w * std::sin(angle) * 0.2;
  // The adjustment follows the swing, -0.225 halfway and -0.45 at the end, and feeds the transform
  // as its input.
  auto input = std::make_shared<const css::Effect>(css::Effect{css::ColorAdjust{0, 0, -0.45 * value, 0}});
  css::PerspectiveTransform t;
  t.input = std::move(input);
  t.upper_right_x = far_x;
  t.upper_right_y = -lift;
  t.lower_right_x = far_x;
  t.lower_right_y = h + lift;
  t.lower_left_y = h;
  ui.set_effect(leaf, std::make_shared<const css::Effect>(css::Effect{t}));
}

void hover_in(Ui& ui, NodeId cell) { ui.play(ui.scale_to(cell, {}, {1.06, 1.06}, 160)); }
void hover_out(Ui& ui, NodeId cell) { ui.play(ui.scale_to(cell, {}, {1.0, 1.0}, 160)); }

// The returned function holds its own share of the action, so it outlives the caller's; a null or
// empty action does nothing.
std::function<void(Ui&)> forward_action(SharedAction action) {
  return [action = std::move(action)](Ui& ui) {
    if (action && *action) (*action)(ui);
  };
}

// Coins show their amount, such as +50, or +0 when it is missing. A name too long for 11 code
// points keeps its first 10 and a dot: "Midnight Aurora" becomes "Midnight A.". Counting code
// points avoids cutting inside a multi-byte character.
std::string reward_label(const Json& reward) {
  if (json_str(reward, "type") == "coins") {
    std::string coins = "+";
    coins += std::to_string(number_of(reward, "amount").value_or(0));
    return coins;
  }
  const std::string name = json_str(reward, "name");
  if (!dori::utf8::code_point_cut(name, 11)) return name;
  const std::size_t cut = dori::utf8::code_point_cut(name, 10).value_or(name.size());
  return name.substr(0, cut) + ".";
}

void render_doors(Ui& ui, const PagePtr& page, bool animate) {
  if (const dori_ui::node::Node* grid = ui.node(page->grid)) {
    // A copy, because detaching a child changes the grid's own list during the loop.
    const std::vector<NodeId> children = grid->children;
    for (const NodeId child : children) {
      if (!ui.live(child)) continue;
      ui.detach(child);
      ui.remove(child);
    }
  }
  // This must follow the removal, since it recognises old animations by their dead nodes. It also
  // comes before the early returns, so a page without days stops its sheen too.
  stop_orphaned(ui, *page);
  std::vector<Json> days;
  bool opened_today = false;
  {
    // The borrow ends with this block, before any door is built; the days are copied out so that
    // shuffling leaves the page's state in order.
    const auto state = page->state.borrow();
    if (!state->is_object()) return;
    const auto at = state->find("days");
    if (at == state->end() || !at->is_array()) return;
    days.assign(at->begin(), at->end());
    opened_today = flag_of(*state, "openedToday");
  }
  shuffle_days(days);
  for (std::size_t p = 0; p < days.size(); ++p) build_door(ui, page, days[p], p, opened_today, animate);
}

}  // namespace dori_launcher::screens::advent
