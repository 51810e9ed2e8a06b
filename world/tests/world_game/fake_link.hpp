/*
 * Stands in for a network link: the sending overrides append their messages as text to public
 * vectors, while the open and host flags and the member count are plain fields that a test changes
 * between calls to choose a branch. The vectors grow until the test empties them, and a closed
 * link still records what it is given, so holding back is up to the caller.
 */
#pragma once
// A party link that keeps what it was asked to send, as compact JSON text.

#include <string>
#include <utility>
#include <vector>

#include "dori/world/coop/link.hpp"

namespace dori_world::testing {

struct FakeLink : coop::Link {
  bool open = true;
  bool host = true;
  std::vector<std::string> sent;
  bool is_open() const override { return open; }
  bool is_host() const override { return host; }
  std::size_t member_count() const override { return members; }
  void send(const gson::JsonObject& message) override {
    std::string text;
    gson::write_object(text, message);
    sent.push_back(text);
  }
  std::vector<std::pair<std::string, std::string>> sent_to;    // (member, text)
  std::vector<std::pair<std::string, std::string>> forwarded;  // (all but, text)
  void send_to(std::string_view id, const gson::JsonObject& message) override {
    std::string text;
    gson::write_object(text, message);
    sent_to.emplace_back(id, text);
  }
  void send_line_to(std::string_view id, std::string_view text) override { sent_to.emplace_back(id, text); }
  void forward(std::string_view except, const gson::JsonObject& message) override {
    std::string text;
    gson::write_object(text, message);
    forwarded.emplace_back(except, text);
  }
  std::vector<std::string> kicked;
  std::vector<gson::JsonObject> inbox;  // what the next drain hands over
  std::size_t members = 1;
  void kick(std::string_view id) override { kicked.emplace_back(id); }
  // The exchange hands over the whole inbox and leaves it empty, so a message is delivered by one
  // drain and not again by the next.
  std::vector<gson::JsonObject> drain() override { return std::exchange(inbox, {}); }
  void close() override { open = false; }
};

}  // namespace dori_world::testing
