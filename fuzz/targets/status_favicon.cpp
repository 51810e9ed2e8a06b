// A game server's status reply as a server card shows it: the reply read,
// then its favicon decoded from Base64 into a picture within the side limit.

#include "dori/launcher/widgets/favicon.hpp"
#include "dori/utf8.hpp"
#include "fuzz_support.hpp"
#include "net/status_reply.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace widgets = dori_launcher::widgets;
  const auto reply =
      dori_net::net::pinger::read_status_reply(dori::utf8::lossy(dori_fuzz::text_of(data, size)), 0);
  if (!reply || !reply->favicon) return 0;
  if (auto picture = widgets::favicon_picture(*reply->favicon)) {
    dori_fuzz::require(picture->width() <= widgets::kMaxFaviconSide && picture->height() <= widgets::kMaxFaviconSide,
                       "a favicon larger than the side limit was decoded");
  }
  return 0;
}
