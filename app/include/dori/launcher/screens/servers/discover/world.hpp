#pragma once
// Hosted world cards: a friend's world to join, and public worlds that may
// ask the host first and can be reported.

#include <string>
#include <string_view>
#include <utility>

#include "dori/core/json.hpp"
#include "dori/launcher/screens/servers/discover/section.hpp"

namespace dori_launcher::screens::discover {

// The card and its bottom row.
std::pair<NodeId, NodeId> world_card(dori_ui::ui::Ui& ui, std::string_view tag, std::string_view colour,
                                     std::string_view name, std::string_view subtitle, std::string_view meta,
                                     NodeId button);

// A friend's world: Join, "FRIEND", "Hosted by {host}" and
// "{version}  ·  {guests} playing".
NodeId friend_card(dori_ui::ui::Ui& ui, const dori_core::Json& world, const JoinActions& actions);

// A public world's button.
struct PublicButton {
  std::string text;
  std::string cls;
  bool disabled = false;
  friend bool operator==(const PublicButton&, const PublicButton&) = default;
};
PublicButton public_button(const dori_core::Json& world);
std::string public_subtitle(const dori_core::Json& world);
std::string public_meta(const dori_core::Json& world);
// The report request's body {"world","category","reason":""}.
dori_core::Json report_body(const dori_core::Json& world, std::string_view category);
// The ask button's text after the answer: the failure, "Let in - press
// Join" for {"allowed":true}, else "Asked the host".
std::string ask_result_text(const std::optional<dori_core::Json>& reply, const std::string& failure);

NodeId public_card(dori_ui::ui::Ui& ui, const dori_core::Json& world, const JoinActions& actions);

}  // namespace dori_launcher::screens::discover
