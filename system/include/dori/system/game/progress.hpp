#pragma once
// Download progress as one line of text, and as launch progress reports.

#include <cstdint>
#include <string>
#include <string_view>

#include "dori/core/launch/listener.hpp"

namespace dori_system::game {

// What a running download reports.
struct DownloadProgress {
  std::int64_t done = 0;       // bytes so far
  std::int64_t total = 0;      // bytes expected; 0 or less when unknown
  double speed = 0;            // bytes per second; 0 or less when unknown
  std::uint32_t attempt = 1;   // which try, from 1
};

// "5.0 / 10.0 MB  ·  1.0 MB/s  ·  about 5 s left  ·  try 2" (MB = 2^20 bytes).
std::string format_download_progress(const DownloadProgress& progress);

// Bytes and fraction to the listener; nothing while the total is unknown.
void report_download_bytes(dori_core::launch::Listener& listener, const DownloadProgress& progress);
void report_download_phase(dori_core::launch::Listener& listener, std::string_view text);

}  // namespace dori_system::game
