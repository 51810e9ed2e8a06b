#pragma once
// The text typed into the fields of a tree built again: each field's text
// and selection, put back into the field of the new tree that asks for the
// same thing (the same kind of field with the same prompt, the same one of
// those counted in tree order). UI thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::widgets {

struct TypedText {
  std::string type_name;
  std::string prompt;
  std::size_t nth = 0;  // among the fields of that kind and prompt, in tree order
  std::string text;
  std::uint64_t anchor = 0;
  std::uint64_t caret = 0;
  bool edited = false;  // typed into since the field was built
};

// The fields under the root that hold text; hidden (password) fields and the
// inner parts of controls are left out.
std::vector<TypedText> typed_texts(const dori_ui::ui::Ui& ui, dori_ui::node::NodeId root);
// Puts each text back into its field under the new root, as typed (the
// field's own listeners hear it): into a field built empty, or over what it
// was built with when the player had typed into the old one.
void put_back(dori_ui::ui::Ui& ui, dori_ui::node::NodeId root, const std::vector<TypedText>& texts);

}  // namespace dori_launcher::widgets
