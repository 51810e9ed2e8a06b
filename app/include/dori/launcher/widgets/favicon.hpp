#pragma once
// Server favicons, for the Servers page's cards and every other place that
// shows a server's picture: a status ping with its favicon decoded on the
// pinging thread, the decoded pictures remembered by their bytes' digest,
// and the launcher logo in an image node until the server's own picture
// arrives. The UI thread keeps pictures per host and port for the run.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dori/net/net/pinger.hpp"
#include "dori/result.hpp"
#include "dori/ui/image.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_launcher::widgets {

// The side of the logo a server's picture shows until its favicon arrives.
inline constexpr double kFaviconPlaceholder = 36;
// Favicon texts longer than this are not decoded.
inline constexpr std::size_t kMaxFaviconText = 1024 * 1024;
// Favicons declaring a larger side are not decoded; an animated one keeps
// at most 64 frames.
inline constexpr std::uint32_t kMaxFaviconSide = 512;
inline constexpr dori_ui::image::Bound kFaviconBound{kMaxFaviconSide, kMaxFaviconSide, 64};
// How long a server without a usable favicon is not pinged again for one.
inline constexpr std::chrono::seconds kFaviconMissKept{60};

// The favicon's picture: Base64 of at most 1 MiB (CR and LF skipped, cut at
// the first "=") of a picture whose header declares at most 512 x 512;
// none otherwise. The latest pictures are remembered by the SHA-256 of their
// bytes, up to kRememberedFaviconBytes of pixels, so a favicon seen again is
// not decoded again. Any thread; decodes, so never the UI thread.
inline constexpr std::uint64_t kRememberedFaviconBytes = std::uint64_t{8} << 20;
std::optional<dori_ui::image::Image> favicon_picture(std::string_view base64);

// What the remembered pictures hold: their pixels, and their keys.
struct RememberedFavicons {
  std::size_t pictures = 0;
  std::uint64_t bytes = 0;
  std::size_t key_bytes = 0;
};
RememberedFavicons remembered_favicons();

// A status answer with its favicon decoded.
struct ServerStatus {
  dori_net::net::pinger::PingResult reply;  // its favicon text dropped
  std::optional<dori_ui::image::Image> favicon;
};
// Pings the server and decodes the favicon on the calling thread. Blocks:
// for ping workers.
dori::Result<ServerStatus> server_status(std::string_view host, std::uint16_t port,
                                         const dori_net::net::pinger::PingOptions& options = {});

// "{host}:{port}", the port as given.
std::string favicon_key(std::string_view host, std::int32_t port);
// The port pinged: the given one within 0..65535, else 25565.
std::uint16_t favicon_port(std::int32_t port);

// Shows the favicon of the server in the caller's ImageView: the remembered
// picture at once, else the logo (36 x 36). One ping per key is in flight
// at a time, on a background task, and every node asked for meanwhile gets
// its picture; a failed ping or a missing or bad picture leaves the logo and
// is remembered for a minute (by the process clock), during which the key
// is not pinged again.
void load_favicon(dori_ui::ui::Ui& ui, dori_ui::node::NodeId image, std::string_view host, std::int32_t port);
// Forgets this thread's pictures, misses and pings in flight: for tests,
// whose ports come again.
void forget_favicons();

}  // namespace dori_launcher::widgets
