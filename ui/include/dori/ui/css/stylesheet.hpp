#pragma once
// Style sheets in the toolkit's subset of CSS: rule blocks of a selector
// list and declarations; selectors of type, id, class and pseudo-class
// parts joined by descendant (blank) and child (">") combinators; comments.
// Parsing never fails: what falls outside the language is skipped at the
// smallest unit that holds it (one declaration, one selector of a list).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace dori_ui::css {

// One property setting. The name is trimmed and in ASCII lower case; the
// value is trimmed, never empty, with trailing "!important" removed (it
// has no effect).
struct Declaration {
  std::string name;
  std::string value;

  friend bool operator==(const Declaration&, const Declaration&) = default;
};

// One compound selector; a compound with no part matches every node.
struct Compound {
  std::optional<std::string> type_name;  // "*" is stored as no type
  std::optional<std::string> id;
  std::vector<std::string> classes;
  std::vector<std::string> pseudo_classes;  // as written
  // The bits of the built-in names among `pseudo_classes`; the other names
  // are listed in `custom_pseudo_classes`.
  std::uint32_t pseudo_bits = 0;
  std::vector<std::string> custom_pseudo_classes;
};

// A set of names (classes, ids, type names) kept as a Bloom filter: it can
// answer "certainly not all there" without comparing any text.
struct NameFilter {
  std::array<std::uint64_t, 8> bits{};

  void add(std::string_view name) {
    const std::size_t h = std::hash<std::string_view>{}(name);
    set(h & 511);
    set((h >> 9) & 511);
  }
  void add(const Compound& compound) {
    if (compound.type_name) add(*compound.type_name);
    if (compound.id) add(*compound.id);
    for (const std::string& cls : compound.classes) add(cls);
  }
  void add(const NameFilter& names) {
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] |= names.bits[i];
  }
  // False when some name of `names` is certainly missing here.
  bool may_contain_all(const NameFilter& names) const {
    for (std::size_t i = 0; i < bits.size(); ++i) {
      if ((names.bits[i] & ~bits[i]) != 0) return false;
    }
    return true;
  }

 private:
  void set(std::size_t bit) { bits[bit / 64] |= std::uint64_t{1} << (bit % 64); }
};

// A compound to the left of the subject. `child` is set when it was joined
// to the compound on its right by ">", so it must match that one's parent.
struct AncestorStep {
  Compound compound;
  bool child = false;
  NameFilter names;  // the classes, id and type name of the compound
};

// (ids, classes and pseudo-classes, types) of a whole selector.
struct Specificity {
  std::uint32_t ids = 0;
  std::uint32_t classes = 0;
  std::uint32_t types = 0;

  friend auto operator<=>(const Specificity&, const Specificity&) = default;
};

// One selector of a rule block.
struct Rule {
  Compound subject;
  std::vector<AncestorStep> ancestors;  // nearest first
  std::uint32_t block = 0;              // index into Stylesheet::blocks
  std::uint32_t index = 0;              // position in Stylesheet::rules
  Specificity specificity;
  // Every class, id and type name the subject requires, and those its
  // ancestor steps require.
  NameFilter subject_names;
  NameFilter ancestor_names;
};

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// The rules of one or more texts parsed one after another.
struct Stylesheet {
  std::vector<std::vector<Declaration>> blocks;
  std::vector<Rule> rules;
  // Rule indices in ascending order under the last class of each rule's
  // subject, or under the empty text for a subject without class.
  std::unordered_map<std::string, std::vector<std::uint32_t>, TextHash, std::equal_to<>> class_index;
  // The built-in pseudo-class bits some rule asks of an ancestor: a change
  // of any other bit of a node changes no match below it.
  std::uint32_t ancestor_bits = 0;
  // The same for the classes and ids some rule asks of an ancestor.
  std::unordered_set<std::string, TextHash, std::equal_to<>> ancestor_classes;
  std::unordered_set<std::string, TextHash, std::equal_to<>> ancestor_ids;
};

// Appends the blocks and rules of `text`.
void parse_stylesheet(Stylesheet& sheet, std::string_view text);

// The declarations of a block body or of a node's inline style.
std::vector<Declaration> parse_declarations(std::string_view text);
inline std::vector<Declaration> parse_inline_style(std::string_view text) { return parse_declarations(text); }

// The pieces between the separators that stand outside quotes and
// parentheses (not trimmed); at least one piece.
std::vector<std::string_view> split_top_level(std::string_view text, char separator);

// Every ">" written as " > ".
std::string expand_child_combinators(std::string_view selector);

}  // namespace dori_ui::css
