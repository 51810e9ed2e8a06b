#pragma once
// The relay client: dialling the service's arcade relay, its line protocol,
// and the bodies of the threads that keep a party connection. Everything
// here blocks and runs on worker threads, never on the UI thread.
//
// Lines to the relay: "ARCADE HOST {code}", "ARCADE JOIN {code}",
// "ARCADE DATA {code} {id}" (a host's data link for one guest), "PING"
// (every 25 s on the host's control connection), then one compact JSON
// object per line. Lines from the relay: a reply beginning with "OK" (else a
// refusal), "OPEN {id} {key} [name]" on the host's control connection, then
// JSON object lines.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "dori/expected.hpp"
#include "dori/unique_fd.hpp"
#include "dori/world/coop/connection.hpp"

namespace dori_world::coop {

struct RelayAddress {
  std::string host;
  std::uint16_t port = 0;
};

template <class T>
using Outcome = dori::Expected<T, std::string>;

// How long dialling and the reply to the first line may take.
struct Timeouts {
  std::chrono::milliseconds connect{6000};
  std::chrono::milliseconds reply{12000};
};

// Longest control line kept before its line break, in bytes.
inline constexpr std::size_t kControlLineLimit = 513;
// Longest data line, in characters; longer ones are dropped.
inline constexpr std::size_t kDataLineLimit = 2'000'000;
// Longest line a host reads from a guest, in characters: a guest's
// longest message is its "me" of some 300 characters with its player's
// name; the welcome-sized limit is only for what the host sends.
inline constexpr std::size_t kGuestLineLimit = 4096;
// Most data links a host dials at once; further "OPEN" lines wait for none.
inline constexpr int kDataLinkLimit = 16;

// The first address of the host, connected within the time-out, with
// no-delay and the reply time-out as receive time-out. "no address" when
// the name resolves to nothing, else the system's error text.
Outcome<dori::UniqueFd> dial(const RelayAddress& address, const Timeouts& timeouts = {});
// Sets (or, with zero, clears) the socket's receive time-out.
void set_receive_timeout(int fd, std::chrono::milliseconds timeout);

// One control line read a byte at a time, ISO-8859-1 decoded and trimmed;
// none at end of stream before any byte. "line too long" past
// kControlLineLimit bytes; a read error as the system's text.
struct ControlLine {
  enum Kind { Line, End, Error } kind;
  std::string text;  // the line, or the error's text
};
ControlLine read_control_line(int fd);

// Connects as host ("ARCADE HOST") or guest ("ARCADE JOIN") with `code`,
// waits for "OK" and starts the connection's threads.
Outcome<std::shared_ptr<Link>> relay_client(const RelayAddress& address, bool is_host, std::string_view code,
                                            const Timeouts& timeouts = {});

// A peer's data line as the message it carries: decoded as UTF-8 (invalid
// sequences replaced), at most `limit` characters, one JSON object whose
// kind does not start with '_' (those are the relay client's own
// membership events), with "_from" set to `from`; none otherwise.
std::optional<gson::JsonObject> read_data_line(std::string_view line, std::string_view from,
                                               std::size_t limit = kDataLineLimit);

// Assembles data lines from chunks: keeps at most what a line of `limit`
// characters can hold and drops longer lines whole.
class LineAssembler {
 public:
  explicit LineAssembler(std::size_t limit = kDataLineLimit) : limit_(limit) {}
  // Calls `line` with each complete line that is not too long, without its
  // line break and trailing carriage returns.
  template <class F>
  void feed(std::string_view chunk, F&& line);
  std::size_t kept_bytes() const { return kept_.size(); }
  std::size_t kept_capacity() const { return kept_.capacity(); }

 private:
  bool keep(std::string_view part);
  std::size_t limit_;
  std::string kept_;
  std::size_t leads_ = 0;  // bytes that start a character
  bool dropping_ = false;
};

// The relay's control connection of a host, behind its writer's lock.
struct ControlWriter {
  std::mutex mutex;
  dori::UniqueFd socket;
};

// Thread bodies.
// "dori-arcade-host": reads the control lines and starts a data link for
// every "OPEN"; when they end the connection ends.
void host_control_loop(dori::UniqueFd control, RelayAddress address, std::string code, Parts parts,
                       Timeouts timeouts);
// One guest on the host: dials the relay, sends "ARCADE DATA", adds the
// member, queues "_join" and reads the guest's lines.
void open_data_link(std::string id, std::string key, std::string name, std::string code, RelayAddress address,
                    Parts parts, Timeouts timeouts);
// Reads the member's lines into the inbox with "_from" set to its id, then
// queues "_leave"; a guest's reader ends the connection with it. A host
// reads its guests' lines up to kGuestLineLimit characters, a guest the
// host's up to kDataLineLimit.
Outcome<void> link_reader(dori::UniqueFd socket, std::shared_ptr<Member> peer, bool host_role, Parts parts);
// "dori-arcade-ping": "PING" every 100 steps of 250 ms while alive.
void ping_loop(std::shared_ptr<std::atomic<bool>> alive, std::shared_ptr<ControlWriter> control);

template <class F>
void LineAssembler::feed(std::string_view chunk, F&& line) {
  while (!chunk.empty()) {
    const std::size_t end = chunk.find('\n');
    const std::string_view part = chunk.substr(0, end);
    if (!dropping_ && !keep(part)) {
      dropping_ = true;
      std::string().swap(kept_);
    }
    if (end == std::string_view::npos) return;
    if (!dropping_) {
      std::string_view text = kept_;
      while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      line(text);
    }
    kept_.clear();
    leads_ = 0;
    dropping_ = false;
    chunk.remove_prefix(end + 1);
  }
}

}  // namespace dori_world::coop
