#include "dori/world/coop/relay_client.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "dori/clock.hpp"
#include "dori/guards.hpp"
#include "dori/thread.hpp"
#include "dori/utf8.hpp"

namespace dori_world::coop {
namespace {

std::string socket_error_text(int err) { return std::system_category().message(err); }

std::string relay_failure(std::string text) { return text; }

// Slack past the character limit for trailing carriage returns.
constexpr std::size_t kTrailingReturnSlack = 16;

bool is_latin1_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x85 || c == 0xA0; }

std::string latin1_trimmed(std::string_view bytes) {
  while (!bytes.empty() && is_latin1_space(static_cast<unsigned char>(bytes.front()))) bytes.remove_prefix(1);
  while (!bytes.empty() && is_latin1_space(static_cast<unsigned char>(bytes.back()))) bytes.remove_suffix(1);
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) dori::utf8::append(out, static_cast<unsigned char>(c));
  return out;
}

Outcome<void> connect_within(int fd, const addrinfo& to, std::chrono::milliseconds timeout) {
  const int flags = ::fcntl(fd, F_GETFL, 0);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return relay_failure(socket_error_text(errno));
  if (::connect(fd, to.ai_addr, to.ai_addrlen) != 0) {
    if (errno != EINPROGRESS) return relay_failure(socket_error_text(errno));
    pollfd wait{fd, POLLOUT, 0};
    int ready = 0;
    do {
      ready = ::poll(&wait, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) return relay_failure(socket_error_text(errno));
    if (ready == 0) return relay_failure(socket_error_text(ETIMEDOUT));
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return relay_failure(socket_error_text(errno));
    if (err != 0) return relay_failure(socket_error_text(err));
  }
  if (::fcntl(fd, F_SETFL, flags) < 0) return relay_failure(socket_error_text(errno));
  return {};
}

Outcome<dori::UniqueFd> clone_of(int fd) {
  dori::UniqueFd copy(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (!copy) return relay_failure("clone");
  return copy;
}

std::vector<std::string_view> blank_pieces(std::string_view line) {
  std::vector<std::string_view> out;
  for (;;) {
    const std::size_t blank = line.find(' ');
    out.push_back(line.substr(0, blank));
    if (blank == std::string_view::npos) return out;
    line.remove_prefix(blank + 1);
  }
}

Outcome<void> start_thread(std::string name, std::function<void()> work) {
  const dori::Status started = dori::thread::spawn_detached(std::move(name), std::move(work));
  if (!started) return relay_failure(started.error().text());
  return {};
}

}  // namespace

bool LineAssembler::keep(std::string_view part) {
  leads_ += dori::utf8::code_points(part);
  if (leads_ > limit_ + kTrailingReturnSlack || kept_.size() + part.size() > 4 * limit_ + kTrailingReturnSlack) return false;
  kept_.append(part);
  return true;
}

void set_receive_timeout(int fd, std::chrono::milliseconds timeout) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

Outcome<dori::UniqueFd> dial(const RelayAddress& address, const Timeouts& timeouts) {
  if (!dori::guards::admit_host("arcade relay", address.host)) return relay_failure("no address");
  dori::thread::note_blocking("arcade relay", address.host);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(address.port);
  if (::getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr) {
    if (found) ::freeaddrinfo(found);
    return relay_failure("no address");
  }
  const std::unique_ptr<addrinfo, void (*)(addrinfo*)> owned(found, ::freeaddrinfo);
  dori::UniqueFd socket(::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol));
  if (!socket) return relay_failure(socket_error_text(errno));
  if (auto connected = connect_within(socket.get(), *found, timeouts.connect); !connected)
    return relay_failure(connected.error());
  const int on = 1;
  ::setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  set_receive_timeout(socket.get(), timeouts.reply);
  return socket;
}

ControlLine read_control_line(int fd) {
  std::string bytes;
  bool any = false;
  for (;;) {
    char c = 0;
    const ssize_t n = ::recv(fd, &c, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {ControlLine::Error, socket_error_text(errno)};
    if (n == 0) {
      if (!any) return {ControlLine::End, {}};
      break;
    }
    any = true;
    if (c == '\n') break;
    if (bytes.size() >= kControlLineLimit) return {ControlLine::Error, "line too long"};
    bytes.push_back(c);
  }
  return {ControlLine::Line, latin1_trimmed(bytes)};
}

std::optional<gson::JsonObject> read_data_line(std::string_view line, std::string_view from, std::size_t limit) {
  const std::string text = dori::utf8::lossy(line);
  if (dori::utf8::code_points(text) > limit) return std::nullopt;
  Outcome<gson::JsonObject> message = gson::parse_object(text);
  if (!message) return std::nullopt;
  if (const auto kind = message->get_str("t"); kind && kind->starts_with('_')) return std::nullopt;
  message->add_str("_from", from);
  return std::move(*message);
}

Outcome<void> link_reader(dori::UniqueFd socket, std::shared_ptr<Member> peer, bool host_role, Parts parts) {
  Outcome<dori::UniqueFd> second = clone_of(socket.get());
  if (!second) return relay_failure(second.error());
  const std::size_t limit = host_role ? kGuestLineLimit : kDataLineLimit;
  LineAssembler lines(limit);
  char buffer[8192];
  const auto take = [&](std::string_view raw) {
    if (std::optional<gson::JsonObject> message = read_data_line(raw, peer->id(), limit)) {
      parts.inbox->push(std::move(*message), raw.size());
    }
  };
  while (parts.alive->load()) {
    const ssize_t n = ::recv(socket.get(), buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    lines.feed(std::string_view(buffer, static_cast<std::size_t>(n)), take);
  }
  parts.members->remove_if_same(peer);
  shut_down(socket.get());
  gson::JsonObject leave;
  leave.add_str("t", "_leave");
  leave.add_str("_from", peer->id());
  parts.inbox->push(std::move(leave));
  if (!host_role) parts.alive->store(false);
  return {};
}

void ping_loop(std::shared_ptr<std::atomic<bool>> alive, std::shared_ptr<ControlWriter> control) {
  constexpr int kStepsPerPing = 100;
  int steps = 0;
  while (alive->load()) {
    dori::clock::sleep(std::chrono::milliseconds(250));
    if (!alive->load()) return;
    if (++steps < kStepsPerPing) continue;
    steps = 0;
    const std::lock_guard lock(control->mutex);
    if (!write_fully(control->socket.get(), "PING\n")) alive->store(false);
  }
}

void open_data_link(std::string id, std::string key, std::string name, std::string code, RelayAddress address,
                    Parts parts, Timeouts timeouts) {
  Outcome<dori::UniqueFd> socket = dial(address, timeouts);
  if (!socket) return;
  if (!write_fully(socket->get(), "ARCADE DATA " + code + " " + id + "\n")) return;
  set_receive_timeout(socket->get(), std::chrono::milliseconds(0));
  Outcome<dori::UniqueFd> writer = clone_of(socket->get());
  if (!writer) return;
  auto member = std::make_shared<Member>(key, std::move(*writer));
  if (const std::shared_ptr<Member> old = parts.members->insert(member)) old->shut_down();
  gson::JsonObject join;
  join.add_str("t", "_join");
  join.add_str("_from", key);
  join.add_str("name", name);
  parts.inbox->push(std::move(join));
  (void)link_reader(std::move(*socket), std::move(member), true, std::move(parts));
}

void host_control_loop(dori::UniqueFd control, RelayAddress address, std::string code, Parts parts,
                       Timeouts timeouts) {
  const auto open_links = std::make_shared<std::atomic<int>>(0);
  while (parts.alive->load()) {
    const ControlLine line = read_control_line(control.get());
    if (line.kind != ControlLine::Line) break;
    const std::vector<std::string_view> pieces = blank_pieces(line.text);
    if (pieces.size() < 3 || pieces[0] != "OPEN") continue;
    if (open_links->load() >= kDataLinkLimit) continue;
    std::string key(pieces[2]);
    std::string name(pieces.size() > 3 ? pieces[3] : pieces[2]);
    open_links->fetch_add(1);
    auto body = [open_links, id = std::string(pieces[1]), key = std::move(key), name = std::move(name), code,
                 address, parts, timeouts]() mutable {
      struct Done {
        std::atomic<int>& count;
        ~Done() { count.fetch_sub(1); }
      } done{*open_links};
      open_data_link(std::move(id), std::move(key), std::move(name), std::move(code), std::move(address),
                     std::move(parts), timeouts);
    };
    if (!start_thread("", std::move(body))) open_links->fetch_sub(1);
  }
  parts.alive->store(false);
  shut_down(control.get());
  parts.members->shut_all();
}

Outcome<std::shared_ptr<Link>> relay_client(const RelayAddress& address, bool is_host, std::string_view code,
                                            const Timeouts& timeouts) {
  auto connection = std::make_shared<Connection>(is_host);
  Outcome<dori::UniqueFd> socket = dial(address, timeouts);
  if (!socket) return relay_failure(socket.error());
  const std::string first = std::string(is_host ? "ARCADE HOST " : "ARCADE JOIN ") + std::string(code) + "\n";
  if (!write_fully(socket->get(), first)) return relay_failure(socket_error_text(errno));
  ControlLine reply = read_control_line(socket->get());
  if (reply.kind == ControlLine::End) return relay_failure("relay closed");
  if (reply.kind == ControlLine::Error || !reply.text.starts_with("OK")) return relay_failure(std::move(reply.text));
  set_receive_timeout(socket->get(), std::chrono::milliseconds(0));
  const Parts& parts = connection->parts();
  if (!is_host) {
    Outcome<dori::UniqueFd> writer = clone_of(socket->get());
    if (!writer) return relay_failure(writer.error());
    auto host = std::make_shared<Member>("host", std::move(*writer));
    parts.members->insert(host);
    auto reader = [socket = std::make_shared<dori::UniqueFd>(std::move(*socket)), host, parts]() mutable {
      (void)link_reader(std::move(*socket), std::move(host), false, std::move(parts));
    };
    if (auto started = start_thread("dori-arcade-guest", std::move(reader)); !started) return relay_failure(started.error());
    return std::shared_ptr<Link>(std::move(connection));
  }
  Outcome<dori::UniqueFd> pinger = clone_of(socket->get());
  if (!pinger) return relay_failure(pinger.error());
  Outcome<dori::UniqueFd> relay = clone_of(socket->get());
  if (!relay) return relay_failure(relay.error());
  connection->set_relay_socket(std::move(*relay));
  auto control = std::make_shared<ControlWriter>();
  control->socket = std::move(*pinger);
  auto host_loop = [socket = std::make_shared<dori::UniqueFd>(std::move(*socket)), address, code = std::string(code),
                    parts, timeouts]() mutable {
    host_control_loop(std::move(*socket), std::move(address), std::move(code), std::move(parts), timeouts);
  };
  if (auto started = start_thread("dori-arcade-host", std::move(host_loop)); !started) {
    connection->close();
    return relay_failure(started.error());
  }
  auto pings = [alive = parts.alive, control] { ping_loop(alive, control); };
  if (auto started = start_thread("dori-arcade-ping", std::move(pings)); !started) {
    connection->close();
    return relay_failure(started.error());
  }
  return std::shared_ptr<Link>(std::move(connection));
}

}  // namespace dori_world::coop
