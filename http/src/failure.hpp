#pragma once
// Turning what libcurl and the system report into the one failure record.

#include <curl/curl.h>

#include <string_view>

#include "dori/net/http.hpp"

namespace dori_net::http::detail {

// A failed system call of the transfer (errno value).
HttpError system_failure(int err);

// A failed transfer. `phase` names the step a time limit ran out in.
HttpError transfer_failure(CURLcode code, long os_errno, std::string_view client_text, std::string_view phase);

}  // namespace dori_net::http::detail
