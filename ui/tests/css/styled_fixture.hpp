#pragma once
// A Ui with a base sheet and an author sheet, for cascade tests.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dori/ui/css/declared.hpp"
#include "dori/ui/css/stylesheet.hpp"
#include "dori/ui/ui/ui.hpp"

namespace dori_ui::testing {

using node::NodeId;

struct Styled {
  ui::Ui ui;

  explicit Styled(std::string_view author = "", std::string_view base = "") {
    auto sheet = std::make_shared<css::Stylesheet>();
    css::parse_stylesheet(*sheet, base);
    ui.set_base_sheet(std::move(sheet));
    if (!author.empty()) ui.add_stylesheet("test.css", author);
  }

  // A Region-kind node of the type with the classes, under `parent`.
  NodeId add(std::string_view type, std::vector<std::string> classes, std::optional<NodeId> parent = std::nullopt,
             node::Kind kind = node::Kind()) {
    const NodeId id = ui.create(std::move(kind), type, std::move(classes));
    if (parent) ui.insert_child(*parent, ui::Ui::kEnd, id);
    return id;
  }

  // Restyles the whole subtree of `root`.
  void restyle(NodeId root) { ui.restyle_subtree(root, true); }

  const style::Style& style(NodeId id) const { return *ui.node(id)->computed; }

  // The declared text of a property, or "<none>".
  std::string declared(NodeId id, std::string_view name) const {
    const css::DeclaredMap::Entry* e = style(id).declared->find(name);
    return e ? std::string(e->value) : "<none>";
  }
};

}  // namespace dori_ui::testing
