// The default ridgeline scene, back to front: sky, stars, moon, shooting
// star, clouds, three ridgelines, mist, ground, the owner's figure and
// grain. Every random choice comes from a fixed seed, so one size always
// gives one picture.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dori/ui/anim/animation.hpp"
#include "dori/ui/anim/builders.hpp"
#include "dori/ui/ridgeline_view/view.hpp"
#include "dori/ui/splitmix.hpp"
#include "dori/ui/style/style.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::ridgeline_view {

using node::NodeId;

namespace {

using color::Color;

// Splits 0xRRGGBB into components from 0 to 1: 0xFF8000 gives red 1, green 128/255 or about 0.5,
// and blue 0. Bits above the lowest 24 are ignored.
Color rgba(std::uint32_t rgb, double alpha) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

const Color kClear{0, 0, 0, 0};

// The two tints of a scene.
struct Tint {
  // The glow colour; b is the night colour. build fills them in this order.
  Color a;
  Color b;

  // From the night colour towards the glow colour.
  Color mix(double t, double alpha = 1) const {
    // t = 0 gives b and t = 1 gives a: with red 0.8 in a and 0.4 in b, t = 0.25 gives 0.5. Alpha
    // is taken as passed and not blended from the tints.
    return {b.red + t * (a.red - b.red), b.green + t * (a.green - b.green), b.blue + t * (a.blue - b.blue), alpha};
  }
  // A factor below 1 darkens the night colour towards black; the result is opaque whatever alpha b
  // has.
  Color night(double f) const { return {b.red * f, b.green * f, b.blue * f, 1}; }
};

css::Paint linear(double end_x, double end_y, std::vector<css::Stop> stops) {
  css::LinearGradient g;
  g.stops = std::move(stops);
  g.end_x = end_x;
  g.end_y = end_y;
  return std::make_shared<const css::LinearGradient>(std::move(g));
}

NodeId shape(ui::Ui& ui, node::Shape geometry, std::string_view type) {
  return ui.create(node::Kind(std::move(geometry)), type);
}

NodeId filled_rect(ui::Ui& ui, double x, double y, double w, double h, const css::Paint& paint) {
  const NodeId r = shape(ui, {node::Rectangle{x, y, w, h, 0, 0}}, "Rectangle");
  ui.set_fill(r, paint);
  return r;
}

NodeId group(ui::Ui& ui, const std::vector<NodeId>& children) {
  return ui.create(node::Kind::plain(node::KindTag::Group), "Group", {}, children);
}

// Endless, optionally back and forth.
std::size_t endless(ui::Ui& ui, std::size_t index, bool auto_reverse) {
  // The result is used without a null check, so the index must belong to an existing animation.
  anim::Animation* a = ui.animation(index);
  a->set_cycle_count(-1);
  a->set_auto_reverse(auto_reverse);
  return index;
}

// Nearest multiple of 8, halves going up: 19 becomes 16 and 20 becomes 24. It keeps the clouds on
// a coarse pixel grid.
double round8(double v) { return std::floor(v / 8 + 0.5) * 8; }

void add_stars(ui::Ui& ui, NodeId stage, std::vector<std::size_t>& animations, double w, double h) {
  // One stream feeds all stars, so adding, dropping or reordering a draw changes every star after
  // it. A plain star takes five draws and a twinkling one seven.
  SplitMix64 random(3);
  for (int i = 0; i < 40; ++i) {
    const double size = random.next_double() < 0.25 ? 2 : 1;
    const double x = std::floor(random.next_double() * w + 0.5);
    const double y = std::floor(random.next_double() * 0.46 * h + 0.5);
    const double opacity = 0.2 + 0.45 * random.next_double();
    const bool twinkles = random.next_double() < 0.45;
    const NodeId star = filled_rect(ui, x, y, size, size, rgba(0xF4E6E2, 1));
    ui.set_opacity(star, opacity);
    ui.insert_child(stage, ui::Ui::kEnd, star);
    if (!twinkles) continue;
    // Between 2500 and 6500 ms for one fade. Together with the random delay of up to 6000 ms
    // below, it keeps the stars from twinkling in step.
    const double period = (2.5 + 4 * random.next_double()) * 1000;
    const std::size_t fade = endless(ui, ui.fade(star, 0.12, 0.8, period), true);
    ui.animation(fade)->set_delay(random.next_double() * 6 * 1000);
    animations.push_back(fade);
  }
}

void add_moon(ui::Ui& ui, const Tint& tint, NodeId stage, std::vector<std::size_t>& animations, double w, double h) {
  const NodeId glow = shape(ui, {node::Circle{12, 12, 72}}, "Circle");
  css::RadialGradient halo;
  const Color& a = tint.a;
  // The halo's centre is the glow colour moved 30% towards white, so a component of 0.5 becomes
  // 0.65; it fades to nothing at the rim.
  halo.stops = {{{a.red + 0.3 * (1 - a.red), a.green + 0.3 * (1 - a.green), a.blue + 0.3 * (1 - a.blue), 0.16}, 0},
                {kClear, 1}};
  ui.set_fill(glow, std::make_shared<const css::RadialGradient>(std::move(halo)));
  const NodeId disc = filled_rect(ui, 0, 0, 24, 24, rgba(0xE8D9D2, 1));
  ui.set_opacity(disc, 0.88);
  // Order matters: the glow lies behind the disc and the two darker marks lie on it. Grouping them
  // lets one translation move the whole moon, while the fade below touches the glow alone.
  const NodeId moon = group(ui, {glow, disc, filled_rect(ui, 5, 6, 5, 5, rgba(0xCDB8AF, 1)),
                                 filled_rect(ui, 14, 13, 4, 4, rgba(0xCDB8AF, 1))});
  ui.set_layout_position(moon, std::floor(0.81 * w + 0.5), std::floor(0.12 * h + 0.5));
  ui.insert_child(stage, ui::Ui::kEnd, moon);
  animations.push_back(endless(ui, ui.fade(glow, 0.55, 1.0, 9000), true));
  const std::size_t drift = endless(ui, ui.translate_to(moon, {}, {-140.0, 22.0}, 120000), true);
  ui.animation(drift)->set_interpolator(anim::Interpolator::ease_both());
  animations.push_back(drift);
}

void add_shooting_star(ui::Ui& ui, NodeId stage, std::vector<std::size_t>& animations, double w, double h) {
  const NodeId streak = shape(ui, {node::Line{0, 0, 70, 0}}, "Line");
  ui.set_stroke(streak, linear(1, 0, {{kClear, 0}, {rgba(0xFFECE6, 0.85), 1}}));
  ui.node(streak)->rotate = -24;
  ui.set_layout_position(streak, 0.66 * w, 0.09 * h);
  ui.set_opacity(streak, 0);
  ui.insert_child(stage, ui::Ui::kEnd, streak);
  using Kind = anim::Target::Kind;
  const auto value = [streak](Kind kind, double v, anim::Interpolator i = anim::Interpolator::linear()) {
    return anim::KeyValue{v, i, anim::Target::of(kind, streak)};
  };
  // The pose at rest, used at both 0 and 21600 ms. Without the second use the streak would
  // brighten slowly over the whole wait instead of within 300 ms.
  const std::vector<anim::KeyValue> resting = {value(Kind::Opacity, 0), value(Kind::TranslateX, 0),
                                               value(Kind::TranslateY, 0)};
  const std::size_t flash = ui.add_animation(
      anim::AnimationKind::Timeline, {},
      {{0, resting, nullptr},
       {21600, resting, nullptr},
       {21900, {value(Kind::Opacity, 1)}, nullptr},
       {23000,
        {value(Kind::Opacity, 0), value(Kind::TranslateX, -180, anim::Interpolator::ease_out()),
         value(Kind::TranslateY, 80, anim::Interpolator::ease_out())},
        nullptr}},
      23000);
  // No reversing: each cycle jumps back to the start, which goes unseen because the streak has
  // opacity 0 at both ends.
  animations.push_back(endless(ui, flash, false));
}

void add_clouds(ui::Ui& ui, NodeId stage, std::vector<std::size_t>& animations, double w, double h) {
  const NodeId clouds = group(ui, {});
  // One cloud per 115 units of width but at least five: a width of 800 gives 6, and 400 gives 5
  // instead of 3.
  const int count = std::max(5, static_cast<int>(std::trunc(w / 115)));
  SplitMix64 random(11);
  for (int i = 0; i < count; ++i) {
    const double x = round8(random.next_double() * (w - 80));
    const double y = round8(0.18 * h + 0.16 * h * random.next_double());
    const int k = random.next_int(3);
    const double alpha = 0.035 + 0.03 * random.next_double();
    const Color colour = rgba(0xFFD6CE, std::clamp(alpha, 0.0, 1.0));
    // Each cloud is laid down twice, w apart. Once the marquee has moved the group by w, the
    // second copy stands where the first began, so the loop shows no jump. With k = 1 the lower
    // bar is 96 wide and the upper one 40.
    for (double o : {0.0, w}) {
      ui.insert_child(clouds, ui::Ui::kEnd, filled_rect(ui, o + x, y, 16 * k + 80, 8, colour));
      ui.insert_child(clouds, ui::Ui::kEnd, filled_rect(ui, o + x + 16, y - 8, 8 * k + 32, 8, colour));
    }
  }
  ui.insert_child(stage, ui::Ui::kEnd, clouds);
  animations.push_back(ui.marquee(clouds, w, 420));
}

void add_mist(ui::Ui& ui, const Tint& tint, NodeId stage, std::vector<std::size_t>& animations, double w, double h) {
  const NodeId mist = ui.region();
  ui.set_pref_size(mist, w, 0.25 * h);
  ui.set_layout_position(mist, 0, 0.57 * h);
  // Clear at the top and bottom edges and densest halfway, so the band has no visible border.
  const css::Paint band = linear(0, 1, {{kClear, 0}, {tint.mix(0.4, 0.28), 0.5}, {kClear, 1}});
  ui.node(mist)->style.edit().backgrounds =
      std::make_shared<const std::vector<style::BackgroundLayer>>(std::vector{style::BackgroundLayer{band, {}, {}}});
  // The background was written straight into the local style and not through a setter, so the
  // restyle has to follow the edit.
  ui.restyle(mist);
  ui.insert_child(stage, ui::Ui::kEnd, mist);
  animations.push_back(endless(ui, ui.fade(mist, 0.45, 0.9, 16000), true));
}

}  // namespace

// Children are appended, and later siblings paint over earlier ones, so the order of the calls is
// the depth order. The width must be above zero because ridge divides by it; the indices added to
// animations are what the view later plays, pauses and removes.
void build(const ViewState& state, ui::Ui& ui, std::vector<std::size_t>& animations, double w, double h) {
  const Tint tint{state.glow, state.night};
  const NodeId stage = state.stage;
  ui.insert_child(stage, ui::Ui::kEnd,
                  filled_rect(ui, 0, 0, w, h,
                              linear(0, 1, {{tint.night(0.85), 0}, {tint.mix(0.03), 0.36}, {tint.mix(0.26), 0.58},
                                            {tint.mix(0.07), 0.76}, {tint.night(0.9), 1}})));
  add_stars(ui, stage, animations, w, h);
  add_moon(ui, tint, stage, animations, w, h);
  add_shooting_star(ui, stage, animations, w, h);
  add_clouds(ui, stage, animations, w, h);

  // From far to near the ridges carry less glow, sit lower, have coarser steps and take less time
  // per loop. At a width of 780 the far one covers 3 units a second and the near one 6.5, which
  // gives the sense of depth.
  const struct {
    std::uint64_t seed;
    double mix, base, amplitude, step, seconds;
  } ridges[] = {{7, 0.36, 0.527, 0.114, 4, 260}, {19, 0.21, 0.618, 0.1, 6, 180}, {31, 0.11, 0.723, 0.077, 9, 120}};
  for (const auto& r : ridges) {
    // Two copies of the outline for the marquee, for the same reason as with the clouds.
    const NodeId layer = group(ui, {ridge(ui, r.seed, 2, std::nullopt, tint.mix(r.mix), w, h, r.base * h,
                                          r.amplitude * h, r.step)});
    ui.insert_child(stage, ui::Ui::kEnd, layer);
    animations.push_back(ui.marquee(layer, w, r.seconds));
  }
  add_mist(ui, tint, stage, animations, w, h);

  // Rounded to a multiple of 12, the step the ground is drawn with, so ridge's own rounding leaves
  // the plateau at this height and the figure stands exactly on it. A height of 500 gives 395,
  // then 396.
  const double ground_line = std::floor(0.79 * h / 12 + 0.5) * 12;
  // One copy is enough as the ground does not scroll. The plateau spans 0.66 to 0.8 of the width,
  // around the figure's centre at 0.735.
  const NodeId ground =
      ridge(ui, 44, 1, Plateau{0.66, 0.8, ground_line}, tint.night(0.88), w, h, 0.864 * h, 0.055 * h, 12);
  ui.set_stroke(ground, tint.mix(0.42, 0.75));
  node::LocalStyle& edge = ui.node(ground)->style.edit();
  edge.stroke_width = 1.0;
  edge.stroke_type = style::StrokePlacement::Inside;
  ui.restyle(ground);
  ui.request_layout(ground);
  ui.insert_child(stage, ui::Ui::kEnd, ground);

  if (state.anchor && ui.live(*state.anchor)) {
    const NodeId anchor = *state.anchor;
    const double pw = ui.compute_size(anchor, 1, 0, -1);
    const double ph = ui.compute_size(anchor, 1, 1, -1);
    // Centred on 0.735 of the width with its lower edge on the ground line: at width 800 and pw
    // 48, x is 564.
    ui.relocate(anchor, std::floor(0.735 * w - pw / 2 + 0.5), ground_line - ph);
    ui.insert_child(stage, ui::Ui::kEnd, anchor);
    animations.push_back(ui.bob(anchor));
  }

  css::ImagePattern pattern{grain_tile(), 0, 0, 128, 128, false};
  // Laid over everything, the figure included; the low opacity set next leaves it a faint texture.
  const NodeId grain = filled_rect(ui, 0, 0, w, h, std::make_shared<const css::ImagePattern>(std::move(pattern)));
  ui.set_opacity(grain, 0.05);
  ui.insert_child(stage, ui::Ui::kEnd, grain);
}

// Builds a stepped silhouette from flat segments, filled down to below the view. The seed fixes
// the phases first and then the segment widths, so the order of the draws is part of the shape.
NodeId ridge(ui::Ui& ui, std::uint64_t seed, int copies, std::optional<Plateau> plateau, const color::Color& colour,
             double w, double h, double base, double amplitude, double step) {
  SplitMix64 random(seed);
  const double phase1 = random.next_double() * 6.28;
  const double phase2 = random.next_double() * 6.28;
  const double phase3 = random.next_double() * 6.28;
  struct Segment {
    double x, width, y;
  };
  std::vector<Segment> segments;
  constexpr double kPi = std::numbers::pi;
  for (double x = 0; x < w;) {
    const int k = random.next_int(3);
    // The last segment is cut at w, so a second copy joins on without gap or overlap.
    const double width = std::min((k + 1) * step, w - x);
    const double f = x / w;
    // The waves run 1, 3 and 8 whole periods over the width, so the right end meets the left end
    // of the next copy. Their weights add up to 1, which keeps the height within one amplitude of
    // the base before rounding.
    double y = base - (0.55 * std::sin(2 * kPi * f + phase1) + 0.3 * std::sin(6 * kPi * f + phase2) +
                       0.15 * std::sin(16 * kPi * f + phase3)) *
                          amplitude;
    // Judged by the segment's left edge: one that begins just before the plateau keeps its own
    // height even where it reaches into it.
    if (plateau && plateau->start <= f && f <= plateau->end) y = plateau->y;
    segments.push_back({x, width, std::floor(y / step + 0.5) * step});
    x += width;
  }
  node::Polygon outline;
  // Points are flat x, y pairs. The outline starts and ends 2 units outside the sides and below
  // the bottom, so a stroke along those edges stays out of sight.
  outline.points = {-2, h + 2};
  for (int j = 0; j < copies; ++j) {
    for (const Segment& s : segments) {
      // Both ends of a segment share one height; the upright edges arise where the next segment
      // starts at the same x with another y.
      outline.points.insert(outline.points.end(), {s.x + j * w, s.y, s.x + j * w + s.width, s.y});
    }
  }
  outline.points.insert(outline.points.end(), {w * copies + 2, h + 2});
  const NodeId polygon = shape(ui, {std::move(outline)}, "Polygon");
  ui.set_fill(polygon, colour);
  return polygon;
}

const image::Image& grain_tile() {
  // Made once per thread and kept, so the returned reference stays valid as long as the thread
  // runs.
  thread_local const image::Image tile = [] {
    SplitMix64 random(5);
    std::vector<std::uint32_t> pixels(128 * 128);
    for (std::uint32_t& p : pixels) {
      const std::uint32_t g = static_cast<std::uint32_t>(random.next_int()) & 0xFF;
      // The multiplication copies the grey byte into red, green and blue: 0x7F becomes 0x7F7F7F,
      // with full alpha on top.
      p = 0xFF000000u | g * 0x010101u;
    }
    return *image::Image::from_argb(128, 128, pixels);
  }();
  return tile;
}

}  // namespace dori_ui::ridgeline_view
