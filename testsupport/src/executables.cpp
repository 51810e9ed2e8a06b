#include "dori/testsupport/executables.hpp"

#include <fstream>
#include <stdexcept>

#include "dori/testsupport/temp_home.hpp"

namespace dori::testsupport {

fs::path write_script(const fs::path& dir, const std::string& name, const std::string& body) {
  fs::create_directories(dir);
  fs::path p = dir / name;
  write_file(p, "#!/bin/sh\n" + body + "\n");
  fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                         fs::perms::others_read | fs::perms::others_exec);
  return p;
}

fs::path write_fake_java(const fs::path& dir, const fs::path& args_file, int exit_code, int major) {
  std::string body =
      "if [ \"$1\" = \"-version\" ]; then\n"
      "  echo 'openjdk version \"" + std::to_string(major) + ".0.1\" 2024-01-01' >&2\n"
      "  exit 0\n"
      "fi\n"
      ": > '" + args_file.string() + "'\n"
      "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + args_file.string() + "'; done\n"
      "exit " + std::to_string(exit_code);
  return write_script(dir, "java", body);
}

std::vector<std::string> recorded_args(const fs::path& args_file) {
  std::ifstream in(args_file);
  if (!in) throw std::runtime_error("no recorded arguments at " + args_file.string());
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace dori::testsupport
