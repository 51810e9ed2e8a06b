#pragma once
// The service's voice relay on the loopback: the join, leave and speaking
// routes on a FixtureServer, and a UDP socket that opens the launcher's
// packets, answers state packets with timing replies and passes one
// member's audio on to the others. Written straight against the cipher
// library, as the relay is, so it checks the launcher's side rather than
// sharing its code. Faults on what it sends are set by the test.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dori/clock.hpp"
#include "dori/testsupport/fixture_server.hpp"
#include "dori/testsupport/voice_wire.hpp"

namespace dori::testsupport {

// A UDP socket bound to 127.0.0.1 on a port of its own, with a receive
// time-out.
class LoopbackUdp {
 public:
  explicit LoopbackUdp(std::chrono::milliseconds receive_timeout);
  ~LoopbackUdp();
  LoopbackUdp(const LoopbackUdp&) = delete;
  LoopbackUdp& operator=(const LoopbackUdp&) = delete;

  std::uint16_t port() const { return port_; }
  int fd() const { return fd_; }
  // One datagram, or nothing at the time-out; `from` (a sockaddr_in) gets
  // the sender.
  std::optional<voice_wire::Bytes> receive(void* from = nullptr) const;
  // To a sockaddr_in.
  void send_to(const void* to, const voice_wire::Bytes& datagram) const;

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

class VoiceRelay {
 public:
  // One datagram the relay opened.
  struct Packet {
    std::uint64_t session = 0;
    std::uint8_t type = 0;
    std::uint64_t counter = 0;
    std::size_t size = 0;  // of the datagram
    voice_wire::Bytes payload;
  };
  // One POST /v1/voice/join.
  struct Join {
    std::string body;
    std::string bearer;
    std::uint64_t session = 0;
    dori::clock::SteadyTime at;  // on the process clock
  };
  // What happens to the next packets the relay sends.
  enum class Fault {
    Drop,           // not sent
    Duplicate,      // sent twice
    Reorder,        // held back and sent after the one that follows
    Replay,         // sent, and sent again after the one that follows
    FlipHeaderBit,  // sent with one bit of its session number flipped
  };

  // Serves /v1/voice/join, /v1/voice/leave and /v1/voice/party on `server`.
  explicit VoiceRelay(FixtureServer& server, std::uint64_t keepalive_ms = 2000);
  ~VoiceRelay();
  VoiceRelay(const VoiceRelay&) = delete;
  VoiceRelay& operator=(const VoiceRelay&) = delete;

  // The join route's answer: a new session with keys agreed with the body's
  // "key", and the reply naming the relay's key, host, UDP port and
  // keepalive. Tests that change replies wrap it in a route of their own.
  Reply join(const RecordedRequest& request);

  std::uint16_t udp_port() const;
  const voice_wire::Bytes& public_key() const;

  std::vector<Join> joins() const;
  std::vector<Packet> packets() const;
  std::size_t count(std::uint8_t type) const;
  // Datagrams that were no voice packet of a joined session.
  std::size_t rejected() const;
  // The member id the relay gives the session of the join at `index`, as
  // 32 hex digits.
  std::string member_hex(std::size_t index) const;

  // No timing replies and no audio passed on.
  void set_silent(bool silent);
  // The keepalive of the next join replies.
  void set_keepalive(std::uint64_t keepalive_ms);
  // The count byte of timing replies; none: the other joined sessions.
  void set_others(std::optional<std::uint8_t> others);
  void fault_next(Fault fault, std::size_t packets = 1);

  // Sends a sealed packet to the session of the join at `index` (once it
  // has sent something).
  void send(std::size_t index, std::uint8_t type, const voice_wire::Bytes& payload);
  // The end of the session (type 131), with the reason as payload.
  void end_session(std::size_t index, const std::string& reason);

  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace dori::testsupport
