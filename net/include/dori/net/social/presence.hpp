#pragma once
// The presence and poll loop: one thread per signed-in session signs in to
// the service, sends heartbeats, long-polls for social events, keeps the
// social state current and posts every change to the UI thread. It owns the
// status line and the waits between failed rounds.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "dori/clock.hpp"
#include "dori/net/social/records.hpp"

namespace dori_net::social {

class Social;

// The loop's body ("dori-launcher-social"): returns once the generation it
// started with is no longer current.
void presence_loop(const std::shared_ptr<Social>& social, std::uint64_t generation);

void set_status(Social& social, std::string text);

// Returns at the deadline, or as soon as the generation differs.
void wait(Social& social, std::uint64_t generation, std::chrono::milliseconds duration);
// The same until a point of the steady clock.
void wait_until(Social& social, std::uint64_t generation, dori::clock::SteadyTime deadline);

// Hands the event to the UI thread, where deliver_event calls the listeners.
void post_event(Social& social, Event event);
void deliver_event(const Event& event);

// Asks `path` once on a thread of its own and posts an event of `type` with
// the reply's "code" as its text. One check of a type runs at a time: a call
// while it runs makes it ask once more when it is done, however many came.
void spawn_code_check(const std::shared_ptr<Social>& social, const std::string& path, const std::string& type,
                      const std::string& thread_name, const std::string& title);

}  // namespace dori_net::social
