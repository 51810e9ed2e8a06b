// OpenSSL is not torn down at the process's exit: a detached thread still in
// a request or a key exchange when the process exits must not find its
// tables freed under it.

#include <gtest/gtest.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <thread>

namespace dori_net::http {
namespace {

// A hash and a key pair, as a voice join makes them, behind the start that
// OpenSSL's own calls make (a TLS context's among them): true when all worked.
bool use_openssl() {
  if (OPENSSL_init_crypto(0, nullptr) != 1) return false;
  static constexpr char kText[] = "dori";
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  std::size_t size = 0;
  if (EVP_Q_digest(nullptr, "SHA256", nullptr, kText, sizeof kText - 1, digest.data(), &size) != 1 || size != 32) {
    return false;
  }
  EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "X25519");
  EVP_PKEY_free(key);
  return key != nullptr;
}

TEST(OpenSslAtExit, AThreadStillUsingItAsTheProcessExitsKeepsItsTables) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // OpenSSL's teardown, were it to come, ends the child with its own code.
        if (OPENSSL_atexit([] { ::_exit(3); }) != 1) std::exit(4);
        if (!use_openssl()) std::exit(5);
        std::atomic<bool> working{false};
        std::thread([&working] {
          for (;;) {
            if (!use_openssl()) ::_exit(6);
            working.store(true);
          }
        }).detach();
        while (!working.load()) std::this_thread::yield();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace dori_net::http
