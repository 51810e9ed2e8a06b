#include "openssl_start.hpp"

#include <openssl/crypto.h>

namespace dori_net::http::detail {

void start_openssl() { (void)OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr); }

namespace {

// Run before the constructors of the shared libraries the program loads:
// a library that starts OpenSSL as it loads (as the loopback servers' does)
// would otherwise register the exit handler first.
[[gnu::used, gnu::section(".preinit_array")]] void (*const kStartFirst)() = &start_openssl;

}  // namespace
}  // namespace dori_net::http::detail
