#pragma once
// A profile for the fixer's tests and a listing of its files.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "doctor_fixture.hpp"

namespace fix_test {

namespace fs = std::filesystem;

class FixTest : public doctor_test::DoctorTest {
 protected:
  ~FixTest() override { dori_core::endpoints::install(saved_endpoints_); }

  // Every entry below the profile folder, "/" after folders, "@" after links.
  std::set<std::string> listing() const {
    std::set<std::string> out;
    if (!fs::exists(profile_dir())) return out;
    for (auto it = fs::recursive_directory_iterator(profile_dir()); it != fs::recursive_directory_iterator(); ++it) {
      std::string name = fs::relative(it->path(), profile_dir()).generic_string();
      if (it->is_symlink()) {
        name += "@";
      } else if (it->is_directory()) {
        name += "/";
      }
      out.insert(std::move(name));
    }
    return out;
  }
  void touch(const std::string& relative, const std::string& bytes = "x") { write(relative, bytes); }
  std::string text(const std::string& relative) const {
    return dori::testsupport::read_file(profile_dir() / relative);
  }

 private:
  dori_core::endpoints::Endpoints saved_endpoints_ = dori_core::endpoints::current();
};

}  // namespace fix_test
