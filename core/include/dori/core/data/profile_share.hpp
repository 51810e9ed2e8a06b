#pragma once
// Shared profile records: a profile's mods, resource packs and shader packs
// described by catalogue ids (and optionally its options.txt), stored by the
// launcher's service under a six-character code, and a new profile built
// back from such a record. Every call blocks: background tasks only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/result.hpp"

namespace dori_core {
struct Env;
}
namespace dori_core::instance {
struct Instance;
}

namespace dori_core::data::profile_share {

// What sharing gave: the code as the service returned it and how many files
// were left out because no catalogue record is known for them.
struct Shared {
  std::string code;
  std::uint32_t skipped = 0;
};

// One service call: with a body a POST carrying the token, else a GET
// without authorisation. `not_found` is what a 404 means to the caller.
struct ServiceCall {
  std::optional<std::string> body;
  std::optional<std::string> token;
  std::optional<std::string> not_found;
};

// Sends the call (20 s, "Accept: application/json"). A 2xx reply is read as
// JSON (an empty body is an empty object); another status fails with the
// reply's "error" sentence, else with the call's `not_found` for a 404, else
// with network::status_sentence; transport failures give their text.
dori::Result<Json> request(const std::string& url, const ServiceCall& call);

// The record of the profile as sharing sends it. Fails with
// instance::no_usable_id() without an id, or with the read's text when
// options.txt cannot be read.
// The "lastServer:" line of options.txt is left out.
dori::Result<Json> make_record(const std::filesystem::path& data_dir, const instance::Instance& profile,
                               bool include_settings);

// Makes the record and asks the service for a code. Fails with "Not
// connected to the Dori server yet - try again in a moment" without a secure
// service address or a session token, and with "The Dori server sent no
// code" for a reply without one.
dori::Result<Shared> share(const Env& env, const instance::Instance& profile, bool include_settings);

// The six letters and digits of a typed code: trimmed, upper-cased, a
// leading "DORI" or "DORI-" dropped, then only A-Z and 0-9 kept (any length).
std::string normalize_code(std::string_view typed);

// The largest record a lookup takes: options text and entries per content list.
inline constexpr std::size_t kMaxOptionsBytes = 256 * 1024;
inline constexpr std::size_t kMaxEntries = 1000;

// Fetches the record of a typed code. Fails with "The Dori server is turned
// off in the launcher settings", "A profile code looks like DORI-7XK2Q9",
// "No shared profile has that code" (a 404), "That shared profile is too
// large", or the request's text.
dori::Result<Json> lookup(const Env& env, std::string_view typed);

// Receives a step's text and the fraction done (0 to 1), on the calling thread.
using Progress = std::function<void(const std::string& text, double fraction)>;

// Builds a new profile from a record, fetching every entry from the
// catalogue. An entry that fails is logged and counted ("Done - {} couldn't
// be downloaded"); the run fails only without a "minecraft" version or when
// the profile, a content folder or options.txt cannot be made.
dori::Result<instance::Instance> create_profile(const Env& env, const std::string& name, const Json& record,
                                                const Progress& progress);

}  // namespace dori_core::data::profile_share
