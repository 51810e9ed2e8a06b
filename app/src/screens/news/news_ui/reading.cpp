/*
 * Reads fields from news JSON without relying on its shape: a missing key, a value of the wrong
 * type or a document that is not an object gives an empty answer, false or 0. The typed readers
 * share one lookup, member(), and the rest build on them. Pointers handed out point into the
 * document, so they hold only while it lives unchanged.
 */
#include "dori/launcher/screens/news/news_ui/reading.hpp"

#include <limits>

#include "dori/launcher/screens/home/news.hpp"
#include "dori/unicode_space.hpp"

namespace dori_launcher::screens::news::news_ui {

namespace {

// The key's value when the document is an object holding it.
const dori_core::Json* member(const dori_core::Json& doc, const char* key) {
  if (!doc.is_object()) return nullptr;
  const auto it = doc.find(key);
  return it == doc.end() ? nullptr : &*it;
}

}  // namespace

std::optional<std::string> text_key(const dori_core::Json& doc, const char* key) {
  const dori_core::Json* value = member(doc, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<std::string> shown_key(const dori_core::Json& doc, const char* key) {
  std::optional<std::string> text = text_key(doc, key);
  // Only the test ignores white space; text that passes is returned untrimmed.
  if (text && dori::unicode_space::is_blank(*text)) return std::nullopt;
  return text;
}

bool flag_key(const dori_core::Json& doc, const char* key) {
  const dori_core::Json* value = member(doc, key);
  // Only a JSON true counts: 1 and "true" both read as false.
  return value && value->is_boolean() && value->get<bool>();
}

std::int64_t integer_key(const dori_core::Json& doc, const char* key) {
  const dori_core::Json* value = member(doc, key);
  if (!value) return 0;
  // Unsigned values are tested first so that one too large for the signed result, such as
  // 9223372036854775808, gives 0 instead of turning negative. Fractions give 0 too, so callers
  // can't tell a missing number from a real 0.
  if (value->is_number_unsigned()) {
    const std::uint64_t n = value->get<std::uint64_t>();
    return n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ? static_cast<std::int64_t>(n)
                                                                                     : 0;
  }
  if (value->is_number_integer()) return value->get<std::int64_t>();
  return 0;
}

const dori_core::Json* array_key(const dori_core::Json& doc, const char* key) {
  const dori_core::Json* value = member(doc, key);
  return value && value->is_array() ? value : nullptr;
}

std::vector<std::string> text_items(const dori_core::Json& doc, const char* key) {
  std::vector<std::string> items;
  if (const dori_core::Json* list = array_key(doc, key)) {
    for (const dori_core::Json& item : *list) {
      // Other items are dropped and the order is kept: ["a", 3, "b"] gives "a" and "b".
      if (item.is_string()) items.push_back(item.get<std::string>());
    }
  }
  return items;
}

std::optional<std::string> accent_color(const std::optional<std::string>& text) {
  return text ? home::news::is_hex_colour(*text) : std::nullopt;
}

std::int64_t published_at(const dori_core::Json& post) {
  // 0 stands for not published; a time on an unpublished post is ignored.
  return flag_key(post, "published") ? integer_key(post, "publishedAt") : 0;
}

}  // namespace dori_launcher::screens::news::news_ui
