#pragma once
// The open party connection as the world game sees it: its role, whether it
// still runs, its members, sending to them and taking what arrived. Every
// operation is called on the UI thread and never waits for the network:
// what is sent is queued for each member's own writer.

#include <cstddef>
#include <string_view>
#include <vector>

#include "dori/world/gson.hpp"

namespace dori_world::coop {

class Link {
 public:
  virtual ~Link() = default;
  virtual bool is_host() const = 0;
  virtual bool is_open() const = 0;
  virtual std::size_t member_count() const = 0;
  // Each writes the message's compact text and a line break: to every member,
  // to the member of that id, to every member but the one of that id.
  virtual void send(const gson::JsonObject& message) = 0;
  virtual void send_to(std::string_view id, const gson::JsonObject& message) = 0;
  virtual void forward(std::string_view except, const gson::JsonObject& message) = 0;
  // A message already written as compact text, and a line break, to the
  // member of that id.
  virtual void send_line_to(std::string_view id, std::string_view text) = 0;
  // Drops the member and shuts its socket down; its reader then reports "_leave".
  virtual void kick(std::string_view id) = 0;
  // Every message received since the last call, oldest first.
  virtual std::vector<gson::JsonObject> drain() = 0;
  virtual void close() = 0;

 protected:
  Link() = default;
  Link(const Link&) = default;
  Link& operator=(const Link&) = default;
};

}  // namespace dori_world::coop
