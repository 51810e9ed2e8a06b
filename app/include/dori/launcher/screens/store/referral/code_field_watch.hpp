#pragma once
// The submit button of a code field (the referral page's): disabled while
// the field is empty, left alone while a request is busy.

#include <memory>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::screens {

// Registers the watch on the field's text changes and applies it once.
void code_field_watch(dori_ui::ui::Ui& ui, dori_ui::node::NodeId field, std::shared_ptr<const bool> busy,
                      dori_ui::node::NodeId submit);

}  // namespace dori_launcher::screens
