/*
 * Sorts failed transfers and system calls into HttpError records and converts those records. A
 * CURLcode goes to transfer_failure first; a code it doesn't sort falls through to system_failure
 * when an errno is known, and both build their result with failure. The record then becomes text
 * through debug or a dori::Error through to_error.
 */
#include "failure.hpp"

#include <cerrno>
#include <cstring>

namespace dori_net::http {
namespace {

std::string_view kind_name(HttpErrorKind kind) {
  switch (kind) {
    case HttpErrorKind::UnknownHost: return "UnknownHost";
    case HttpErrorKind::Connect: return "Connect";
    case HttpErrorKind::Timeout: return "Timeout";
    case HttpErrorKind::Reset: return "Reset";
    case HttpErrorKind::Interrupted: return "Interrupted";
    case HttpErrorKind::BadUri: return "BadUri";
    case HttpErrorKind::TlsConfig: return "TlsConfig";
    case HttpErrorKind::TlsLibrary: return "TlsLibrary";
    // With no default label here, a compiler can warn when a new kind lacks a name; the return
    // after the switch covers Other.
    case HttpErrorKind::Other: break;
  }
  return "Other";
}

std::string_view cause_name(std::errc cause) {
  switch (cause) {
    case std::errc::host_unreachable: return "HostUnreachable";
    case std::errc::connection_refused: return "ConnectionRefused";
    case std::errc::timed_out: return "TimedOut";
    default: return "Other";
  }
}

HttpError failure(HttpErrorKind kind, std::string message, std::optional<std::errc> cause = std::nullopt) {
  return HttpError{kind, std::move(message), cause};
}

}  // namespace

// Gives text such as HttpError { kind: Timeout, message: "x", cause: Some(TimedOut) }. Quotes and
// backslashes in the message get a backslash in front, so a"b shows as a\"b; line breaks stay as
// they are.
std::string HttpError::debug() const {
  std::string cause_text = cause ? "Some(" + std::string(cause_name(*cause)) + ")" : "None";
  std::string quoted;
  for (char c : message) {
    if (c == '"' || c == '\\') quoted.push_back('\\');
    quoted.push_back(c);
  }
  return "HttpError { kind: " + std::string(kind_name(kind)) + ", message: \"" + quoted + "\", cause: " + cause_text +
         " }";
}

dori::Error HttpError::to_error() const {
  dori::ErrorKind mapped = dori::ErrorKind::Other;
  std::error_code code;
  switch (kind) {
    case HttpErrorKind::Timeout: mapped = dori::ErrorKind::HttpTimeout; break;
    case HttpErrorKind::UnknownHost: mapped = dori::ErrorKind::HttpHostNotFound; break;
    case HttpErrorKind::Connect: mapped = dori::ErrorKind::HttpConnect; break;
    // A reset shares HttpIo with Interrupted, so the connection_reset code is what tells the two
    // apart.
    case HttpErrorKind::Reset:
      mapped = dori::ErrorKind::HttpIo;
      code = std::make_error_code(std::errc::connection_reset);
      break;
    case HttpErrorKind::Interrupted: mapped = dori::ErrorKind::HttpIo; break;
    case HttpErrorKind::TlsConfig: mapped = dori::ErrorKind::HttpTlsConfig; break;
    case HttpErrorKind::TlsLibrary: mapped = dori::ErrorKind::HttpTlsLibrary; break;
    case HttpErrorKind::BadUri:
    case HttpErrorKind::Other: break;
  }
  dori::Error out(mapped, message, code);
  if (cause) out.cause = std::make_shared<const dori::Error>(dori::Error::io(std::make_error_code(*cause)));
  return out;
}

namespace detail {

HttpError system_failure(int err) {
  // Copied at once, since a later strerror call may overwrite the buffer it returns.
  std::string text = std::strerror(err);
  switch (err) {
    case ECONNREFUSED:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENETDOWN:
      return failure(HttpErrorKind::Connect, text, std::errc::connection_refused);
    // A socket whose time limit ran out can report EAGAIN, hence Timeout. Where EWOULDBLOCK has
    // the same number, a second label would not compile.
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case ETIMEDOUT:
      return failure(HttpErrorKind::Timeout, text, std::errc::timed_out);
    case ECONNRESET:
      return failure(HttpErrorKind::Reset, "Connection reset");
    default:
      return failure(HttpErrorKind::Other, text);
  }
}

// Looks at the libcurl code before the errno, so a timeout stays Timeout whatever os_errno holds.
// The record copies client_text, so the caller's buffer need not outlive the call.
HttpError transfer_failure(CURLcode code, long os_errno, std::string_view client_text, std::string_view phase) {
  switch (code) {
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return failure(HttpErrorKind::BadUri, std::string(client_text));
    case CURLE_OPERATION_TIMEDOUT:
      return failure(HttpErrorKind::Timeout, "request timed out (" + std::string(phase) + ")", std::errc::timed_out);
    case CURLE_COULDNT_RESOLVE_HOST:
      return failure(HttpErrorKind::UnknownHost, "unresolved address", std::errc::host_unreachable);
    case CURLE_COULDNT_CONNECT:
      return failure(HttpErrorKind::Connect, "connection failed", std::errc::connection_refused);
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_PEER_FAILED_VERIFICATION:
      return failure(HttpErrorKind::TlsConfig, std::string(client_text));
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CLIENTCERT:
      return failure(HttpErrorKind::TlsLibrary, std::string(client_text));
    default:
      break;
  }
  // Only unsorted codes get here: a receive error with ECONNRESET becomes Reset, and with errno 0
  // it becomes Other with libcurl's text.
  if (os_errno != 0) return system_failure(static_cast<int>(os_errno));
  return failure(HttpErrorKind::Other, std::string(client_text));
}

}  // namespace detail
}  // namespace dori_net::http
