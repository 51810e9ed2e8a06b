/*
 * Search replies are pasted together as JSON text: hit_json writes one hit, and hits_json takes
 * such finished strings and wraps them as the reply's body. The other two functions go the
 * opposite way, turning a request's query or a folder into ordered containers that a test can
 * compare whole. Nothing here keeps state.
 */
#pragma once
// The loopback catalogue's search replies and what the tests read of the
// requests it got.

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace dori_launcher::testing {

// A catalogue hit as the search replies carry it.
inline std::string hit_json(const std::string& id, const std::string& slug, const std::string& title,
                            const std::string& author = "jellysquid3", long long downloads = 12345,
                            const std::string& type = "mod") {
  // The arguments are not escaped, so they must hold no quote, backslash or control character.
  return R"({"project_id":")" + id + R"(","slug":")" + slug + R"(","title":")" + title +
         R"(","description":")" + title + R"( does things","author":")" + author +
         R"(","downloads":)" + std::to_string(downloads) + R"(,"project_type":")" + type + R"("})";
}

inline std::string hits_json(const std::vector<std::string>& hits) {
  std::string body = R"({"hits":[)";
  for (std::size_t i = 0; i < hits.size(); ++i) body += (i ? "," : "") + hits[i];
  return body + R"(],"total_hits":)" + std::to_string(hits.size()) + "}";
}

// The query's parameters, form-decoded.
inline std::map<std::string, std::string> params_of(const std::string& query) {
  const auto decode = [](const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '+') {
        out += ' ';
      } else if (text[i] == '%' && i + 2 < text.size()) {
        // "%2C" gives 0x2C, a comma. std::stoi throws when no hex digit follows the percent sign.
        out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        out += text[i];
      }
    }
    return out;
  };
  std::map<std::string, std::string> out;
  std::size_t start = 0;
  // The last round sets start to size + 1, which ends the loop; an empty query takes one harmless
  // round.
  while (start <= query.size()) {
    const std::size_t end = std::min(query.find('&', start), query.size());
    const std::string pair = query.substr(start, end - start);
    const std::size_t eq = pair.find('=');
    // Names stay undecoded, and a repeated name keeps its last value.
    if (eq != std::string::npos) out[pair.substr(0, eq)] = decode(pair.substr(eq + 1));
    start = end + 1;
  }
  return out;
}

// The names in a folder; none when it can't be listed.
inline std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> out;
  std::error_code ec;
  // With an error code a failed open yields the end iterator instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) out.insert(entry.path().filename().string());
  return out;
}

}  // namespace dori_launcher::testing
