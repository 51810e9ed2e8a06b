/*
 * Turns a transfer that pushes its body into a reader that pulls it. A thread runs the request and
 * places each block in a one-block slot, then waits for the reader to empty it before placing the
 * next, so memory use follows the reader's pace. One mutex and one condition variable serve both
 * directions: a filled slot or the end wakes the reader, an emptied slot wakes the transfer. The
 * head is published with the first block or, for a response without one, at the end.
 */
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <system_error>
#include <thread>

#include "body_cap.hpp"
#include "dori/net/http.hpp"
#include "failure.hpp"
#include "send.hpp"

namespace dori_net::http {
namespace {

constexpr std::size_t kCopyBlock = 8 * 1024;

HttpError other_failure(std::string message) {
  return HttpError{HttpErrorKind::Other, std::move(message), std::nullopt};
}

}  // namespace

// What the transfer thread and the reader share, behind one lock.
struct BodyReader::Stream {
  explicit Stream(std::uint64_t limit) : cap(limit) {}

  std::mutex mutex;
  std::condition_variable_any changed;
  detail::BodyCap cap;
  bool has_head = false;
  Response head;
  std::string block;      // handed over by the transfer, not yet read in full
  std::size_t taken = 0;  // bytes of `block` already read
  bool ended = false;     // the transfer is over
  std::optional<HttpError> failure;
  // Last, so that it is stopped and joined before anything it uses goes.
  std::jthread transfer;
};

namespace {

// The transfer thread: hands the body over one block at a time, each once
// the reader has taken the one before.
void run_transfer(const std::stop_token& stop, BodyReader::Stream& s, const Agent& agent, Request req) {
  auto hand_over = [&](const Response& head, std::string_view bytes) {
    std::unique_lock lock(s.mutex);
    // Gives false when a stop is requested while the slot is still full, so a reader dropped
    // halfway through doesn't leave this thread waiting forever.
    if (!s.changed.wait(lock, stop, [&] { return s.block.empty(); })) return false;
    // Counted before the block is stored, so the block that crosses the limit never reaches the
    // reader.
    if (!s.cap.admit(head, bytes.size())) return false;
    try {
      // The head is written once and then left alone, which is why response() can return a
      // reference to it without taking the lock.
      if (!s.has_head) {
        s.head = head;
        s.has_head = true;
      }
      s.block.assign(bytes);
    } catch (const std::exception& e) {
      s.failure = other_failure(e.what());
      return false;
    }
    s.changed.notify_all();
    return true;
  };
  std::optional<HttpResult<Response>> result;
  try {
    result.emplace(detail::send(agent, std::move(req), hand_over, stop));
  } catch (const std::exception& e) {
    result.emplace(other_failure(e.what()));
  }
  std::lock_guard lock(s.mutex);
  // A refused block also makes the send fail, so the cap's own error is put first. Likewise a
  // failure already recorded while handing over is kept rather than replaced.
  if (s.cap.exceeded()) {
    s.failure = s.cap.error();
  } else if (!result->ok()) {
    if (!s.failure) s.failure = result->error();
  } else if (!s.has_head) {
    s.head = std::move(result->value());
    s.has_head = true;
  }
  s.ended = true;
  s.changed.notify_all();
}

}  // namespace

BodyReader::BodyReader(std::unique_ptr<Stream> stream) : stream_(std::move(stream)) {}
BodyReader::BodyReader(BodyReader&&) noexcept = default;
BodyReader& BodyReader::operator=(BodyReader&&) noexcept = default;
// Destroying the stream requests a stop and joins the thread, so this can block until the send
// returns.
BodyReader::~BodyReader() = default;

const Response& BodyReader::response() const { return stream_->head; }

HttpResult<std::size_t> BodyReader::read(char* buffer, std::size_t room) {
  if (room == 0) return std::size_t{0};
  Stream& s = *stream_;
  std::unique_lock lock(s.mutex);
  s.changed.wait(lock, [&] { return !s.block.empty() || s.ended; });
  // Bytes already in the slot are given out before a failure is reported.
  if (s.block.empty()) {
    if (s.failure) return *s.failure;
    return std::size_t{0};
  }
  // A block of 10,000 bytes read with room for 8,192 gives 8,192, then 1,808, and only then is the
  // slot free.
  const std::size_t n = std::min(room, s.block.size() - s.taken);
  std::copy_n(s.block.data() + s.taken, n, buffer);
  s.taken += n;
  if (s.taken == s.block.size()) {
    s.block.clear();
    s.taken = 0;
    s.changed.notify_all();
  }
  return n;
}

HttpResult<BodyReader> body_reader(const Agent& agent, Request req) {
  auto stream = std::make_unique<BodyReader::Stream>(req.body_limit);
  try {
    // The thread keeps a reference to the Stream, which stays valid when the reader moves because
    // only the pointer to it moves.
    stream->transfer = std::jthread(run_transfer, std::ref(*stream), agent, std::move(req));
  } catch (const std::system_error& e) {
    return other_failure("couldn't start the transfer: " + std::string(e.what()));
  }
  {
    std::unique_lock lock(stream->mutex);
    stream->changed.wait(lock, [&] { return stream->has_head || stream->ended; });
    // A declared length past the limit ends up here, since the first block is refused before
    // has_head is set.
    if (!stream->has_head) return stream->failure.value_or(other_failure("the transfer ended without a response"));
  }
  return BodyReader(std::move(stream));
}

HttpResult<std::uint64_t> copy_body_to_file(BodyReader& reader, int fd) {
  std::array<char, kCopyBlock> block{};
  std::uint64_t copied = 0;
  for (;;) {
    auto got = reader.read(block.data(), block.size());
    if (!got) return got.error();
    if (*got == 0) return copied;
    std::string_view rest(block.data(), *got);
    while (!rest.empty()) {
      const ssize_t written = ::write(fd, rest.data(), rest.size());
      if (written < 0 && errno == EINTR) continue;
      // A write of zero bytes counts as an I/O error, as retrying it could loop forever. Short
      // writes just continue with the rest.
      if (written <= 0) return detail::system_failure(written < 0 ? errno : EIO);
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
    copied += *got;
  }
}

}  // namespace dori_net::http
