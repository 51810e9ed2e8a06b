#pragma once
// The sheets compiled into the program and the base sheet of each thread.

#include <memory>
#include <string>
#include <string_view>

#include "dori/ui/css/stylesheet.hpp"

namespace dori_ui::css {

// One named sheet registered with the Ui.
struct SheetSource {
  std::string name;
  std::string text;
};

// The base sheet of the calling thread: parsed from the compiled-in text on
// the first call and shared by every later call on that thread.
std::shared_ptr<const Stylesheet> default_stylesheet();

namespace embedded {

// The base sheet: the default look of the controls.
std::string_view base_css();
// The launcher's own sheet, registered as "launcher.css" at start-up.
std::string_view launcher_css();

}  // namespace embedded

}  // namespace dori_ui::css
