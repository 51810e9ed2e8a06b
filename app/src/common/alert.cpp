/*
 * Shows an error text by the first way that works: an SDL message box, then the zenity program,
 * then standard error.
 */
#include "dori/launcher/common/alert.hpp"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "dori/spawn.hpp"

namespace dori_launcher {

void show_native_alert(std::string_view text) {
  const std::string message(text);
  constexpr const char* kTitle = "Dori Client Launcher";
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kTitle, message.c_str(), nullptr) == 0) return;
  // Text as one argument: --no-markup keeps "<" and "&" as they are.
  const dori::spawn::Command zenity = {"zenity", "--error", "--no-markup", std::string("--title=") + kTitle,
                                       "--text=" + message};
  if (dori::spawn::on_path("zenity")) {
    // A zenity that cannot be started or exits with a code other than 0 falls through to standard
    // error.
    if (auto run = dori::spawn::run(zenity, dori::spawn::Stderr::Discard); run && run->code == 0) return;
  }
  std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace dori_launcher
