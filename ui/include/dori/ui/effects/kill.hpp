#pragma once
// The kill effects: twenty short particle simulations (kinds 0 to 19, each
// with a display name) computed with the number rules of effects/java.hpp,
// stepped in time steps and drawn through a fixed camera into a capped,
// depth-ordered draw list.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dori/ui/effects/java.hpp"

namespace dori_ui::effects {
class DrawList;
class DrawSink;
struct DrawCmd;
}  // namespace dori_ui::effects

namespace dori_ui::effects::kill {

using Kind = std::uint8_t;
inline constexpr Kind kKinds = 20;

// Writes the kind's display name ("SHATTER" ... "VORTEX"); nothing for a
// number beyond the kinds.
void kind_name(Kind kind, std::string& out);
// The first kind whose lower-case name is exactly the id ("gg" is 18);
// none otherwise, so upper-case ids never match.
std::optional<Kind> kind_from_id(std::string_view id);

// One particle; every field 0 unless spawning or the kind's code sets it.
struct Particle {
  float x = 0, y = 0, z = 0;
  float vx = 0, vy = 0, vz = 0;
  float age = 0;
  float life = 0;
  float size = 0;
  float rot = 0;
  float spin = 0;  // particle kind 7: its start delay; kind 18: the coin's flip rate
  float seed = 0;  // a 0..1 draw at spawn
  std::int32_t kind = 0;
  float gravity = 0;
  float drag = 0;
  bool bounce = false;
  float tilt = 0;
  float delay = 0;
  float mix = 0;
  std::int32_t piece = 0;
};
using ParticleRef = std::shared_ptr<Particle>;

inline constexpr std::size_t kMaxParticles = 600;
inline constexpr std::int32_t kMaxCubes = 128;

// The running state of one kill effect. The victim stands at the origin,
// the ground is y = 0 and y points up.
struct KillFx {
  Kind kind = 0;
  java::JavaRandom rng{7};
  std::int64_t seed = 7;
  std::vector<ParticleRef> particles;  // in spawn order
  float time = 0;
  float prev_time = 0;
  // A unit vector on the ground from the victim towards the camera.
  float face_x = 0;
  float face_z = 1;
  bool started = false;
  // The cube buffer of one frame: 128 cubes of x, y, z, hx, hy, hz, yaw, tilt.
  java::FloatArray cube_data;
  java::IntArray cube_colors;
  java::FloatArray cube_keys;
  java::IntArray cube_order;
  std::int32_t cube_count = 0;
  float eye_x = 0, eye_y = 0, eye_z = 0;
  bool eye_fixed = false;
};
using FxRef = std::shared_ptr<KillFx>;

// A fresh effect of the kind, its generator seeded with 7 (Java's `new`,
// a keyword here).
FxRef new_state(Kind kind);
// The kind's framing: focus height h0 in world units and zoom.
java::FloatArray framing(std::int32_t kind);

// One step of dt seconds (nothing when dt <= 0): the kind's tick, then
// every particle's update from the last to the first.
void advance(KillFx& fx, float dt);
// The kind's own tick; only advance calls it.
void tick(KillFx& fx);
bool is_finished(const KillFx& fx);
// A particle of kind k; its seed is drawn after the caller's draws. Beyond
// 600 particles it is not kept, but the draw still happens.
ParticleRef spawn(KillFx& fx, std::int32_t k, float x, float y, float z, float life, float size);
// n spark particles from (0, h, 0) with top speed s and top life t.
void spray(KillFx& fx, std::int32_t n, float h, float s, float t);
float rand_range(KillFx& fx, float lo, float hi);
// A timed event at moment t fires on the step whose interval
// (prev_time, time] holds it (t = 0 on the first step).
bool crossed(const KillFx& fx, float t);

// The kind's two-colour palette, a fresh [start, end] array.
java::IntArray palette(std::int32_t kind);
std::int32_t particle_color(const java::IntArray& palette, std::int32_t choice, float m, float p, float t);
std::int32_t effect_color(const KillFx& fx, std::int32_t choice, float m, float p);
std::int32_t mix_color(std::int32_t a, std::int32_t b, float w);
// The hue h (0 to 6 round the colour wheel; its sector the whole part, a
// negative one the last) at that chroma, each channel lifted by `lift`
// and scaled to 255.
std::int32_t hue_color(float h, float chroma, float lift);
// Line Clear's piece colours for the palette choice, the effect colour otherwise.
std::int32_t piece_color(const KillFx& fx, std::int32_t choice, std::int32_t n);

// The frame: camera from the kind's framing, the kind's draw with its
// frame tail, the 700-command cap, then back-to-front order.
std::vector<DrawCmd> draw_frame(KillFx& fx, std::int32_t choice, double width, double height, double yaw);
// The kind's draw, ending with the frame tail (particles, then cubes).
void draw(KillFx& fx, std::int32_t choice, DrawList& list);
void frame_tail(KillFx& fx, std::int32_t choice, DrawList& list);
// Reads the particle; only a cube piece writes, into the cube buffer.
void draw_particle(KillFx& fx, const Particle& p, std::int32_t choice, DrawList& list);

// An upright rectangle turned towards the viewer (or mirrored), rotated by
// angle in its own plane.
void push_quad(const KillFx& fx, DrawSink& sink, std::uint32_t style, std::int32_t color, bool mirrored, float cx,
               float cy, float cz, float w, float h, float angle, float alpha);
// A shaded box of six culled faces through the sink's push_quad.
void push_box(DrawSink& sink, std::int32_t style, std::int32_t color, float cx, float cy, float cz, float hx, float hy,
              float hz, float yaw, float tilt, float alpha);
// One face of a box: centre c plus offset n, half-axes u and v, lit by n.
void push_face(DrawSink& sink, std::uint32_t cell, std::int32_t color, const float c[3], const float n[3],
               const float u[3], const float v[3], float alpha);
// Adds one cube to the frame's buffer; nothing beyond 128 or when hx or hy
// is 0.002 or less.
void add_cube(KillFx& fx, std::int32_t color, float x, float y, float z, float hx, float hy, float hz, float yaw,
              float tilt);

// Phoenix: the bird's flight path at clock x, its draw (without the frame
// tail) and one wing panel from root a along span d with normal n.
java::FloatArray phoenix_pos(float x);
void draw_phoenix(KillFx& fx, std::int32_t choice, DrawList& list);
void phoenix_panel(DrawList& list, const float a[3], const float d[3], const float n[3], std::int32_t color, float c,
                   float depth, float alpha);
// Meteor: the rock's flight path at clock x.
java::FloatArray meteor_pos(float x);
// Soul Reaper: the soul's position at clock x, and the point at fraction f
// along chain `side` (0 or 1) from its ground anchor to the soul.
java::FloatArray reaper_soul(float x);
java::FloatArray reaper_chain_link(std::int32_t side, float f, float x);
// The victim's blocky figure: voxel i (0 to 25) as x, y, z and its body
// part (head 0, body and arms 1, legs 2), before turning to the facing.
java::FloatArray voxel(std::int32_t i);
// Voxel Break's start: the figure's 26 cube pieces and 12 chips, frozen
// for 0.16 s.
void voxel_burst(KillFx& fx);
// Thunder God: the ground point (x, z) where bolt i (0 to 2) strikes.
java::FloatArray thunder_strike_point(const KillFx& fx, std::int32_t i);

}  // namespace dori_ui::effects::kill
