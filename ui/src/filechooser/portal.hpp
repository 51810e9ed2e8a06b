#pragma once
// The desktop portal's file chooser (org.freedesktop.portal.FileChooser)
// over the session bus.

#include <optional>
#include <string>
#include <string_view>

#include "dori/ui/filechooser/chooser.hpp"

namespace dori_ui::filechooser::portal {

// Runs the portal's panel and waits for the answer: the chosen paths (empty
// when cancelled), or nothing when no portal runs on the session bus.
std::optional<Paths> run(const PanelRequest& request);

// The local path of a "file://" URI, percent escapes decoded; nothing for
// other URIs.
std::optional<std::string> path_of_uri(std::string_view uri);

}  // namespace dori_ui::filechooser::portal
