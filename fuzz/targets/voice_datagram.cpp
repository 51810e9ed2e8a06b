// Datagrams from the voice relay as the receive thread takes them: opened
// with the session key against the replay window, then member audio decoded
// by Opus into its member's queue, timing replies read into the link's cells
// and the end of the session shown with its reason.
//
// The input is a list of records: a control byte, the packet type, the
// counter (8 bytes, big-endian), the payload's length (2 bytes) and the
// payload. Each record is sealed as the relay seals it, unless the control
// byte says otherwise: bit 0 spoils the tag, bit 1 sends the payload as the
// datagram itself. The same datagrams also go through a receiving key of the
// target's own, which checks what the window lets through.

#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dori/net/voice/connection.hpp"
#include "dori/net/voice/crypto.hpp"
#include "dori/testsupport/voice_wire.hpp"
#include "dori/utf8.hpp"
#include "fuzz_support.hpp"

namespace {

namespace crypto = dori_net::voice::crypto;
namespace connection = dori_net::voice::connection;
namespace wire = dori::testsupport::voice_wire;
using Bytes = std::vector<std::uint8_t>;

constexpr wire::Key kKey = {7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                            16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
constexpr std::uint64_t kSession = 0x0102030405060708;
constexpr std::size_t kMaxDatagrams = 64;
constexpr std::size_t kMaxPayload = 1500;

struct Datagram {
  Bytes bytes;
  bool authentic = false;  // sealed with the key and left as sealed
  std::uint8_t type = 0;
  std::uint64_t counter = 0;
  Bytes payload;
};

std::vector<Datagram> datagrams_of(const std::uint8_t* data, std::size_t size) {
  std::vector<Datagram> out;
  std::size_t at = 0;
  while (out.size() < kMaxDatagrams && size - at >= 12) {
    Datagram d;
    const std::uint8_t control = data[at];
    d.type = data[at + 1];
    for (std::size_t i = 0; i < 8; ++i) d.counter = d.counter << 8 | data[at + 2 + i];
    const std::size_t length = std::min<std::size_t>({std::size_t{data[at + 10]} << 8 | data[at + 11], kMaxPayload,
                                                      size - at - 12});
    d.payload.assign(data + at + 12, data + at + 12 + length);
    at += 12 + length;
    if ((control & 2) != 0) {
      d.bytes = d.payload;
    } else {
      d.bytes = wire::seal(kKey, wire::kServerToClientPrefix, wire::header(d.type, kSession, d.counter), d.payload);
      d.authentic = (control & 1) == 0;
      if (!d.authentic) d.bytes.back() ^= 0x80;
    }
    out.push_back(std::move(d));
  }
  return out;
}

// What the receiving key lets through: only authentic packets, each counter
// once, with the payload sealed.
void check_window(const std::vector<Datagram>& datagrams) {
  auto opener = crypto::RecvCipher::create(kKey);
  dori_fuzz::require(opener.has_value(), "no receiving key");
  std::set<std::uint64_t> taken;
  for (const Datagram& d : datagrams) {
    const auto opened = opener->open(d.bytes);
    if (!opened) continue;
    dori_fuzz::require(d.authentic || d.bytes.size() >= crypto::kHeaderSize + crypto::kTagSize,
                       "a datagram shorter than a packet was opened");
    dori_fuzz::require(taken.insert(opened->counter).second, "the replay window let a counter through twice");
    if (d.authentic) {
      dori_fuzz::require(opened->type == d.type && opened->counter == d.counter && opened->payload == d.payload,
                         "an opened packet differs from what was sealed");
    }
  }
}

// Sends without waiting for good: the receive thread may end on its own.
void send_all(int fd, const std::vector<Datagram>& datagrams, const std::atomic<bool>& alive) {
  for (const Datagram& d : datagrams) {
    while (::send(fd, d.bytes.data(), d.bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0) {
      if (errno != EAGAIN || !alive.load()) return;
      pollfd writable{fd, POLLOUT, 0};
      (void)::poll(&writable, 1, 10);
    }
  }
}

// The datagrams through the receive thread of a session, as the relay
// would send them, until all are taken or the session ends.
void receive(const std::vector<Datagram>& datagrams) {
  int pair[2];
  dori_fuzz::require(::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, pair) == 0, "no socket pair");
  const dori::UniqueFd relay(pair[0]);
  dori::UniqueFd launcher(pair[1]);
  const auto watch = connection::duplicate(launcher);
  dori_fuzz::require(static_cast<bool>(watch), "no second descriptor");

  connection::LinkCells cells;
  cells.last_state_sent_ms->store(1);
  auto status = std::make_shared<std::string>();
  connection::PlaybackHooks hooks{std::make_shared<connection::MemberTable>(), [] { return false; },
                                  [status](std::string text) { *status = std::move(text); }};
  auto opener = crypto::RecvCipher::create(kKey);
  dori_fuzz::require(opener.has_value(), "no receiving key");
  auto thread = connection::start_recv_thread(std::move(launcher), std::move(*opener), cells, hooks);
  dori_fuzz::require(static_cast<bool>(thread), "no receive thread");

  send_all(relay.get(), datagrams, *cells.alive);
  // Until the thread has taken every datagram; then it is stopped and woken.
  for (pollfd queued{watch->get(), POLLIN, 0}; cells.alive->load() && ::poll(&queued, 1, 0) > 0;) {
    std::this_thread::sleep_for(std::chrono::microseconds(20));
  }
  cells.alive->store(false);
  const std::uint8_t wake = 0;
  (void)::send(relay.get(), &wake, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
  thread->wait();

  dori_fuzz::require(hooks.members->members.size() <= connection::kMaxMembers, "more members than the table keeps");
  dori_fuzz::require(dori::utf8::code_points(*status) <= connection::kMaxReasonCharacters, "an end reason over its length");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<Datagram> datagrams = datagrams_of(data, size);
  check_window(datagrams);
  receive(datagrams);
  for (const Datagram& d : datagrams) (void)connection::shown_reason({reinterpret_cast<const char*>(d.payload.data()), d.payload.size()});
  return 0;
}
