#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {

class Ui;

// One row of a context menu or of a MenuButton's menu.
struct MenuItem {
  std::string text;
  std::vector<std::string> classes;  // extra style classes of the row
  std::string style;                 // inline style of the row; empty for none
  std::shared_ptr<const std::function<void(Ui&)>> action;
  std::optional<node::NodeId> graphic;
  std::optional<node::NodeId> custom;  // the row shows this node instead of a label
  bool disabled = false;
  bool separator = false;
  bool close_on_activate = true;

  static MenuItem make(std::string text) {
    MenuItem item;
    item.text = std::move(text);
    return item;
  }
};

}  // namespace dori_ui::ui
