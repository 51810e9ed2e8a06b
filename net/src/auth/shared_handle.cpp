/*
 * Gives callers one object through which to list and download tester builds, submit reports and
 * announce that a game has ended. The constructor builds the tester and news clients over one HTTP
 * agent that follows no redirects, and later calls go through those clients and translate their
 * store errors into dori::Error. The core in the context may be null, so methods that read it
 * directly test it first.
 */
#include "dori/net/auth/shared_handle.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <utility>

#include "dori/core/files/files.hpp"
#include "dori/core/modrinth/request.hpp"
#include "dori/net/party/mod_sync.hpp"
#include "dori/net/social/session.hpp"
#include "dori/net/social/social.hpp"
#include "dori/thread.hpp"
#include "social/requests.hpp"

namespace dori_net::auth {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::seconds kConnectLimit{10};
// Twenty minutes, far above the connect limit, because it is handed to the download of a whole
// file.
constexpr std::chrono::seconds kTesterFileLimit{1200};
constexpr std::size_t kBlock = 65'536;

// A store error that carries a status becomes an HttpStatus error; one without, such as a local
// I/O failure, becomes Other.
dori::Error system_error(const social::api::StoreError& error) {
  return dori::Error(error.status ? dori::ErrorKind::HttpStatus : dori::ErrorKind::Other, error.message);
}

dori::Error io_error(int error) {
  return system_error(social::tester::io_failure(std::error_code(error, std::generic_category())));
}

}  // namespace

SharedHandle::SharedHandle(core::ServiceContext context) : context_(std::move(context)) {
  auto agent = http::agent_with_timeouts(kConnectLimit, http::RedirectPolicy::Never);
  tester_ = std::make_shared<const social::tester::Client>(social::tester::Client{context_.core, agent});
  news_ = social::news_api::Client{context_.core, agent};
}

std::optional<std::string> SharedHandle::server_url() const {
  if (!context_.core) return std::nullopt;
  return social::base_address(*context_.core);
}

dori::Result<std::vector<dori_core::Json>> SharedHandle::tester_builds() const {
  auto builds = social::tester::builds(*tester_);
  if (!builds) return system_error(builds.error());
  return std::vector<dori_core::Json>(builds->begin(), builds->end());
}

// Streams the file into a ".part" neighbour of the destination and renames it once everything is
// written, so a failed download never replaces an existing destination. expected_size feeds the
// progress figure and nothing else.
dori::Status SharedHandle::tester_file(const std::string& version, const std::string& name,
                                       std::int64_t expected_size, const fs::path& destination,
                                       const std::function<void(double)>& progress) const {
  const std::string path = "/v1/tester/file?version=" + dori_core::modrinth::form_encode(version) +
                           "&name=" + dori_core::modrinth::form_encode(name);
  auto reader = social::tester::download(*tester_, path, kTesterFileLimit);
  if (!reader) return system_error(reader.error());
  const fs::path folder = destination.parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return system_error(social::tester::io_failure(ec));
  }
  // The part file shares the destination's folder, which keeps the final rename within one
  // directory.
  const fs::path part = folder / (party::file_name_text(destination) + ".part");
  // O_TRUNC empties a part file left by an earlier attempt, so old bytes cannot trail the new
  // ones.
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return io_error(errno);
  std::string block(kBlock, '\0');
  std::uint64_t written = 0;
  for (;;) {
    auto got = reader->read(block.data(), block.size());
    if (!got) {
      ::close(fd);
      return dori::Error(got.error().message);
    }
    if (*got == 0) break;
    // write may accept fewer bytes than asked, so the rest of the block is offered again from done
    // onwards; an interrupted call is simply repeated.
    for (std::size_t done = 0; done < *got;) {
      const ssize_t n = ::write(fd, block.data() + done, *got - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // errno is saved before close, which may overwrite it. A write of zero bytes sets no errno
        // and is reported as EIO, as otherwise the loop would spin.
        const int error = n < 0 ? errno : EIO;
        ::close(fd);
        return io_error(error);
      }
      done += static_cast<std::size_t>(n);
    }
    written += *got;
    // With an expected size of 262144, the first full block of 65536 reports 0.25. The cap holds
    // the figure at 1.0 if more bytes arrive than expected, and a size of zero or less reports
    // nothing.
    if (expected_size > 0 && progress) {
      progress(std::min(1.0, static_cast<double>(written) / static_cast<double>(expected_size)));
    }
  }
  // close can report a delayed write error, so it is checked before the rename puts the file in
  // place.
  if (::close(fd) != 0) return io_error(errno);
  std::error_code ec;
  fs::rename(part, destination, ec);
  if (ec) return system_error(social::tester::io_failure(ec));
  return {};
}

dori::Result<std::string> SharedHandle::reports(const dori_core::Json& body) const {
  auto id = social::reports::submit(news_, body);
  if (!id) return system_error(id.error());
  return std::move(*id);
}

// Does nothing without a core, a social session, a token or a server address.
void SharedHandle::game_ended() {
  if (!context_.core || !context_.social) return;
  auto token = context_.core->token->get();
  if (!token || !social::base_address(*context_.core)) return;
  // The thread holds its own reference to the session and its own token rather than this, so it
  // may outlive the handle. A failure to start it is ignored.
  static_cast<void>(dori::thread::spawn_detached(
      "", [owner = context_.social, token = std::move(*token)] { social::end_game(*owner, token); }));
}

std::shared_ptr<SharedHandle> make_shared_handle(const core::ServiceContext& context) {
  return std::make_shared<SharedHandle>(context);
}

}  // namespace dori_net::auth
