#pragma once
// Server favicons: the launcher logo in an image node until the server's
// own picture arrives from a status ping. Pictures are kept per host and
// port for the run, on the UI thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::widgets {

// "{host}:{port}", the port as given.
std::string favicon_key(std::string_view host, std::int32_t port);
// The port pinged: the given one within 0..65535, else 25565.
std::uint16_t favicon_port(std::int32_t port);

// Shows the favicon of the server in the caller's ImageView: the remembered
// picture at once, else the logo (36 x 36) and a ping on a background task.
// A failed ping or a bad picture leaves the logo and remembers nothing.
void load_favicon(dori_ui::ui::Ui& ui, dori_ui::node::NodeId image, std::string_view host, std::int32_t port);

}  // namespace dori_launcher::widgets
