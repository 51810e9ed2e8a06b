/*
 * Turns text into lines of positioned glyphs, measures them, and cuts text that is too wide.
 * `layout_text` builds a key from the font, text and wrap settings and looks it up in the calling
 * thread's `Cache`; on a miss `shape_text` does the work and the result is stored. `shape_text`
 * resolves the face, lets one `Shaper` turn each stretch between newlines into a `HardLine`,
 * splits that with `wrap_end` and finishes each piece in `build_line`. `clip_text` measures and
 * cuts on top of these, and `clip_lines` feeds it one hard line at a time.
 */
#include "dori/ui/text/layout.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "text/chars.hpp"

namespace dori_ui::text {

namespace {

// A float to a whole number toward zero, saturating; NaN gives 0.
float trunc_to_int(float v) {
  // NaN goes first: it fails both range tests below and would reach the cast, which is undefined
  // for values an int32 can't hold.
  if (std::isnan(v)) return 0.0f;
  constexpr float kMax = 2147483520.0f;  // the largest float below 2^31
  if (v >= kMax) return kMax;
  if (v <= -2147483648.0f) return -2147483648.0f;
  return static_cast<float>(static_cast<std::int32_t>(v));
}

// Characters that take no width, get no letter spacing and don't look for a fallback font.
bool invisible(char32_t c) {
  return c == U'\r' || (c >= 0x200B && c <= 0x200F) || c == 0x2060 || (c >= 0xFE00 && c <= 0xFE0F);
}

// Characters beside which `wrap_end` may break a line without white space.
bool cjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF);
}

// Stands in when no face resolves; static, so that layouts can point at it without owning it.
const Face& empty_face() {
  static const Face face;
  return face;
}

struct LineMetrics {
  float ascent = 0;
  float ascent_descent = 0;
  float gap = 0;
};

// Descenders count as negative, so subtracting one adds height. Snapped, with size 16, 1000 units
// per em, ascender 800, descender -200, cap height 700 and no gap: a = 13, d = 3, c = 11, e = 3,
// which gives ascent 14 and ascent plus descent 17.
LineMetrics line_metrics(const Face& face, float size, bool snap) {
  const float scale = size / face.units_per_em;
  LineMetrics m;
  if (!snap) {
    m.ascent = face.ascender * scale;
    m.ascent_descent = m.ascent - face.descender * scale;
    m.gap = face.line_gap * size / face.units_per_em;
    return m;
  }
  // Adding 0.75 before truncating rounds up from a fraction of a quarter on: 12.25 gives 13, 12.2
  // gives 12.
  const float a = -trunc_to_int(-0.75f - face.ascender * scale);
  const float d = trunc_to_int(0.75f - face.descender * scale);
  const float c = trunc_to_int(face.cap_height * scale + 0.75f);
  m.gap = trunc_to_int(face.line_gap * size / face.units_per_em + 0.75f);
  // The same room e goes above the capitals and below the baseline, so capitals sit in the middle
  // of the line.
  const float e = std::max(a - c, d);
  m.ascent = c + e;
  m.ascent_descent = c + 2 * e;
  return m;
}

// Glyphs of one hard line with their characters.
struct HardLine {
  // Parallel lists: `glyphs[i]` was made from `chars[i]`, which lets `wrap_end` use one index for
  // both.
  std::vector<Glyph> glyphs;
  std::vector<char32_t> chars;
};

// Makes one glyph per character, left to right. One instance serves all hard lines of a layout, so
// the fallback list and the waiting flag build up across them.
class Shaper {
 public:
  Shaper(const TextLayout& layout, std::vector<FacePtr>& fallbacks, bool bold)
      : primary_(*layout.face),
        size_(static_cast<float>(layout.size)),
        letter_spacing_(static_cast<float>(layout.letter_spacing)),
        fallbacks_(fallbacks),
        bold_(bold) {}

  // `from` and `to` are byte positions in the whole text, and so are the glyph offsets; x starts
  // at 0 for each hard line.
  HardLine shape(std::string_view text, std::size_t from, std::size_t to) {
    HardLine line;
    // A character takes at least one byte: reserving the bytes keeps the
    // two lists from growing glyph by glyph.
    line.glyphs.reserve(to - from);
    line.chars.reserve(to - from);
    float x = 0;
    for (std::size_t at = from; at < to;) {
      const std::size_t offset = at;
      const char32_t c = chars::next(text, at);
      Glyph g;
      g.offset = offset;
      g.x = x;
      const char32_t lookup = c == U'\t' ? U' ' : c;
      const Face* face = &primary_;
      g.glyph = primary_.typeface.glyph(lookup);
      // Control characters keep the primary face's missing glyph instead of looking for another
      // font. A tab gets through, as it is looked up as a space.
      if (g.glyph == 0 && !invisible(c) && lookup >= 0x20 && !(lookup >= 0x7F && lookup <= 0x9F)) {
        if (FacePtr fallback = fallback_face(c, bold_)) {
          // The fallback is asked too: if it has no glyph either, the primary face's missing glyph
          // stays.
          if (const std::uint16_t id = fallback->typeface.glyph(lookup); id != 0) {
            g.glyph = id;
            g.face_index = index_of(fallback);
            face = fallback.get();
          }
        } else if (!waits_) {
          // Shown with the face's missing glyph until the font is known.
          waits_ = fallback_waits(c, bold_);
        }
      }
      // A tab is eight spaces wide with letter spacing added once: a space of 4 and a spacing of 1
      // give 33.
      g.advance = invisible(c) ? 0.0f : face->advance(g.glyph, size_) * (c == U'\t' ? 8.0f : 1.0f) + letter_spacing_;
      x += g.advance;
      line.glyphs.push_back(g);
      line.chars.push_back(c);
    }
    return line;
  }

  // Whether a character waited for the font worker.
  bool waits() const { return waits_; }

 private:
  // Index 0 means the primary face and i + 1 means `fallbacks_[i]`, so 255 entries are the most a
  // byte can number. Faces are told apart by name.
  std::uint8_t index_of(const FacePtr& face) {
    for (std::size_t i = 0; i < fallbacks_.size(); ++i) {
      if (fallbacks_[i]->name == face->name) return static_cast<std::uint8_t>(i + 1);
    }
    if (fallbacks_.size() >= 255) return 0;
    fallbacks_.push_back(face);
    return static_cast<std::uint8_t>(fallbacks_.size());
  }

  const Face& primary_;
  float size_;
  float letter_spacing_;
  std::vector<FacePtr>& fallbacks_;
  bool bold_;
  // Set by the first waiting character and not reset; one is enough to mark the whole layout.
  bool waits_ = false;
};

// Where the line that starts at glyph s ends (one past its last glyph).
std::size_t wrap_end(const HardLine& line, std::size_t s, float wrap) {
  // With glyphs 10 wide and wrap 35, "ab cd" overflows at c (right edge 40); the walk back finds
  // the space before it and returns 3, so the lines are "ab " and "cd".
  const auto& g = line.glyphs;
  const std::size_t n = g.size();
  std::size_t u = s;
  while (u < n && !(g[u].x + g[u].advance - g[s].x > wrap)) ++u;
  if (u == n) return n;
  // A space that overflows may hang past the edge, so the break after it is tried too: at wrap 25,
  // "ab cd" still breaks at 3.
  const std::size_t i = u + 1 < n && line.chars[u] == U' ' ? u + 1 : u;
  for (std::size_t p = i; p > s; --p) {
    const char32_t before = line.chars[p - 1], at = line.chars[p];
    if ((chars::white_space(before) && !chars::white_space(at)) || cjk(before) || cjk(at)) return p;
  }
  // A word with no break inside is cut where it overflows. At least one glyph is taken even if it
  // is wider than the wrap, or the loop in `shape_text` would not move on.
  return std::max(u, s + 1);
}

// The glyphs s..end of a hard line; a line that is not wrapped gives its
// list up whole instead of a copy.
std::vector<Glyph> line_glyphs(HardLine& hard, std::size_t s, std::size_t end) {
  if (s == 0 && end == hard.glyphs.size()) {
    // `shape` reserved a glyph per byte; the spare room would otherwise stay with the layout and
    // count against the cache's byte limit.
    hard.glyphs.shrink_to_fit();
    return std::move(hard.glyphs);
  }
  return {hard.glyphs.begin() + static_cast<std::ptrdiff_t>(s), hard.glyphs.begin() + static_cast<std::ptrdiff_t>(end)};
}

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// What the cache compares besides the family and the text.
struct KeyScalars {
  std::uint64_t size = 0;
  std::uint64_t wrap = 0;
  std::uint64_t spacing = 0;
  float letter_spacing = 0;
  std::uint16_t weight = 0;  // CSS weights end at 1000
  bool italic = false;
  bool snap = false;

  friend bool operator==(const KeyScalars&, const KeyScalars&) = default;
};

// Borrows its strings, so it must not outlive the call; `insert` copies what it keeps.
struct KeyView {
  std::string_view family;
  std::string_view text;
  KeyScalars scalars;
};

// A multiply-and-fold hash over eight bytes at a time: the cache hashes
// every text it is asked for, so this is on the path of every measure.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h = (h ^ v) * 0x9e3779b97f4a7c15ull;
  // Multiplying carries changes only upward; the shift brings them back to the low bits, which
  // choose the slot.
  return h ^ (h >> 29);
}

std::uint64_t hash_bytes(std::string_view bytes, std::uint64_t h) {
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word = 0;
    // memcpy, because the text need not be aligned for a 64-bit read.
    std::memcpy(&word, bytes.data() + at, 8);
    h = mix(h, word);
  }
  std::uint64_t tail = 0;
  for (std::size_t k = at; k < bytes.size(); ++k) tail |= std::uint64_t{static_cast<unsigned char>(bytes[k])} << (8 * (k - at));
  // The tail has at most 7 bytes, which leaves the top byte free for the length. Ten bytes make
  // one full word, then a tail of two bytes with 10 on top.
  return mix(h, tail ^ (std::uint64_t{bytes.size()} << 56));
}

std::uint64_t hash_of(const KeyView& k) {
  std::uint64_t h = hash_bytes(k.text, hash_bytes(k.family, 0x2545f4914f6cdd1dull));
  h = mix(h, k.scalars.size);
  // The shift keeps equal wrap and spacing values from cancelling each other out.
  h = mix(h, k.scalars.wrap ^ (k.scalars.spacing << 1));
  // Packed without overlap: letter spacing in the high half, weight from bit 2 up, the two flags
  // below. Weight 400 with both flags set gives 1603 in the low half.
  h = mix(h, (std::uint64_t{std::bit_cast<std::uint32_t>(k.scalars.letter_spacing)} << 32) |
                 (std::uint64_t{k.scalars.weight} << 2) | (k.scalars.italic ? 2u : 0u) | (k.scalars.snap ? 1u : 0u));
  return h ^ (h >> 32);
}

// The bytes a layout holds: its record, lines, glyphs and fallback list,
// each vector at its capacity.
std::size_t layout_bytes(const TextLayout& layout) {
  std::size_t bytes = sizeof(TextLayout) + layout.lines.capacity() * sizeof(Line) +
                      layout.fallbacks.capacity() * sizeof(FacePtr);
  for (const Line& line : layout.lines) bytes += line.glyphs.capacity() * sizeof(Glyph);
  return bytes;
}

// The per-thread layout cache: open addressing over a power-of-two table
// of hashes, entries of one cache line each, the texts in one buffer and
// the few family texts in a list, so that a hit touches little memory.
// More than kLimit entries, or more than kBytes held by its entries (their
// records, texts and layouts), empty it whole; a layout larger than kBytes
// alone is not kept.
class Cache {
 public:
  static constexpr std::size_t kLimit = 4000;
  static constexpr std::size_t kBytes = std::size_t{4} << 20;

  // A layout in which a character waited for its font is found only while
  // the fonts generation is the one it was laid out in.
  const TextLayoutPtr* find(const KeyView& key, std::uint64_t hash, std::uint32_t fonts) const {
    // The slot comes from the low bits and the tag from the high half, so colliding neighbours are
    // mostly told apart without touching an entry.
    const auto high = static_cast<std::uint32_t>(hash >> 32);
    // Ends because more than half of the slots are free. The pointer returned points into
    // `entries_` and holds only until the next `insert`.
    for (std::size_t i = hash & kMask; slots_[i].entry != 0; i = (i + 1) & kMask) {
      if (slots_[i].hash != high) continue;
      const Entry& e = entries_[slots_[i].entry - 1];
      // An outdated waiting entry is passed over, not removed; the newer layout for the same key
      // lies further along the probe, and the old one goes at the next `clear`.
      if ((e.waited_in == 0 || e.waited_in == fonts) && matches(e, key)) return &e.layout;
    }
    return nullptr;
  }

  // The caller found no entry for the key in this fonts generation.
  void insert(const KeyView& key, std::uint64_t hash, TextLayoutPtr layout, std::uint32_t fonts) {
    const std::size_t bytes = sizeof(Entry) + key.text.size() + layout_bytes(*layout);
    if (bytes > kBytes) return;
    // Must come before the search for a free slot and before `text_at` is read, as it empties both
    // the table and the texts.
    if (entries_.size() >= kLimit || bytes_ + bytes > kBytes) clear();
    const auto high = static_cast<std::uint32_t>(hash >> 32);
    std::size_t i = hash & kMask;
    while (slots_[i].entry != 0) i = (i + 1) & kMask;
    Entry e;
    // Read before the layout is moved from on the next line.
    if (layout->waits_for_fonts) e.waited_in = fonts;
    e.layout = std::move(layout);
    e.scalars = key.scalars;
    e.family = family_index(key.family);
    e.text_at = static_cast<std::uint32_t>(texts_.size());
    e.text_size = static_cast<std::uint32_t>(key.text.size());
    texts_ += key.text;
    entries_.push_back(std::move(e));
    // After the push, the size is the new entry's index plus 1, as `Slot::entry` wants it.
    slots_[i] = Slot{high, static_cast<std::uint32_t>(entries_.size())};
    bytes_ += bytes;
  }

  std::size_t size() const { return entries_.size(); }
  std::size_t bytes() const { return bytes_; }

 private:
  // Twice the limit, so that probes stay short.
  static constexpr std::size_t kSlots = 8192;
  static constexpr std::size_t kMask = kSlots - 1;
  static_assert(kSlots > 2 * kLimit);

  struct Slot {
    std::uint32_t hash = 0;   // the hash's high half
    std::uint32_t entry = 0;  // 1 + index into entries_; 0 free
  };
  struct alignas(64) Entry {
    TextLayoutPtr layout;
    KeyScalars scalars;
    std::uint32_t family = 0;  // index into families_
    std::uint32_t text_at = 0;  // the text's bytes in texts_
    std::uint32_t text_size = 0;
    // 1 + the fonts generation it was laid out in, when a character waited
    // for its font; 0 when none did.
    std::uint32_t waited_in = 0;
  };
  // `alignas` rounds the size up to a multiple of 64, so a field too many would make it 128 and
  // fail here.
  static_assert(sizeof(Entry) == 64);

  bool matches(const Entry& e, const KeyView& key) const {
    // The table compared only half of the hash, so the full key decides, cheapest parts first.
    return e.scalars == key.scalars && e.text_size == key.text.size() &&
           std::string_view(texts_).substr(e.text_at, e.text_size) == key.text && families_[e.family] == key.family;
  }

  std::uint32_t family_index(std::string_view family) {
    for (std::size_t i = 0; i < families_.size(); ++i) {
      if (families_[i] == family) return static_cast<std::uint32_t>(i);
    }
    families_.emplace_back(family);
    return static_cast<std::uint32_t>(families_.size() - 1);
  }

  // Slots, text positions and family indexes all refer into the other containers, so they can only
  // be emptied together.
  void clear() {
    entries_.clear();
    texts_.clear();
    families_.clear();
    std::fill(slots_.begin(), slots_.end(), Slot{});
    bytes_ = 0;
  }

  std::vector<Slot> slots_ = std::vector<Slot>(kSlots);
  std::vector<Entry> entries_;
  std::string texts_;
  std::vector<std::string> families_;
  std::size_t bytes_ = 0;
};

// One per thread, so no lock is needed; the size and byte counts reported below are the calling
// thread's.
Cache& cache() {
  thread_local Cache entries;
  return entries;
}

}  // namespace

// Moves the glyphs so that the line starts at x 0. `advance` includes trailing white space and
// `visible_width` stops at the last glyph that isn't white: "ab " with glyphs 10 wide gives 30 and
// 20.
Line build_line(std::vector<Glyph> glyphs, std::string_view text, std::uint64_t hard_start) {
  Line line;
  if (glyphs.empty()) {
    line.start = line.end = hard_start;
    return line;
  }
  const float origin = glyphs.front().x;
  float advance = 0;
  for (Glyph& g : glyphs) {
    g.x -= origin;
    advance += g.advance;
    std::size_t at = g.offset;
    if (!chars::white_space(chars::next(text, at))) line.visible_width = g.x + g.advance;
  }
  line.advance = advance;
  line.start = glyphs.front().offset;
  // A glyph stores only where its character starts; stepping over that character gives the line's
  // end.
  std::size_t end = glyphs.back().offset;
  chars::next(text, end);
  line.end = end;
  line.glyphs = std::move(glyphs);
  return line;
}

TextLayoutPtr shape_text(const css::Font& font, std::string_view text, bool snap, double wrap_width,
                         double line_spacing) {
  auto layout = std::make_shared<TextLayout>();
  auto resolved = resolve_font(font);
  // A pointer with no owner: the static empty face is shared without being counted or freed.
  layout->face = resolved ? *resolved : FacePtr(std::shared_ptr<void>(), &empty_face());
  layout->size = font.size;
  layout->letter_spacing = font.letter_spacing;
  layout->italic = font.italic;
  const LineMetrics m = line_metrics(*layout->face, static_cast<float>(font.size), snap);
  layout->ascent = m.ascent;
  layout->line_advance = static_cast<double>(m.ascent_descent + m.gap);
  layout->line_spacing = line_spacing;

  Shaper shaper(*layout, layout->fallbacks, font.weight >= 700);
  const float wrap = static_cast<float>(wrap_width);
  std::size_t hard_lines = 0;
  double widest = 0;
  // Runs at least once, so empty text has one line, and "a\n" has two.
  for (std::size_t from = 0;; ++hard_lines) {
    const std::size_t feed = text.find('\n', from);
    const std::size_t to = feed == std::string_view::npos ? text.size() : feed;
    HardLine hard = shaper.shape(text, from, to);
    // Taken now, because `line_glyphs` may move the list out and leave it empty.
    const std::size_t n = hard.glyphs.size();
    // The second condition gives an empty hard line its single pass, which the break below ends.
    for (std::size_t s = 0; s < n || (n == 0 && s == 0);) {
      // Written as a negation so that zero, negative and NaN wrap widths all mean no wrapping.
      const std::size_t end = n == 0 || !(wrap > 0) ? n : wrap_end(hard, s, wrap);
      layout->lines.push_back(build_line(line_glyphs(hard, s, end), text, from));
      widest = std::max(widest, layout->lines.back().advance);
      if (n == 0) break;
      s = end;
    }
    if (feed == std::string_view::npos) break;
    from = feed + 1;
  }
  // The loop breaks before counting the last hard line.
  ++hard_lines;

  const double count = static_cast<double>(layout->lines.size());
  // More lines than hard lines means something wrapped, and the layout then takes the full wrap
  // width; otherwise it is as wide as its widest line, up to the wrap width.
  if (wrap_width <= 0) {
    layout->width = widest;
  } else if (layout->lines.size() > hard_lines) {
    layout->width = wrap_width;
  } else {
    layout->width = std::min(widest, wrap_width);
  }
  // The last line has no gap below it. Three lines with advance 20, gap 2 and spacing 5 give 60 -
  // 2 + 10 = 68.
  layout->height = count * layout->line_advance - m.gap + (count - 1) * line_spacing;
  layout->waits_for_fonts = shaper.waits();
  return layout;
}

TextLayoutPtr layout_text(const css::Font& font, std::string_view text, bool snap, double wrap_width,
                          double line_spacing) {
  const std::string_view family = font.family ? std::string_view(*font.family) : std::string_view();
  const KeyView view{family,
                     text,
                     {bits(font.size), bits(wrap_width), bits(line_spacing), static_cast<float>(font.letter_spacing),
                      static_cast<std::uint16_t>(std::min<std::uint32_t>(font.weight, 0xFFFF)), font.italic, snap}};
  Cache& entries = cache();
  const std::uint64_t hash = hash_of(view);
  // One is added because 0 in an entry means that nothing waited. It is read before shaping, so if
  // the generation moved on meanwhile, a waiting layout counts as outdated and is laid out again.
  const auto fonts = static_cast<std::uint32_t>(fonts_generation() + 1);
  if (const TextLayoutPtr* hit = entries.find(view, hash, fonts)) return *hit;
  TextLayoutPtr layout = shape_text(font, text, snap, wrap_width, line_spacing);
  entries.insert(view, hash, layout, fonts);
  return layout;
}

std::size_t layout_cache_size() { return cache().size(); }
std::size_t layout_cache_bytes() { return cache().bytes(); }
std::size_t layout_cache_byte_limit() { return Cache::kBytes; }

// Expects a single hard line, since only the first line's glyphs are cut. Text that fits comes
// back unchanged; if not even the ellipsis fits, the result is empty.
std::string clip_text(const css::Font& font, std::string_view text, OverrunStyle style, double max_width) {
  if (layout_text(font, text, true, 0, 0)->width - max_width < 0.001) return std::string(text);
  const std::string_view ellipsis = style == OverrunStyle::Clip ? "" : "...";
  const double ellipsis_width = layout_text(font, ellipsis, true, 0, 0)->width;
  if (ellipsis_width > max_width) return {};
  const double avail = max_width - ellipsis_width;
  const TextLayoutPtr shaped = shape_text(font, text, true, 0, 0);
  const Line& line = shaped->lines.front();
  const std::vector<Glyph>& g = line.glyphs;
  const std::size_t count = g.size();
  // Cuts fall on glyph offsets, so a multi-byte character stays whole; k equal to `count` stands
  // for the end of the text.
  const auto before = [&](std::size_t k) { return text.substr(0, k < count ? g[k].offset : text.size()); };
  const auto from = [&](std::size_t k) { return text.substr(k < count ? g[k].offset : text.size()); };

  if (style == OverrunStyle::LeadingEllipsis) {
    for (std::size_t t = 0; t < count; ++t) {
      // The width from glyph t to the end. Five glyphs of 10 with 25 available: t = 3 leaves 20,
      // so the last two are kept.
      if (line.advance - g[t].x <= avail) return std::string(ellipsis) + std::string(from(t));
    }
    return std::string(ellipsis);
  }
  if (style == OverrunStyle::CenterEllipsis) {
    // Takes glyphs in turn from the front and the back until the sum is too large. Six glyphs of
    // 10 with 35 available: the fourth makes 40, so two stay in front and one at the back.
    double sum = 0;
    std::size_t front = 0, back = 0;
    for (std::size_t k = 0; k < count; ++k) {
      sum += g[k].advance;
      if (sum > avail) {
        front = back = k;
        break;
      }
      sum += g[count - 1 - k].advance;
      if (sum > avail) {
        front = k + 1, back = k;
        break;
      }
    }
    return std::string(before(front)) + std::string(ellipsis) + std::string(from(count - back));
  }
  std::size_t cut = count;
  for (std::size_t i = 0; i < count; ++i) {
    // With glyphs 10 wide and 50 available, the fifth ends at 50, past 48, so four are kept.
    if (g[i].x + g[i].advance > avail - 2) {
      cut = i;
      break;
    }
  }
  if (cut == count) return std::string(text);
  if (style == OverrunStyle::WordEllipsis) {
    // Moves the cut back to the nearest white space, which is dropped too: "ab cd" cut at 4
    // becomes "ab...". With none before the cut, the cut stays inside the word.
    for (std::size_t j = cut; j-- > 0;) {
      std::size_t at = g[j].offset;
      if (chars::white_space(chars::next(text, at))) {
        cut = j;
        break;
      }
    }
  }
  return std::string(before(cut)) + std::string(ellipsis);
}

// Gives one string per hard line, without the newline, each cut on its own; empty text gives one
// empty string.
std::vector<std::string> clip_lines(const css::Font& font, std::string_view text, OverrunStyle style,
                                    double max_width) {
  std::vector<std::string> out;
  for (std::size_t from = 0;;) {
    const std::size_t feed = text.find('\n', from);
    out.push_back(clip_text(font, text.substr(from, feed == std::string_view::npos ? feed : feed - from), style,
                            max_width));
    if (feed == std::string_view::npos) return out;
    from = feed + 1;
  }
}

}  // namespace dori_ui::text
