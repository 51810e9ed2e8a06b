#pragma once
// A system clipboard that keeps other text for its first `refusals` sets,
// for the checked copy's tests.

#include <optional>
#include <string>
#include <string_view>

#include "dori/ui/clipboard.hpp"

namespace dori_launcher::testing {

class StubbornBoard final : public dori_ui::clipboard::SystemClipboard {
 public:
  explicit StubbornBoard(int refusals) : refusals_(refusals) {}
  void set_text(std::string_view text) override {
    ++sets;
    if (sets > refusals_) held_ = std::string(text);
  }
  std::optional<std::string> get_text() override { return held_; }
  int sets = 0;

 private:
  int refusals_;
  std::string held_ = "other text";
};

}  // namespace dori_launcher::testing
