#pragma once
// A null-terminated array of owned C strings, for argv and envp.

#include <string>
#include <vector>

#include "dori/result.hpp"

namespace modrinth_sandbox::backend {

class CStrings {
 public:
  // Fails when a text holds a NUL byte, naming its position.
  static dori::Result<CStrings> from(const std::vector<std::string>& texts) {
    CStrings out;
    out.texts_ = texts;
    for (std::string& text : out.texts_) {
      if (auto at = text.find('\0'); at != std::string::npos)
        return dori::Error("nul byte found in provided data at position: " + std::to_string(at));
      out.pointers_.push_back(text.data());
    }
    out.pointers_.push_back(nullptr);
    return out;
  }
  CStrings(CStrings&& other) noexcept = default;
  CStrings& operator=(CStrings&& other) noexcept = default;
  CStrings(const CStrings&) = delete;
  CStrings& operator=(const CStrings&) = delete;

  char* const* data() const { return pointers_.data(); }

 private:
  CStrings() = default;
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

}  // namespace modrinth_sandbox::backend
