#pragma once
// Window tree descriptions compared with the JSON files of the fixtures
// folder (start tests only: they know that folder).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::testing {

// The description without the size of Home's breathing shadow: where its
// endless breath stands depends on the render gate and the machine's pace.
inline nlohmann::ordered_json without_breathing(nlohmann::ordered_json info) {
  for (auto& node : info) {
    const auto& classes = node["c"];
    if (std::find(classes.begin(), classes.end(), "home-player-shadow") == classes.end()) continue;
    for (const char* key : {"x", "y", "w", "h"}) node.erase(key);
  }
  return info;
}

// The description without what the layout made of hidden nodes: the
// places ("x", "y", "w", "h") and laid-out texts ("tx", "ty", "tw", "th",
// "shown") of a node that is not visible and of every node under it, in
// each list of node records the value holds. A hidden node is laid out
// again only when it shows, so those values keep where it stood when it last
// showed: they say how many passes ran, not what the player sees. Its type,
// classes, visibility and text stay.
inline nlohmann::ordered_json without_hidden_layout(nlohmann::ordered_json info) {
  const auto is_record = [](const nlohmann::ordered_json& v) { return v.is_object() && v.contains("p") && v.contains("v"); };
  if (info.is_array() && !info.empty() && std::all_of(info.begin(), info.end(), is_record)) {
    std::vector<std::string> hidden;
    for (auto& node : info) {
      const std::string path = node["p"].get<std::string>();
      const bool under = std::any_of(hidden.begin(), hidden.end(), [&](const std::string& h) {
        return path.size() > h.size() && path.starts_with(h) && path[h.size()] == '/';
      });
      if (!under && node["v"].get<bool>()) continue;
      if (!under) hidden.push_back(path);
      for (const char* key : {"x", "y", "w", "h", "tx", "ty", "tw", "th", "shown"}) node.erase(key);
    }
  } else if (info.is_structured()) {
    for (auto& value : info) value = without_hidden_layout(std::move(value));
  }
  return info;
}

// The description against the golden file of that name in the fixtures,
// what shows of it (hidden nodes without their layout); DORI_UPDATE_GOLDEN=1
// writes it anew.
inline void expect_description(const nlohmann::ordered_json& info, const std::string& name) {
  const std::string file = std::string(DORI_APP_FIXTURE_DIR) + "/" + name + ".json";
  const std::string actual = without_hidden_layout(info).dump(1) + "\n";
  if (std::getenv("DORI_UPDATE_GOLDEN")) std::ofstream(file, std::ios::binary) << actual;
  std::ifstream in(file, std::ios::binary);
  const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(actual, expected) << name;
}

// The subtree's description after a layout (paths from "p"), without the
// places of the `unplaced` nodes: a node that follows an endless animation
// (an aura's canvases grow with how far its particles reach) stands where
// the machine's pace left it. Their type, classes and visibility stay.
inline nlohmann::ordered_json describe_subtree(dori_ui::ui::Ui& ui, dori_ui::node::NodeId node,
                                               const std::vector<dori_ui::node::NodeId>& unplaced = {}) {
  ui.layout();
  std::vector<nlohmann::ordered_json> records;
  std::vector<dori_ui::node::NodeId> nodes;
  ui.describe_node(node, "p", records, nodes);
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (std::find(unplaced.begin(), unplaced.end(), nodes[i]) == unplaced.end()) continue;
    for (const char* key : {"x", "y", "w", "h"}) records[i].erase(key);
  }
  return nlohmann::ordered_json(records);
}

// What a label shows of its text as laid out: its lines, an overrun cut
// short; its text when it was not laid out.
inline std::string shown_text(dori_ui::ui::Ui& ui, dori_ui::node::NodeId label) {
  std::vector<nlohmann::ordered_json> records;
  std::vector<dori_ui::node::NodeId> nodes;
  ui.describe_node(label, "p", records, nodes);
  if (records.empty()) return {};
  const nlohmann::ordered_json& record = records.front();
  const char* key = record.contains("shown") ? "shown" : "text";
  return record.contains(key) ? record[key].get<std::string>() : std::string();
}

}  // namespace dori_launcher::testing
