/*
 * Collects the sources the scan steps find and the folders those steps started from. add appends
 * to the list of sources and the list of keys together, so one index means the same source in
 * both, and holds relies on that.
 */
#include "dori/core/data/client_import/source.hpp"

#include <algorithm>
#include <utility>

namespace dori_core::data::client_import {

namespace fs = std::filesystem;

void Accumulator::start_from(const fs::path& folder) { starts_.push_back(folder); }

bool Accumulator::is_start(const fs::path& folder) const {
  return std::find(starts_.begin(), starts_.end(), folder) != starts_.end();
}

// Label and key must both match, so the same key under another label does not count as held.
bool Accumulator::holds(const std::string& label, const fs::path& key) const {
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    if (sources_[i].label == label && keys_[i] == key) return true;
  }
  return false;
}

void Accumulator::add(Source source, fs::path key) {
  sources_.push_back(std::move(source));
  keys_.push_back(std::move(key));
}

}  // namespace dori_core::data::client_import
