#pragma once
// The party column, rebuilt whole from the social state on every change:
// the top row with the party's size and "Leave party", the pending
// invitations, then the sign-in hint, the empty state that starts a party,
// or the party's voice card beside (or above) the party chat; the status
// line closes it. The chat field's text, selection and focus survive the
// rebuild (the record's draft).

#include <cstdint>
#include <string>
#include <string_view>

#include "dori/core/json.hpp"
#include "dori/launcher/screens/social/party/view.hpp"

namespace dori_launcher::screens::social::party {

void rebuild(dori_ui::ui::Ui& ui, const ViewPtr& view);

NodeId invite_card(dori_ui::ui::Ui& ui, const ViewPtr& view, const dori_core::Json& invite);
NodeId empty_state(dori_ui::ui::Ui& ui, const ViewPtr& view);
// The voice card and the chat card in a holder that the layout callback
// arranges for the root's width; the chat's lines are moved out of `party`
// into the rows that show them.
NodeId chat_column(dori_ui::ui::Ui& ui, const ViewPtr& view, dori_core::Json party);
NodeId message_row(dori_ui::ui::Ui& ui, const dori_core::Json& message, const std::string& self_id);

// "Your party · {}/8" with the length of "members".
std::string party_title(const dori_core::Json& party);
// "{}'s party · {} player" or "... players".
std::string invite_line(const dori_core::Json& invite);
// Each channel of the ARGB colour moved 2/5 of the way to white, as
// "#RRGGBB".
std::string lightened(std::uint32_t argb);
// The voice card above the chat: a root narrower than this that has a width.
inline constexpr double kSideBySideWidth = 760;
bool narrow(double width);

// Trims the field's text and posts it to the party chat; blank text does
// nothing. A failure goes to the status line.
void send_chat(dori_ui::ui::Ui& ui, const ViewPtr& view, NodeId field);

}  // namespace dori_launcher::screens::social::party
