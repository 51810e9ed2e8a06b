// The Owner page's preview pictures: the glowing box, the effect stills
// from the effect image cache or the store's picture thread, and the file
// pictures read, cut and downsized on the store's picture threads.

#include "dori/launcher/screens/owner/previews.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "dori/canvas/codec/codec.hpp"
#include "dori/core/data/catalog/item_files.hpp"
#include "dori/core/data/gif_frames.hpp"
#include "dori/core/data/wings/wings.hpp"
#include "dori/core/env.hpp"
#include "dori/launcher/app/app.hpp"
#include "dori/launcher/screens/store/card_art.hpp"
#include "dori/launcher/screens/store/pictures.hpp"
#include "dori/launcher/widgets/pooled.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/effects/aura.hpp"
#include "dori/ui/effects/kill.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::screens::owner::previews {
namespace {

using dori_core::Json;
using dori_ui::ui::Ui;

// Held in 64 bits so that bounds can be compared with it before being narrowed to the 32-bit sizes
// pictures use.
constexpr std::uint64_t kLargestBound = std::numeric_limits<std::uint32_t>::max();
// A preview file is decoded whole before it is downsized: up to this size a
// side (and the codec's own pixel fence), a GIF's first frame alone.
constexpr dori_canvas::codec::Bound kFileBound{8192, 8192, 1};

std::uint64_t clamp_bound(double value) {
  // Written as a negated comparison so that NaN is caught along with zero and negative values.
  // Converting NaN, or a double too large for the type, to an integer is undefined, so both ends
  // are dealt with before the cast. A width of 4 less its margin of 8, doubled, gives -8 and so 0.
  if (!(value > 0)) return 0;
  return value >= static_cast<double>(kLargestBound) ? kLargestBound : static_cast<std::uint64_t>(value);
}

std::optional<dori_ui::image::Image> to_image(const Picture& p) {
  // A picture with an empty side is how cape_face and shrink signal that there is nothing to show;
  // it becomes no image, which sends load to the picture for the item's kind.
  if (p.width == 0 || p.height == 0) return std::nullopt;
  return dori_ui::image::Image::from_argb(p.width, p.height, p.argb);
}

std::optional<std::string> file_of(const Json& item, std::string_view role) {
  // Each level is tested before it is entered, because an item may be just an object with an id.
  // Such an item simply has no file.
  if (!item.is_object() || !item.contains("files") || !item["files"].is_object()) return std::nullopt;
  const Json& files = item["files"];
  const auto it = files.find(std::string(role));
  if (it == files.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The cape's first frame, cut and enlarged: the only frame decoded.
std::optional<dori_ui::image::Image> cape_picture(const std::string& bytes, double box_height) {
  auto frames =
      dori_core::data::gif_frames::decode_for_import(bytes, kFileBound, std::numeric_limits<std::uint32_t>::max());
  // A failed decode and a file without frames are treated alike: no picture.
  if (!frames || frames->empty()) return std::nullopt;
  const auto& first = frames->front().image;
  Picture texture{first.width, first.height, {}};
  texture.argb.reserve(static_cast<std::size_t>(first.width) * first.height);
  // The test on i + 3 means only complete groups of four bytes are read.
  for (std::size_t i = 0; i + 3 < first.pixels.size(); i += 4) {
    // Repacks bytes in the order red, green, blue, alpha into one number with alpha on top: 10,
    // 20, 30, 255 becomes 0xFF0A141E.
    texture.argb.push_back(std::uint32_t{first.pixels[i + 3]} << 24 | std::uint32_t{first.pixels[i]} << 16 |
                           std::uint32_t{first.pixels[i + 1]} << 8 | first.pixels[i + 2]);
  }
  return to_image(cape_face(texture, box_height));
}

// A self-contained job for the picture pool. It holds copies of all it reads, since it may run
// after load has returned. With a file it makes a still from that file; without one it looks for
// wings of the same id. An empty result is a normal outcome that load answers with the kind's
// picture.
struct Task {
  std::string id;
  std::optional<std::string> file;
  bool cape = false;
  double width = 0;
  double height = 0;
  dori_core::Env env;

  std::optional<dori_ui::image::Image> operator()() const {
    if (file) {
      const std::string bytes = dori_core::data::catalog::file_or_placeholder(env.data_dir, *file);
      if (cape) return cape_picture(bytes, height);
      // The still may be up to twice the box in each direction: a box of 132 by 100 allows 264 by
      // 200. Smaller pictures keep their size.
      const auto fitted = fit_still(bytes, clamp_bound(2 * width), clamp_bound(2 * height));
      return fitted ? to_image(*fitted) : std::nullopt;
    }
    const auto lists = dori_core::data::wings::all(env);
    if (!lists.wings) return std::nullopt;
    for (const auto& wing : *lists.wings) {
      // Wings store their id without the prefix that items carry, so it is added for the
      // comparison. An item without a file that is not one of the wings falls out of the loop with
      // no picture.
      if ("wings_" + wing.id != id) continue;
      // The 8 is the same margin load takes off the view's fit size, so a box of 132 by 100 gives
      // a bound of 248 by 184.
      const auto fitted = fit_still(dori_core::data::wings::preview_image(env, wing.id),
                                    clamp_bound((width - 8) * 2), clamp_bound((height - 8) * 2));
      return fitted ? to_image(*fitted) : std::nullopt;
    }
    return std::nullopt;
  }
};

// The item's kind: its "type", else the start of its id ("cape" of "cape_x").
std::string kind_of(const Json& item) {
  const std::string type = widgets::json_string_or(item, "type", "");
  if (!type.empty()) return type;
  const std::string id = widgets::json_string_or(item, "id", "");
  // Without an underscore, find returns npos and substr keeps the entire id, so the kind is then
  // the id itself.
  return id.substr(0, id.find('_'));
}

// What a preview shows of an item it has no picture of: the picture of its
// kind, read off the UI thread.
void show_kind(Ui& ui, NodeId view, const Json& item, double width, double height) {
  widgets::pooled(
      ui, store::art::picture_pool(),
      [kind = kind_of(item), width, height] { return store::art::kind_picture(kind, width, height); },
      [view](Ui& u, std::optional<dori_ui::image::Image> picture) {
        // The picture comes from a worker some time later, when the view may already have been
        // removed.
        if (picture && u.live(view)) u.set_image(view, std::move(*picture));
      });
}

}  // namespace

// Cuts one face out of a cape texture and enlarges it by a whole factor, which keeps the pixels
// square and sharp. For a 64 by 32 texture and a box height of 100, the face is 10 by 16 at (1,
// 1), the factor is floor(200 / 16 + 0.5) = 13, and the result is 130 by 208.
Picture cape_face(const Picture& texture, double box_height) {
  const std::uint32_t w = texture.width, h = texture.height;
  // One layout unit in pixels: 1 for a texture 64 wide, 2 for 128. The lower limit keeps narrower
  // textures from having a unit of zero.
  const std::uint32_t u = std::max<std::uint32_t>(w / 64, 1);
  const std::uint32_t x0 = std::min(u, w), y0 = std::min(u, h);
  // Subtraction that stops at zero. The sizes are unsigned, so a plain a - b on a tiny texture
  // would wrap to a huge number and defeat the limits below.
  const auto less = [](std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; };
  // The face is limited to what lies inside the texture, so the copy loop cannot read beyond it. A
  // texture one pixel wide leaves a width of 0, and the result is then an empty picture.
  const auto fw = static_cast<std::uint32_t>(std::min({std::uint64_t{10} * u, less(w, u), less(w, x0)}));
  const auto fh = static_cast<std::uint32_t>(std::min({std::uint64_t{16} * u, less(h, u), less(h, y0)}));
  const double k_real = std::floor(2 * box_height / (fh == 0 ? 1 : fh) + 0.5);
  // Never past 4096 pixels a side, whatever the box asks.
  const double most = std::max<double>(1, std::floor(4096.0 / std::max<std::uint32_t>({fw, fh, 1})));
  // The factor is limited while it is still a double, ahead of the cast. A face 16 pixels high may
  // grow at most 256 times; a box smaller than the face still gives 1, as this step never shrinks.
  const std::uint32_t k = k_real > 1 ? static_cast<std::uint32_t>(std::min(k_real, most)) : 1;
  Picture out{fw * k, fh * k, {}};
  out.argb.resize(static_cast<std::size_t>(out.width) * out.height);
  for (std::uint32_t y = 0; y < out.height; ++y) {
    for (std::uint32_t x = 0; x < out.width; ++x) {
      // Integer division repeats each source pixel k times both ways: with k = 13, columns 0 to 12
      // read the first column of the face and column 13 the second.
      out.argb[static_cast<std::size_t>(y) * out.width + x] =
          texture.argb[static_cast<std::size_t>(y0 + y / k) * w + x0 + x / k];
    }
  }
  return out;
}

// Keeps the proportions and never enlarges. A picture of 400 by 200 with a bound of 264 by 200 has
// the ratios 0.66 and 1; the smaller applies to both sides and gives 264 by 132.
Size fitted_size(std::uint32_t width, std::uint32_t height, std::uint64_t bound_width, std::uint64_t bound_height) {
  if (width <= bound_width && height <= bound_height) return {width, height};
  const double r = std::min(static_cast<double>(bound_width) / width, static_cast<double>(bound_height) / height);
  const auto side = [&](std::uint32_t old, std::uint64_t bound) {
    const double v = std::round(old * r);
    // Handled before the cast below, which is undefined for values that do not fit 32 bits.
    if (v >= static_cast<double>(kLargestBound)) return static_cast<std::uint32_t>(std::min(bound, kLargestBound));
    // A side does not vanish through rounding: 1000 by 1 within 100 by 100 becomes 100 by 1, not
    // 100 by 0. A bound of 0 likewise ends up as one pixel.
    return std::max<std::uint32_t>(static_cast<std::uint32_t>(v), 1);
  };
  return {side(width, bound_width), side(height, bound_height)};
}

namespace {

// One axis of the triangle filter: for every output place, the first input
// place and the weights of the places from there.
struct Taps {
  std::vector<std::uint32_t> first;
  std::vector<std::vector<float>> weights;
};

// Both arguments must be above zero, which shrink ensures. Going from 4 places to 2, output 0 has
// its centre at 1 and a reach of 2; inputs 0, 1 and 2 weigh 0.75, 0.75 and 0.25, which after
// division by their sum are 3/7, 3/7 and 1/7.
Taps taps(std::uint32_t from, std::uint32_t to) {
  Taps t;
  const double scale = static_cast<double>(from) / to;
  // The reach grows with the reduction so that no input place is skipped. It stays at least 1, so
  // that an axis that isn't reduced still finds its neighbours.
  const double support = std::max(scale, 1.0);
  for (std::uint32_t i = 0; i < to; ++i) {
    const double centre = (i + 0.5) * scale;
    const auto lo = static_cast<std::int64_t>(std::floor(centre - support));
    const auto hi = static_cast<std::int64_t>(std::ceil(centre + support));
    // Near the borders the reach extends past the picture. Both ends are cut to real places, so
    // the index that shrink builds from first plus the tap number stays inside the row or column.
    const std::uint32_t begin = static_cast<std::uint32_t>(std::max<std::int64_t>(lo, 0));
    const std::uint32_t end = static_cast<std::uint32_t>(std::min<std::int64_t>(hi, from));
    std::vector<float> w;
    double sum = 0;
    for (std::uint32_t j = begin; j < end; ++j) {
      const double weight = std::max(0.0, 1.0 - std::abs(j + 0.5 - centre) / support);
      w.push_back(static_cast<float>(weight));
      sum += weight;
    }
    if (sum <= 0) {
      // With no weight to divide by, the nearest input place is taken alone.
      w.assign(1, 1.0f);
      t.first.push_back(std::min(static_cast<std::uint32_t>(centre), from - 1));
    } else {
      // Makes the weights add up to 1. Otherwise places near the border, which have lost some of
      // their inputs, would come out darker and more transparent.
      for (float& v : w) v = static_cast<float>(v / sum);
      t.first.push_back(begin);
    }
    t.weights.push_back(std::move(w));
  }
  return t;
}

// Rounds and limits to one byte. The limits are written as long because lround returns long and
// clamp needs all three of one type.
std::uint32_t channel(float v) { return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

// Resizes in two passes, first across each row and then down the columns, which costs far fewer
// products than weighing a full block for each output pixel. The picture's argb must hold width
// times height entries.
Picture shrink(const Picture& picture, std::uint32_t width, std::uint32_t height) {
  const std::uint32_t sw = picture.width, sh = picture.height;
  // Must come before taps, which divides by the target size and subtracts 1 from the source size.
  if (width == 0 || height == 0 || sw == 0 || sh == 0) return {};
  if (width == sw && height == sh) return picture;
  // Premultiplied channels (a, r, g, b) per pixel.
  std::vector<float> source(static_cast<std::size_t>(sw) * sh * 4);
  for (std::size_t i = 0; i < picture.argb.size(); ++i) {
    const std::uint32_t p = picture.argb[i];
    const float a = static_cast<float>(p >> 24);
    source[i * 4] = a;
    // Colours are weighted by their alpha before averaging: red 255 at alpha 128 counts as 128.
    // Without this, the unseen colour of fully transparent pixels would leak into the edges.
    source[i * 4 + 1] = static_cast<float>(p >> 16 & 0xFF) * a / 255.0f;
    source[i * 4 + 2] = static_cast<float>(p >> 8 & 0xFF) * a / 255.0f;
    source[i * 4 + 3] = static_cast<float>(p & 0xFF) * a / 255.0f;
  }
  const Taps across = taps(sw, width), down = taps(sh, height);
  // Has the new width but still the old height. It starts at zero because the loop below adds to
  // it.
  std::vector<float> rows(static_cast<std::size_t>(width) * sh * 4, 0.0f);
  for (std::uint32_t y = 0; y < sh; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      float* out = &rows[(static_cast<std::size_t>(y) * width + x) * 4];
      const auto& w = across.weights[x];
      for (std::size_t k = 0; k < w.size(); ++k) {
        const float* in = &source[(static_cast<std::size_t>(y) * sw + across.first[x] + k) * 4];
        for (int c = 0; c < 4; ++c) out[c] += in[c] * w[k];
      }
    }
  }
  Picture out{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  for (std::uint32_t y = 0; y < height; ++y) {
    const auto& w = down.weights[y];
    for (std::uint32_t x = 0; x < width; ++x) {
      float sum[4] = {0, 0, 0, 0};
      for (std::size_t k = 0; k < w.size(); ++k) {
        const float* in = &rows[(static_cast<std::size_t>(down.first[y] + k) * width + x) * 4];
        for (int c = 0; c < 4; ++c) sum[c] += in[c] * w[k];
      }
      // Alpha is settled first, since the colours are divided by it to undo the weighting.
      const std::uint32_t a = channel(sum[0]);
      // A weighted colour of 64 at alpha 128 goes back to 127.5 and rounds to 128. With alpha 0
      // there is no colour to recover, and the test avoids dividing by zero.
      const auto straight = [&](float v) { return a == 0 ? 0u : channel(v * 255.0f / static_cast<float>(a)); };
      out.argb[static_cast<std::size_t>(y) * width + x] =
          a << 24 | straight(sum[1]) << 16 | straight(sum[2]) << 8 | straight(sum[3]);
    }
  }
  return out;
}

std::optional<Picture> fit_still(std::string_view bytes, std::uint64_t bound_width, std::uint64_t bound_height) {
  if (bytes.empty()) return std::nullopt;
  // A view of the caller's bytes, not a copy; they are needed only until decode returns.
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  auto decoded = dori_canvas::codec::decode(data, kFileBound);
  if (!decoded) return std::nullopt;
  Picture picture{decoded->width, decoded->height, std::move(decoded->argb)};
  const Size size = fitted_size(picture.width, picture.height, bound_width, bound_height);
  return shrink(picture, size.width, size.height);
}

// Returns a finished box right away with an empty view inside; the picture is set later. The id's
// prefix picks the source: aura and kill effects use the store's stills, the rest go to a Task,
// and a miss on any of these routes ends in show_kind.
NodeId load(Ui& ui, const Json& item, double width, double height) {
  const std::string id = widgets::json_string_or(item, "id", "");
  const bool cape = id.starts_with("cape_");
  const NodeId view = ui.image_view(std::nullopt);
  ui.set_preserve_ratio(view, true);
  ui.set_smooth(view, true);
  // The cape face is 10 by 16, so its view is narrowed to about that proportion: a height of 100
  // gives a fit of 62 by 92.
  ui.set_fit_width(view, cape ? 0.62 * height : width - 8);
  ui.set_fit_height(view, height - 8);
  const NodeId box = ui.stack_pane({view});
  // Minimum, preferred and maximum are all the same, so the box keeps its size while empty and
  // does not shift the layout when the picture arrives.
  ui.set_min_size(box, width, height);
  ui.set_pref_size(box, width, height);
  ui.set_max_size(box, width, height);
  // The accent gets "66" appended as its alpha digits, so it has to be a six-digit hex colour:
  // "#ff4d4d" becomes "#ff4d4d66".
  ui.set_style(box, "-fx-background-radius: 10; -fx-background-color: radial-gradient(center 50% 60%, radius 70%, " +
                        widgets::json_string_or(item, "accent", "#ff4d4d") + "66 0%, #16161d00 100%), #17171d;");

  const dori_core::Env& env = app::app()->env();
  // Effect stills come from the effect image cache, else from the picture
  // thread, as the store's cards do.
  const dori_ui::aura_fx::Settings look{1, 1, 1, 0};
  if (id.starts_with("aura_")) {
    // Skips the five characters of "aura_". An effect name that is not recognised gets the kind's
    // picture instead.
    if (const auto kind = dori_ui::effects::effect_index(std::string_view(id).substr(5))) {
      store::art::show_aura_still(ui, view, *kind, look, width, height);
      return box;
    }
    show_kind(ui, view, item, width, height);
    return box;
  }
  if (id.starts_with("killfx_")) {
    // Here the prefix "killfx_" takes seven characters.
    if (const auto kind = dori_ui::effects::kill::kind_from_id(std::string_view(id).substr(7))) {
      store::art::show_kill_fx_still(ui, view, *kind, look, width, height);
      return box;
    }
    show_kind(ui, view, item, width, height);
    return box;
  }
  // The catalogue's items come by the hundred: the store's few picture
  // threads read them in turn (a thread each took the UI thread's cores).
  widgets::pooled(ui, store::art::picture_pool(),
                  Task{id, file_of(item, cape ? "gif" : "preview"), cape, width, height, env},
                  [view, item, width, height](Ui& u, std::optional<dori_ui::image::Image> picture) {
                    if (!u.live(view)) return;
                    // None, or the placeholder of one pixel a file that is not here reads as.
                    if (!picture || (picture->width() <= 1 && picture->height() <= 1)) {
                      return show_kind(u, view, item, width, height);
                    }
                    u.set_image(view, std::move(*picture));
                  });
  return box;
}

}  // namespace dori_launcher::screens::owner::previews
