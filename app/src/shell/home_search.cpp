#include "dori/launcher/shell/home_search.hpp"

#include <algorithm>
#include <cctype>

#include "dori/ui/ui/ui.hpp"

namespace dori_launcher::shell::home_search {
namespace {

// Lower-cases ASCII letters; other bytes stay.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && space(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !space(text[i])) ++i;
    if (i > start) out.emplace_back(text.substr(start, i - start));
  }
  return out;
}

}  // namespace

std::vector<SearchEntry> filter(const std::vector<SearchEntry>& entries, std::string_view query) {
  const std::vector<std::string> wanted = words(lower(query));
  std::vector<SearchEntry> out;
  for (const SearchEntry& e : entries) {
    const std::string hay = lower(e.title + " " + e.subtitle + " " + e.keywords);
    if (std::all_of(wanted.begin(), wanted.end(),
                    [&hay](const std::string& w) { return hay.find(w) != std::string::npos; })) {
      out.push_back(e);
    }
  }
  return out;
}

std::size_t step(std::size_t selected, std::size_t n, bool down) {
  if (n == 0) return selected;
  return down ? (selected + 1) % n : (selected + n - 1) % n;
}

double scroll_position(std::size_t selected, std::size_t n) {
  return n >= 10 ? static_cast<double>(selected) / static_cast<double>(n - 1) : 0;
}

double popup_height(std::size_t n) {
  return n == 0 ? 58 : static_cast<double>(std::min<std::size_t>(n, 9)) * 46 + 12;
}

std::vector<SearchEntry> store_items() { return {}; }

dori_ui::node::NodeId create(dori_ui::ui::Ui& ui) {
  const dori_ui::node::NodeId field = ui.text_field("", false, "text-field", "TextField");
  ui.set_pref_width(field, 250);
  ui.set_min_width(field, 150);
  return field;
}

}  // namespace dori_launcher::shell::home_search
