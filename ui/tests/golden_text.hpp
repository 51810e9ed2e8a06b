#pragma once
// A text golden under ui/tests/fixtures/golden (a digest table, say):
// DORI_UPDATE_GOLDEN=1 writes it anew from the text.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace dori_ui::testing {

inline ::testing::AssertionResult matches_kept_text(const std::string& text, const std::string& file_name) {
  const std::string path = std::string(DORI_UI_GOLDEN_DIR) + "/" + file_name;
  if (const char* update = std::getenv("DORI_UPDATE_GOLDEN"); update && *update == '1') std::ofstream(path) << text;
  std::ifstream kept(path);
  if (!kept) return ::testing::AssertionFailure() << "no " << path;
  std::stringstream buffer;
  buffer << kept.rdbuf();
  if (buffer.str() == text) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << file_name << " holds\n" << buffer.str() << "but the run gave\n" << text;
}

}  // namespace dori_ui::testing
