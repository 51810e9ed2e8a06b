#pragma once
// The base URL of the launcher's own online service, and the words of its
// failure replies.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dori_core::network {

// DORI_SERVER_URL when set, else `serverUrl` of {data}/config/network.json,
// else the built-in address; nothing when the user turned the service off.
// Reads the environment and the file on every call; never fails.
std::optional<std::string> server_url(const std::filesystem::path& data_dir);

// Whether the address (without a final "/") is one of the service's retired
// addresses, which mean the built-in one.
bool is_retired_address(std::string_view url);

// True for an address the session token may travel to: https, or http to
// this machine (127.0.0.0/8, localhost, [::1]). Scheme and host compare
// without ASCII case.
bool is_secure_address(std::string_view url);

// True for an http or https address whose host is this machine
// (127.0.0.0/8, localhost, [::1]).
bool is_loopback_address(std::string_view url);

// server_url, with an address that is not secure refused: it counts as no
// address, and the first refusal of each address is one WARN line.
std::optional<std::string> service_address(const std::filesystem::path& data_dir);

// Whether a failure reply's "error" is a bare code word of the service
// ("not_found", "forbidden"): lower-case ASCII letters, digits and "_" only.
// That is no sentence for a player; the service's own sentences have
// capitals or blanks.
bool code_word(std::string_view text);

// A failure status of the service as a sentence, for a reply without one of
// its own: "The Dori server is unavailable right now" from 500 on, a busy
// server for 429, else "The Dori server turned that down". The status
// itself is for the log.
std::string status_sentence(std::uint16_t status);

}  // namespace dori_core::network
