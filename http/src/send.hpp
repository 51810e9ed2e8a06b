#pragma once
// The request core's one send loop, shared by its whole-body, streamed and
// reader forms.

#include <stop_token>

#include "dori/net/http.hpp"

namespace dori_net::http::detail {

// Sends the request, following redirects by the agent's policy, and hands the
// final response's body to `sink`. A stop request ends the transfer at once,
// as a failure of kind Other.
HttpResult<Response> send(const Agent& agent, Request req, const BodySink& sink, const std::stop_token& stop = {});

}  // namespace dori_net::http::detail
