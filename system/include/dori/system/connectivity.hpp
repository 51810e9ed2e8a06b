#pragma once
// Whether the launcher is offline, one answer for the whole process, and the
// classification of failures as network failures.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "dori/result.hpp"

namespace dori_system::connectivity {

// Probes the connectivity endpoints in order (3 s each) and records the
// answer; true when one accepted a connection. Blocks: never on the UI thread.
bool check_now();

// Records the state. Going offline logs once and starts the re-check thread
// "dori-connectivity"; every change runs the callbacks on the calling thread.
void set_offline(bool offline);
bool is_offline();

// Adds a callback run after every change of the state; never removed.
void on_change(std::function<void()> callback);

// The re-check thread's body: while offline, waits 15 s and probes again.
void recheck_loop();

// What a player reads where a failure is the network being down.
inline constexpr const char* kOfflineText = "You're offline.";

// True when the failure or one of its causes (32 in all at most) shows that
// the network is down.
bool looks_offline(const dori::Error& failure);

// True when the chain shows a token refresh the identity platform rejected,
// so that the user has to sign in again.
bool needs_new_sign_in(const dori::Error& failure);

// The first host name (lower-case, ending in com, net, org, io or gg) in the
// text.
std::optional<std::string> host_in_text(std::string_view text);

}  // namespace dori_system::connectivity
