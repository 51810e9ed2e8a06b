/*
 * Drives body_reader and copy_body_to_file against servers that run inside the test process, some
 * of them writing raw HTTP so that a test decides when a body goes on, stalls or is reset. A
 * reader comes back once the response head is in, and its body is then pulled by repeated reads
 * until one returns 0 or fails. A test that holds a server back must release it before it waits
 * for the rest.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "test_servers.hpp"

namespace {

using namespace http_test;
using dori::testsupport::read_file;

// Bytes that differ from block to block, so a lost or repeated block shows.
std::string pattern(std::size_t size) {
  std::string out(size, '\0');
  // The step of 7 runs through all 26 letters, and i / 8192 shifts the run by one at each block
  // boundary. Index 8191 gives 'h' (57337 % 26 = 7) and index 8192 gives 'p' (57345 % 26 = 15),
  // where the unshifted run would give 'o'.
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>('a' + (i * 7 + i / 8192) % 26);
  return out;
}

struct ReadAll {
  std::string bytes;
  std::optional<HttpError> failure;
};

// Reads until the end or the first failure and keeps the bytes that came before a failure. A read
// of 0 bytes counts as the end, so room must be above 0.
ReadAll read_all(BodyReader& reader, std::size_t room = 1000) {
  ReadAll out;
  std::string buffer(room, '\0');
  for (;;) {
    auto got = reader.read(buffer.data(), buffer.size());
    if (!got) {
      out.failure = got.error();
      return out;
    }
    if (*got == 0) return out;
    out.bytes.append(buffer.data(), *got);
  }
}

Request with_limit(std::string url, std::uint64_t limit) {
  Request req = Request::get(std::move(url));
  req.body_limit = limit;
  return req;
}

TEST(BodyReader, HeadComesBeforeTheBody) {
  std::promise<void> go_on;
  std::shared_future<void> released = go_on.get_future().share();
  RawServer server([released](RawServer::Session& s) {
    s.read_some();
    s.write("HTTP/1.1 200 OK\r\nX-Part: one\r\nContent-Length: 10\r\nConnection: close\r\n\r\nhello");
    // go_on outlives the server, so if an assertion leaves the test early, only this bound ends
    // the wait.
    released.wait_for(5s);
    s.write("world");
  });

  auto reader = body_reader(following(), Request::get(url_of(server)));
  ASSERT_TRUE(reader.ok()) << reader.error().debug();
  EXPECT_EQ(reader->response().status, 200);
  EXPECT_EQ(reader->response().header("x-part"), "one");
  EXPECT_EQ(reader->response().url, url_of(server));
  char buffer[64];
  // The buffer has room for 64 bytes but only 5 of the 10 declared have been sent, so a read must
  // hand out what is there and not wait to fill up.
  auto first = reader->read(buffer, sizeof buffer);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(std::string(buffer, *first), "hello");  // while the server still holds back the rest
  go_on.set_value();
  auto rest = read_all(*reader);
  EXPECT_FALSE(rest.failure);
  EXPECT_EQ(rest.bytes, "world");
}

TEST(BodyReader, FollowsRedirectsAndHandsOutTheBodyInPieces) {
  FixtureServer server;
  server.route("GET", "/start", Reply::redirect(302, "/file"));
  const std::string body = pattern(1'000'000);
  server.route("GET", "/file", Reply::text(body));

  auto reader = body_reader(following(), Request::get(server.url("/start")));
  ASSERT_TRUE(reader.ok()) << reader.error().debug();
  EXPECT_EQ(reader->response().url, server.url("/file"));
  EXPECT_TRUE(reader->response().body.empty());
  auto got = read_all(*reader, 777);
  EXPECT_FALSE(got.failure);
  EXPECT_TRUE(got.bytes == body);
  EXPECT_EQ(reader->read(nullptr, 0).value(), 0u);
}

TEST(BodyReader, LimitAndTransferFailures) {
  RawServer declared = answering("Content-Length: 2000\r\n", std::string(2000, 'x'));
  RawServer chunked = answering_chunked();
  // Cut off once the reader handed out the first part.
  std::promise<void> handed_out;
  std::shared_future<void> cut_now = handed_out.get_future().share();
  RawServer cut([cut_now](RawServer::Session& s) {
    s.read_some();
    s.write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial");
    cut_now.wait_for(30s);
    s.reset();
  });

  // A declared length past the limit fails before the reader exists.
  auto refused = body_reader(Agent{}, with_limit(url_of(declared), 1000));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "response body is larger than 1000 bytes");

  // Without a declared length the limit is met while reading.
  auto counted = body_reader(Agent{}, with_limit(url_of(chunked), 11));
  ASSERT_TRUE(counted.ok()) << counted.error().debug();
  auto got = read_all(*counted);
  EXPECT_LE(got.bytes.size(), 11u);
  ASSERT_TRUE(got.failure);
  EXPECT_EQ(got.failure->message, "response body is larger than 11 bytes");

  auto broken = body_reader(Agent{}, Request::get(url_of(cut)));
  std::string first(64, '\0');
  HttpResult<std::size_t> first_read = std::size_t{0};
  // The outcome is checked only after handed_out is set: an ASSERT returning before that would
  // leave the server's handler in its 30 s wait.
  if (broken.ok()) first_read = broken->read(first.data(), first.size());
  handed_out.set_value();
  ASSERT_TRUE(broken.ok()) << broken.error().debug();
  ASSERT_TRUE(first_read.ok()) << first_read.error().debug();
  EXPECT_EQ(first.substr(0, *first_read), "partial");
  got = read_all(*broken);
  EXPECT_EQ(got.bytes, "");
  EXPECT_TRUE(got.failure);

  auto unreachable = body_reader(Agent{}, Request::get("http://127.0.0.1:" + std::to_string(closed_port()) + "/x"));
  ASSERT_FALSE(unreachable.ok());
  EXPECT_EQ(unreachable.error().message, "connection failed");
}

TEST(BodyReader, DroppingTheReaderStopsTheTransferAtOnce) {
  FixtureServer big;
  big.route("GET", "/big", Reply::text(pattern(4'000'000)));
  RawServer silent([](RawServer::Session& s) {
    s.read_some();
    s.write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc");
    s.stay_silent();
  });
  struct Case {
    const char* name;
    std::string url;
  };
  const Case cases[] = {
      {"transfer waiting for the reader", big.url("/big")},
      {"transfer waiting for the network", url_of(silent)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Request req = Request::get(c.url);
    // Far above the 2 s allowed below, so a destructor that waited for the transfer to run into
    // its limit would be noticed.
    req.time_limit = 10s;
    auto reader = body_reader(Agent{}, std::move(req));
    ASSERT_TRUE(reader.ok()) << reader.error().debug();
    char byte = 0;
    ASSERT_EQ(reader->read(&byte, 1).value(), 1u);
    const auto started = std::chrono::steady_clock::now();
    { auto dropped = std::move(*reader); }
    // The live reader was moved into the inner scope and destroyed there, before the clock is read
    // again.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
  }
  silent.stop();
}

TEST(CopyBodyToFile, CopiesTheWholeBodyOrStopsAtTheFirstFailure) {
  FixtureServer server;
  const std::string body = pattern(300'000);
  server.route("GET", "/file", Reply::text(body));
  RawServer chunked = answering_chunked();
  TempDir dir;
  struct Case {
    const char* name;
    Request request;
    int open_flags;
    std::optional<std::string> failure;  // nothing: the whole body is copied
  };
  // Not const, since each request is moved out. In the second row the descriptor is at fault:
  // writing to one opened O_RDONLY fails with EBADF.
  Case cases[] = {
      {"whole body", Request::get(server.url("/file")), O_WRONLY, std::nullopt},
      {"file not writable", Request::get(server.url("/file")), O_RDONLY, "Bad file descriptor"},
      {"body past its limit", with_limit(url_of(chunked), 11), O_WRONLY, "response body is larger than 11 bytes"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir / "out.bin";
    dori::testsupport::write_file(path, "");
    // There is no O_CREAT or O_TRUNC here: the write just above makes the file and empties it of
    // the last case's bytes, which the size check on failure relies on.
    const int fd = ::open(path.c_str(), c.open_flags | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    auto reader = body_reader(Agent{}, std::move(c.request));
    ASSERT_TRUE(reader.ok()) << reader.error().debug();
    auto copied = copy_body_to_file(*reader, fd);
    ::close(fd);
    if (!c.failure) {
      ASSERT_TRUE(copied.ok()) << copied.error().debug();
      EXPECT_EQ(*copied, body.size());
      EXPECT_TRUE(read_file(path) == body);
    } else {
      ASSERT_FALSE(copied.ok());
      EXPECT_EQ(copied.error().message, *c.failure);
      EXPECT_LE(read_file(path).size(), 11u);
    }
  }
}

// An empty handler is not the same as SIG_IGN: an ignored signal would leave a blocked write
// undisturbed.
extern "C" void ignore_signal(int) {}

// Writes into a pipe that is full whenever a signal comes, so that writes are
// interrupted before and after some of their bytes went through.
TEST(CopyBodyToFile, InterruptedWritesAreRepeated) {
  FixtureServer server;
  const std::string body = pattern(200'000);
  server.route("GET", "/file", Reply::text(body));
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  ASSERT_GT(::fcntl(ends[1], F_SETPIPE_SZ, 4096), 0);
  // The kernel may round the requested size up, so the real one is asked for.
  const int capacity = ::fcntl(ends[1], F_GETPIPE_SZ);
  struct sigaction quiet {}, previous{};
  quiet.sa_handler = ignore_signal;  // no SA_RESTART: a blocked write fails with EINTR
  // This must come before the first pthread_kill, as SIGUSR1 ends the process by default.
  ASSERT_EQ(::sigaction(SIGUSR1, &quiet, &previous), 0);

  auto reader = body_reader(Agent{}, Request::get(server.url("/file")));
  ASSERT_TRUE(reader.ok()) << reader.error().debug();
  std::atomic<bool> done{false};
  std::optional<HttpResult<std::uint64_t>> copied;
  // The thread writes copied, and the test reads it only after join. Closing the write end is what
  // lets the reading loop see the end of the pipe.
  std::thread copier([&] {
    copied.emplace(copy_body_to_file(*reader, ends[1]));
    done = true;
    ::close(ends[1]);
  });

  std::string out;
  std::string chunk(static_cast<std::size_t>(capacity), '\0');  // empties the pipe
  int signals = 0;
  for (;;) {
    int queued = 0;
    // Waits up to 200 rounds of 1 ms for the pipe to fill, when the copier is most likely blocked
    // in a write.
    for (int i = 0; i < 200 && !done && ::ioctl(ends[0], FIONREAD, &queued) == 0 && queued < capacity; ++i)
      std::this_thread::sleep_for(1ms);
    // The copier may finish right after this check, but it is not joined yet, so its handle still
    // stands. The signal goes to that thread alone and does not interrupt the read below.
    if (!done) {
      ::pthread_kill(copier.native_handle(), SIGUSR1);
      ++signals;
      std::this_thread::sleep_for(1ms);
    }
    const ssize_t got = ::read(ends[0], chunk.data(), chunk.size());
    if (got <= 0) break;
    out.append(chunk.data(), static_cast<std::size_t>(got));
  }
  copier.join();
  ::close(ends[0]);
  ::sigaction(SIGUSR1, &previous, nullptr);

  EXPECT_GT(signals, 10);
  ASSERT_TRUE(copied && copied->ok()) << (copied ? copied->error().debug() : "");
  EXPECT_EQ(copied->value(), body.size());
  EXPECT_TRUE(out == body);
}

}  // namespace
