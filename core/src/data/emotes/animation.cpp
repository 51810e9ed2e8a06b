// Built with -ffp-contract=off: a pose is the same on every machine.

#include "dori/core/data/emotes/animation.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "dori/core/data/catalog/catalog.hpp"
#include "dori/core/data/json.hpp"
#include "dori/core/modinfo/modinfo.hpp"

namespace dori_core::data::emotes {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A text, or the text of the first element of an array.
std::optional<std::string> text_or_first(const Json& object, const char* key) {
  // Lets a field be written as one value or as a list, of which only the first entry counts. An
  // empty list reads as absent.
  auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  if (it->is_array()) return it->empty() ? std::nullopt : modinfo::value_to_text(it->front());
  return modinfo::value_to_text(*it);
}

// Only t is required. Shape, place and count keep the defaults of FxEvent when absent, while
// colour and text stay unset.
dori::Result<FxEvent> event_of(const Json& object) {
  FxEvent event;
  const auto t = catalog::number(object, "t");
  if (!t) return dori::Error("t");
  event.t = *t;
  const double speed = catalog::number(object, "speed").value_or(1.0);
  const double radius = catalog::number(object, "radius").value_or(0.0);
  // Speed widens the radius, up to 1.2. Radius 0.5 with speed 2 gives 0.5 + 0.24 = 0.74 and an
  // event speed of 0.08; with neither given the results are 0.12 and 0.04.
  event.radius = std::min(radius + 0.12 * speed, 1.2);
  event.speed = 0.04 * speed;
  if (auto shape = text_or_first(object, "shape")) event.shape = std::move(*shape);
  if (auto at = catalog::text(object, "at")) event.at = std::move(*at);
  if (auto count = catalog::price(object, "count")) event.count = static_cast<std::uint32_t>(*count);
  event.color = text_or_first(object, "color");
  event.text = catalog::text(object, "text");
  return event;
}

// Brought into [-pi, pi]: d - 2 pi round(d / 2 pi), ties to even. Within
// half a turn the rounding gives 0 (at exactly pi too: 0.5 goes to the even
// 0), so d stands as it is.
double shortest_turn(double d) {
  if (std::fabs(d) <= std::numbers::pi) return d;
  // For d = 5 the quotient is about 0.80 and rounds to 1, giving about -1.28: a short turn back
  // instead of a long one forward. nearbyint follows the current rounding mode, so ties go to even
  // only under the default one.
  return d - kTwoPi * std::nearbyint(d / kTwoPi);
}

}  // namespace

// Frames are strict and bends are lenient: a frame value that is no number fails the whole parse,
// whereas a bad bend value becomes 0. Zero frames are accepted, and sample then gives a pose of
// zeros.
dori::Result<Emote> parse_animation(const Json& document, std::string_view name) {
  if (!document.is_object()) return dori::Error("no frames");
  auto frames = document.find("frames");
  if (frames == document.end() || !frames->is_array()) return dori::Error("no frames");
  const std::size_t n = frames->size();
  // Checked before the buffer is sized from n, so the document cannot ask for an arbitrarily large
  // allocation.
  if (n > kMaxFrames) return dori::Error("too many frames");

  Emote emote;
  emote.frames.assign(kPoseValues * n, 0.0f);
  // Runs on across parts and frames, so values are laid down in reading order. Once the buffer is
  // full further values are ignored, and places never reached stay 0.
  std::size_t stored = 0;
  for (const Json& frame : *frames) {
    if (!frame.is_array()) return dori::Error("frame");
    for (const Json& part : frame) {
      if (!part.is_array()) return dori::Error("part");
      for (const Json& element : part) {
        if (stored == emote.frames.size()) break;
        const auto value = catalog::number_value(element);
        if (!value) return dori::Error("number");
        emote.frames[stored++] = static_cast<float>(*value);
      }
    }
  }

  if (auto events = document.find("events"); events != document.end() && events->is_array()) {
    if (events->size() > kMaxEvents) return dori::Error("too many events");
    for (const Json& element : *events) {
      if (!element.is_object() || !element.contains("fx")) continue;
      auto event = event_of(element);
      if (!event) return event.error();
      emote.events.push_back(std::move(*event));
    }
  }

  // Bends are used only with exactly one row per frame; otherwise they are dropped and the emote
  // plays without them.
  if (auto bends = document.find("bends"); bends != document.end() && bends->is_array() && bends->size() == n) {
    emote.bends.assign(kBendValues * n, 0.0f);
    for (std::size_t row = 0; row < n; ++row) {
      const Json& values = (*bends)[row];
      if (!values.is_array()) continue;
      for (std::size_t j = 0; j < kBendValues && j < values.size(); ++j) {
        emote.bends[row * kBendValues + j] = static_cast<float>(catalog::number_value(values[j]).value_or(0.0));
      }
    }
  }

  emote.name = std::string(name);
  const auto fps = catalog::number(document, "fps");
  if (!fps) return dori::Error("fps");
  emote.fps = *fps;
  if (auto loop = document.find("loop"); loop != document.end()) emote.loop = json::is_true(*loop);
  emote.frame_count = static_cast<std::uint32_t>(n);
  return emote;
}

// This size is passed along when the emote goes into the store of loaded animations. It counts the
// contents of vectors and strings by length, not by reserved capacity.
std::uint64_t Emote::bytes() const {
  std::uint64_t total = sizeof(Emote) + name.size() + (frames.size() + bends.size()) * sizeof(float);
  for (const FxEvent& event : events) {
    total += sizeof(FxEvent) + event.shape.size() + event.at.size() + event.color.value_or("").size() +
             event.text.value_or("").size();
  }
  return total;
}

// Always fills the pose. An empty result means only that there are no limb bends to apply.
std::optional<LimbBends> Emote::sample(double position, Pose& pose) const {
  if (frame_count == 0 || frames.size() < kPoseValues * frame_count) {
    pose.fill(0.0f);
    return std::nullopt;
  }
  // No time at all reads as the start.
  if (std::isnan(position)) position = 0.0;
  // Signed, so that the limits below can compare it with a negative position.
  const std::int64_t last = static_cast<std::int64_t>(frame_count) - 1;
  // Truncated after holding it to the 32-bit range, then limited to the
  // frames.
  const double held = std::clamp(position, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                 static_cast<double>(std::numeric_limits<std::int32_t>::max()));
  std::int64_t f = static_cast<std::int64_t>(held);
  f = std::max<std::int64_t>(std::min(f, last), 0);
  // Position 3.25 of 10 frames gives f = 3, g = 4 and w = 0.25. At position 12 both f and g are 9,
  // so the differences are 0 and the last frame is held whatever w is.
  const std::int64_t g = std::min(f + 1, last);
  const double w = position - static_cast<double>(f);

  const float* a = frames.data() + kPoseValues * static_cast<std::size_t>(f);
  const float* b = frames.data() + kPoseValues * static_cast<std::size_t>(g);
  for (std::size_t k = 0; k < kPoseValues; ++k) {
    double d = static_cast<double>(b[k]) - static_cast<double>(a[k]);
    // Each part has six values, and the last three are treated as angles that take the shorter
    // way. From 3.0 to -3.0 the plain difference is -6, which becomes about 0.28, so the motion
    // crosses pi instead of swinging back through 0.
    if (k % 6 >= 3) d = shortest_turn(d);
    pose[k] = static_cast<float>(static_cast<double>(a[k]) + d * w);
  }

  if (bends.size() != kBendValues * frame_count) return std::nullopt;
  const float* ba = bends.data() + kBendValues * static_cast<std::size_t>(f);
  const float* bb = bends.data() + kBendValues * static_cast<std::size_t>(g);
  LimbBends out{};
  // Of a limb's five values, two go to the result and three replace the angles that the loop above
  // wrote, so this must come second. Limb 1 with i = 3 reads j = 8 and writes pose[22], the second
  // angle of part 3.
  for (std::size_t limb = 0; limb < 4; ++limb) {
    for (std::size_t i = 0; i < 5; ++i) {
      const std::size_t j = limb * 5 + i;
      const double d = shortest_turn(static_cast<double>(bb[j]) - static_cast<double>(ba[j]));
      const float value = static_cast<float>(static_cast<double>(ba[j]) + d * w);
      if (i < 2) {
        out[limb * 2 + i] = value;
      } else {
        pose[(limb + 2) * 6 + 3 + (i - 2)] = value;
      }
    }
  }
  return out;
}

}  // namespace dori_core::data::emotes
