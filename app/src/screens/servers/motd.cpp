/*
 * Shows the outcome of a server ping on that server's card. show_ping_result is the way in: it
 * drops results that come too late, then sends a failure to show_failure and a reply to
 * show_answer. The message of the day becomes one text node for each styled run. Latency goes
 * through latency_look, so the text's class, the number of lit bars and their colour come from a
 * single choice.
 */
#include "dori/launcher/screens/servers/motd.hpp"

#include <cstdio>
#include <string>
#include <utility>
#include <span>

#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/servers/discover/partner.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "parts.hpp"

namespace dori_launcher::screens::servers {
namespace {

using dori_ui::ui::Ui;

// Reads the low 24 bits as red, green and blue and ignores the top byte, so the result is always
// opaque: 0x00FF5555 and 0xFFFF5555 both give 1.0, 0.33, 0.33.
dori_ui::color::Color rgb(std::uint32_t argb) {
  return {((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0, 1.0};
}

// The failure text takes the place of the message of the day. The players' graphic is passed as
// none, since there is no maximum to show beside "Offline".
void show_failure(const PingCardNodes& nodes, Ui& ui, const std::string& text) {
  const NodeId line = ui.text_node(text);
  ui.add_class(line, "server-failure");
  ui.set_style(line, "-fx-font-family: 'Monocraft'; -fx-font-size: 13px;");
  ui.replace_children(nodes.motd, {line});
  ui.set_text(nodes.players, "Offline");
  parts::players_graphic(ui, nodes.players, std::nullopt);
  ui.add_class(nodes.players, "server-dim");
  ui.set_text(nodes.ping, "\u2013");
  ui.add_class(nodes.ping, "server-dim");
  ui.set_opacity(nodes.icon, 0.45);
}

void show_answer(const PingCardNodes& nodes, Ui& ui, const widgets::ServerStatus& status) {
  const dori_net::net::pinger::PingResult& result = status.reply;
  std::string joined;
  // The runs are joined before trimming, so a message made up of several runs of spaces counts as
  // blank too. Its node is then hidden rather than left as an empty line, and the other branch
  // shows it again when a later ping brings text.
  for (const auto& run : result.motd) joined += run.text;
  if (dori::unicode_space::trim(joined).empty()) {
    ui.replace_children(nodes.motd, {});
    ui.set_visible(nodes.motd, false);
  } else {
    ui.replace_children(nodes.motd, motd_nodes(ui, result.motd));
    ui.set_visible(nodes.motd, true);
  }

  // The maximum is a label of its own, so it can be styled apart from the count. Set as the
  // graphic to the right of the text with no gap, it makes 12 of 100 read "12 / 100"; the spaces
  // come from this string.
  const NodeId max = ui.label(dori_ui::node::kLabel, "Label", {"label", "server-stat-max"},
                              " / " + discover::group_digits(result.players_max));
  parts::players_graphic(ui, nodes.players, max);
  ui.set_content_display(nodes.players, dori_ui::css::ContentDisplay::Right);
  ui.set_graphic_text_gap(nodes.players, 0);
  ui.set_text(nodes.players, discover::group_digits(result.players_online));

  show_latency(ui, nodes.ping, nodes.bars, result.latency_ms);

  ui.set_text(nodes.version, result.version_name);
  // A server without an icon gets the launcher's logo.
  ui.set_image(nodes.icon, status.favicon ? status.favicon : res::image("logo.png", 36, 36));
}

}  // namespace

std::vector<NodeId> motd_nodes(Ui& ui, const std::vector<dori_net::net::motd::Run>& runs) {
  std::vector<NodeId> out;
  out.reserve(runs.size());
  for (const auto& run : runs) {
    const NodeId text = ui.text_node(run.text);
    const std::uint32_t c = run.style.color;
    ui.set_fill(text, dori_ui::css::Paint{rgb(c)});
    ui.set_style(text, std::string("-fx-font-family: 'Monocraft'; -fx-font-size: 13px; -fx-font-weight: ") +
                           (run.style.bold ? "bold" : "normal") + "; -fx-font-style: " +
                           (run.style.italic ? "italic" : "normal") + ";");
    // The shadow is the run's colour with each channel cut to a quarter: 0xFF5555 gives 0x3F1515.
    // Shifting each channel on its own after masking keeps bits of one from running into the next.
    const std::uint32_t shadow = ((c >> 16 & 0xFF) >> 2) << 16 | ((c >> 8 & 0xFF) >> 2) << 8 | ((c & 0xFF) >> 2);
    ui.set_effect(text, std::make_shared<const dori_ui::css::Effect>(
                            dori_ui::css::Effect{dori_ui::css::Shadow{rgb(shadow), 0, 0, 1.5, 1.5, false}}));
    // Underline and strikethrough are written straight into the node's style rather than through
    // the style string, so the restyle and the repaint are asked for by hand.
    if (dori_ui::node::Node* n = ui.node(text)) {
      n->style.edit().underline = run.style.underlined;
      n->style.edit().strikethrough = run.style.strikethrough;
      ui.restyle(text);
      ui.request_paint(text);
    }
    out.push_back(text);
  }
  return out;
}

// The limits belong to the slower step: 59 ms lights four bars, 60 and 119 light three, 120 and
// above light two.
LatencyLook latency_look(std::uint64_t latency_ms) {
  if (latency_ms < 60) return {"server-ping-good", 4, "#7FEBBE"};
  if (latency_ms < 120) return {"server-ping-ok", 3, "#F2B64C"};
  return {"server-ping-bad", 2, "#FF6B6F"};
}

void show_latency(Ui& ui, NodeId ping, NodeId bars, std::uint64_t latency_ms) {
  // A ping may be shown again on the same card. Without this, going from 40 ms to 150 ms would
  // leave the good and the bad class on it together.
  for (const char* cls : {"server-ping-good", "server-ping-ok", "server-ping-bad"}) ui.remove_class(ping, cls);
  ui.set_text(ping, std::to_string(latency_ms) + " ms");
  const LatencyLook look = latency_look(latency_ms);
  ui.add_class(ping, look.cls);
  light_bars(ui, bars, look.bars, look.colour);
}

void show_ping_result(const PingCardNodes& nodes, Ui& ui, const PingOutcome& outcome,
                      const std::optional<Generation>& generation) {
  // The card may have been destroyed while the ping ran; its message node stands for the whole
  // card here.
  if (!ui.live(nodes.motd)) return;
  // A result counts only while the generation is still the one its ping started in: begun at 3
  // with the counter now at 4, it is dropped, so a slow old ping can't overwrite a newer one.
  // Without a generation there is no such test.
  if (generation && (!generation->current || *generation->current != generation->at_start)) return;
  if (!outcome) {
    show_failure(nodes, ui, outcome.error());
    return;
  }
  show_answer(nodes, ui, outcome.value());
}

}  // namespace dori_launcher::screens::servers
