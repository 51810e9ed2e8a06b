#pragma once
// The top bar's search: entries built fresh from the current data, filtered
// by every word of the query, chosen with the mouse or the keyboard.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::shell::home_search {

struct SearchEntry {
  std::string title;
  std::string subtitle;
  std::string keywords;
  std::shared_ptr<const std::function<void(dori_ui::ui::Ui&)>> action;
  std::shared_ptr<const std::function<dori_ui::node::NodeId(dori_ui::ui::Ui&)>> icon;
};

// The entries matching the query (trimmed, lower-cased, split at white
// space; every word a substring of "title subtitle keywords", lower-cased),
// in index order. An empty query matches all.
std::vector<SearchEntry> filter(const std::vector<SearchEntry>& entries, std::string_view query);

// Up and Down: the next selection among n results, wrapping; n = 0 keeps it.
std::size_t step(std::size_t selected, std::size_t n, bool down);
// The scroll pane's vertical position for the selection: selected / (n - 1)
// from 10 results on, else the top.
double scroll_position(std::size_t selected, std::size_t n);
// The popup's height: 58 with no results, else min(n, 9) x 46 + 12.
double popup_height(std::size_t n);

// The store items: none until the store's lists come.
std::vector<SearchEntry> store_items();

// The search field of the top bar.
dori_ui::node::NodeId create(dori_ui::ui::Ui& ui);

}  // namespace dori_launcher::shell::home_search
