#pragma once
// A launch listener that drops every report. Header only: its users link
// the core library.

#include <cstdint>
#include <string_view>

#include "dori/core/launch/listener.hpp"

namespace dori::testsupport {

class QuietListener final : public dori_core::launch::Listener {
 public:
  void phase(std::string_view) override {}
  void progress(double) override {}
  void bytes(std::uint64_t, std::uint64_t) override {}
};

}  // namespace dori::testsupport
