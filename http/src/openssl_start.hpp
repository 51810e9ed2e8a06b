#pragma once
// OpenSSL started once, without the handler that tears it down at exit.

namespace dori_net::http::detail {

// Starts OpenSSL's base without its exit handler: threads still in a
// request, a hash or a key exchange when the process exits keep its tables,
// which the system takes back with the process. Any thread, any number of
// times; only the process's first start decides, so the program's own
// pre-initialisers run it before any library's constructor can.
void start_openssl();

}  // namespace dori_net::http::detail
