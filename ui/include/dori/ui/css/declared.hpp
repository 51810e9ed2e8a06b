#pragma once
// The declared properties of one node: for each property name the value
// text that won the cascade and where it came from.

#include <cstdint>
#include <forward_list>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dori_ui::css {

enum class Origin : std::uint8_t { Base = 0, Author = 1, Inline = 2 };

class DeclaredMap {
 public:
  struct Entry {
    std::string_view value;
    Origin origin = Origin::Base;
  };

  struct Named {
    std::string_view name;
    Entry entry;
  };

  DeclaredMap() = default;
  // Views into owned texts stay valid across a move, not a copy.
  DeclaredMap(DeclaredMap&&) = default;
  DeclaredMap& operator=(DeclaredMap&&) = default;
  DeclaredMap(const DeclaredMap&) = delete;
  DeclaredMap& operator=(const DeclaredMap&) = delete;

  // One entry per name; a later put replaces the value and origin. The
  // texts must outlive the map: they live in a sheet or declaration list
  // the map keeps (`keep`), or in the map itself (`own`).
  void put(std::string_view name, std::string_view value, Origin origin);
  const Entry* find(std::string_view name) const;

  // The value when its origin is at least `lowest` and it is not exactly
  // "inherit".
  std::optional<std::string_view> get(std::string_view name, Origin lowest) const;
  // The value of an author or inline entry, "inherit" included.
  std::optional<std::string_view> get_author(std::string_view name) const;
  // The value of a base-sheet entry, "inherit" included.
  std::optional<std::string_view> get_base(std::string_view name) const;

  std::size_t size() const { return entries_.size(); }
  // In the map's order: shorter names first, then by their bytes.
  std::span<const Named> entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

  void reserve(std::size_t entries, std::size_t owners) {
    entries_.reserve(entries);
    owners_.reserve(owners);
  }
  // Gives back the room the entries do not use.
  void compact() { entries_.shrink_to_fit(); }

  // Holds what the texts of later puts point into.
  void keep(std::shared_ptr<const void> owner);
  // A copy of `text` that lives as long as the map.
  std::string_view own(std::string text);

 private:
  // Sorted by name: a node declares a few dozen names at most, and a
  // sorted array is both smaller and faster to search than a hash map.
  std::vector<Named> entries_;
  std::vector<std::shared_ptr<const void>> owners_;
  std::forward_list<std::string> texts_;  // never moved once added
};

// Calls `changed` with each name one map has and the other has not, or has
// with another value (origins aside: what a lookup reads is the value).
void for_each_difference(const DeclaredMap& a, const DeclaredMap& b, const std::function<void(std::string_view)>& changed);

// Puts one declaration, expanding the "-fx-font" shorthand into
// "-fx-font-style", "-fx-font-weight", "-fx-font-size" and
// "-fx-font-family".
void put_declaration(DeclaredMap& map, std::string_view name, std::string_view value, Origin origin);

}  // namespace dori_ui::css
