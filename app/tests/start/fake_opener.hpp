#pragma once
// A fake xdg-open first on PATH while the record lives: it writes each
// argument it is asked to open on a line of its own.

#include <filesystem>
#include <string>

#include "dori/testsupport/executables.hpp"
#include "dori/testsupport/temp_home.hpp"
#include "dori/testsupport/scoped_env.hpp"

namespace dori_launcher::testing {

struct FakeOpener {
  dori::testsupport::TempDir bin;
  std::filesystem::path args = bin / "args";
  dori::testsupport::ScopedEnv path{"PATH", bin.path().string() + ":/usr/bin:/bin"};

  FakeOpener() {
    dori::testsupport::write_script(bin.path(), "xdg-open",
                                    "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + args.string() + "'; done");
  }
  // What it was asked so far, a line each; empty before the first.
  std::string opened() const { return dori::testsupport::read_or_empty(args); }
};

}  // namespace dori_launcher::testing
