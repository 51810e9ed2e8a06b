// A game server's status reply as the server list ping reads it: the lenient
// JSON reader, then the message of the day (text components and section-sign
// codes), version, players and icon.

#include "dori/utf8.hpp"
#include "fuzz_support.hpp"
#include "net/status_reply.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)dori_net::net::pinger::read_status_reply(dori::utf8::lossy(dori_fuzz::text_of(data, size)), 0);
  return 0;
}
