#pragma once
// The computed styles one restyle walk shares between nodes that are sure to
// compute the same style: the same type, id, classes and states down the
// same chain of ancestors (so the same rules match), the same style records
// down that chain (so the same inherited and looked-up values), the same
// kind and inline style, and equal values set from code. A grid's tiles
// then cost one style per part instead of one per node, and so do a list's
// rows that set their spacing, alignment or opacity from code (their parts
// below share only when the row's own style does). The records are
// compared all the way up, not only the parent's: a restyle that skips the
// nodes a change above does not reach leaves two nodes with one record
// under ancestors that differ.

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dori/ui/node/node.hpp"
#include "dori/ui/style/style.hpp"

namespace dori_ui::css {

class SharedStyles {
 public:
  using StylePtr = std::shared_ptr<const style::Style>;

  // The id of the node's chain: its parent's chain id (0 above a root) and
  // its own names and states. Equal ids, equal chains.
  std::uint32_t chain(std::uint32_t parent, const node::Node& n) {
    key_.clear();
    put(parent);
    put_text(n.type_name);
    put(static_cast<std::uint8_t>(n.id.has_value()));
    if (n.id) put_text(*n.id);
    put(static_cast<std::uint32_t>(n.classes.size()));
    for (const std::string& c : n.classes) put_text(c);
    put(static_cast<std::uint32_t>(n.pseudo_names.size()));
    for (const std::string& p : n.pseudo_names) put_text(p);
    put(n.state);
    return chains_.try_emplace(key_, static_cast<std::uint32_t>(chains_.size() + 1)).first->second;
  }

  // The id of a node's records: its parent's id (0 above a root) and its
  // own style record. Equal ids, equal records all the way up.
  std::uint32_t records(std::uint32_t parent, const StylePtr& style) {
    // The record is held, so its address names it for the walk.
    const std::uint32_t next = static_cast<std::uint32_t>(records_.size() + 1);
    return records_.try_emplace(std::pair{parent, style.get()}, std::pair{next, style}).first->second.first;
  }

  // The style computed before for a node of this chain under those records;
  // null when there is none computed for its values set from code.
  StylePtr find(std::uint32_t chain, const node::Node& n, std::uint32_t above) {
    style_key(chain, n, above);
    const auto it = styles_.find(key_);
    if (it == styles_.end()) return nullptr;
    for (const Shared& shared : it->second) {
      if (same_code_values(shared, n)) return shared.style;
    }
    return nullptr;
  }

  void keep(std::uint32_t chain, const node::Node& n, std::uint32_t above, StylePtr computed) {
    style_key(chain, n, above);
    std::vector<Shared>& kept = styles_[key_];
    for (Shared& shared : kept) {
      if (!same_code_values(shared, n)) continue;
      shared.style = std::move(computed);
      return;
    }
    // A few variants a key: rows that each set another value compute their
    // own styles, and a long list's walk stays linear.
    if (kept.size() == kVariants) return;
    kept.push_back({n.style.has_value() ? std::optional(n.style.get()) : std::nullopt, std::move(computed)});
  }

 private:
  // A style computed for a node, and the values its node set from code,
  // which take part in it (none: it set none).
  struct Shared {
    std::optional<node::LocalStyle> code;
    StylePtr style;
  };
  static constexpr std::size_t kVariants = 8;

  static bool same_code_values(const Shared& shared, const node::Node& n) {
    if (!n.style.has_value()) return !shared.code;
    return shared.code && same_values(*shared.code, n.style.get());
  }

  // Every value alike; paints, effects, backgrounds and font families held
  // by pointer compare by their pointers, so alike values held apart count
  // as different and only cost a style of their own.
  static bool same_values(const node::LocalStyle& a, const node::LocalStyle& b) {
    // A value added to the code-set style is compared here too.
    static_assert(sizeof(node::LocalStyle) == 432, "compare every value of node::LocalStyle");
    const auto font = [](const std::optional<css::Font>& f) {
      return f ? std::optional(std::tuple(f->family.get(), f->size, f->weight, f->italic, f->letter_spacing))
               : std::nullopt;
    };
    const auto values = [](const node::LocalStyle& s) {
      return std::tie(s.padding, s.spacing, s.hgap, s.vgap, s.opacity, s.graphic_text_gap, s.stroke_width,
                      s.line_spacing, s.effect, s.backgrounds, s.text_fill, s.fill, s.stroke, s.wrap_text, s.underline,
                      s.strikethrough, s.line_cap, s.line_join, s.stroke_type, s.text_alignment, s.text_overrun,
                      s.content_display, s.alignment, s.cursor);
    };
    return font(a.font) == font(b.font) && values(a) == values(b);
  }

  void style_key(std::uint32_t chain, const node::Node& n, std::uint32_t above) {
    key_.clear();
    put(chain);
    put(above);
    put(static_cast<std::uint32_t>(n.kind.tag()));
    if (n.inline_style) key_.append(*n.inline_style);
  }
  template <class T>
  void put(T v) {
    char bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    key_.append(bytes, sizeof v);
  }
  // Each text with its length first, so no two lists of texts run together.
  void put_text(std::string_view text) {
    put(static_cast<std::uint32_t>(text.size()));
    key_.append(text);
  }

  std::string key_;
  std::unordered_map<std::string, std::uint32_t> chains_;
  struct RecordsHash {
    std::size_t operator()(const std::pair<std::uint32_t, const style::Style*>& k) const {
      return std::hash<const void*>()(k.second) * 31 + k.first;
    }
  };
  std::unordered_map<std::pair<std::uint32_t, const style::Style*>, std::pair<std::uint32_t, StylePtr>, RecordsHash>
      records_;
  std::unordered_map<std::string, std::vector<Shared>> styles_;
};

}  // namespace dori_ui::css
