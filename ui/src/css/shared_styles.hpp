#pragma once
// The computed styles one restyle walk shares between nodes that are sure to
// compute the same style: the same type, id, classes and states down the
// same chain of ancestors (so the same rules match), the same parent style
// (so the same inherited and looked-up values), the same kind and inline
// style, and nothing set from code. A grid's tiles then cost one style per
// part instead of one per node.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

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

  // The style computed before for a node of this chain under that parent
  // style; null when there is none or the node cannot share.
  StylePtr find(std::uint32_t chain, const node::Node& n, const StylePtr& parent) {
    if (!shareable(n)) return nullptr;
    style_key(chain, n, parent);
    const auto it = styles_.find(key_);
    return it == styles_.end() ? nullptr : it->second.second;
  }

  void keep(std::uint32_t chain, const node::Node& n, const StylePtr& parent, StylePtr computed) {
    if (!shareable(n)) return;
    style_key(chain, n, parent);
    // The parent's style is held, so its address names it for the walk.
    styles_.insert_or_assign(key_, std::pair{parent, std::move(computed)});
  }

 private:
  // Values set from code take part in the style, and are not compared.
  static bool shareable(const node::Node& n) { return !n.style.has_value(); }

  void style_key(std::uint32_t chain, const node::Node& n, const StylePtr& parent) {
    key_.clear();
    put(chain);
    const style::Style* p = parent.get();
    key_.append(reinterpret_cast<const char*>(&p), sizeof p);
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
  std::unordered_map<std::string, std::pair<StylePtr, StylePtr>> styles_;
};

}  // namespace dori_ui::css
