// A name server's reply to the SRV question of the server list ping.

#include "dori/net/net/srv.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)dori_net::net::srv::parse_reply({data, size});
  return 0;
}
