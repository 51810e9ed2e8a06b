#include "dori/launcher/screens/servers/dialogs.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "dori/launcher/app/app.hpp"
#include "dori/launcher/app/dialogs.hpp"
#include "dori/launcher/common/log.hpp"
#include "dori/launcher/common/res.hpp"
#include "dori/launcher/screens/profile/tabs.hpp"
#include "dori/launcher/screens/servers/card.hpp"
#include "dori/launcher/screens/servers/motd.hpp"
#include "dori/launcher/screens/servers/page.hpp"
#include "dori/launcher/widgets/alert.hpp"
#include "dori/launcher/widgets/held_animations.hpp"
#include "dori/ui/anim/animation.hpp"
#include "dori/ui/css/values.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/layout/area.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/node/node.hpp"
#include "dori/ui/ui/ui.hpp"
#include "dori/unicode_space.hpp"
#include "parts.hpp"

namespace dori_launcher::screens::servers {
namespace {

using dori_core::instance::Instance;
using dori_core::settings::SavedServer;
using dori_ui::css::Pos;
using dori_ui::ui::Ui;
namespace dialog = dori_ui::dialog;

using dori_ui::layout::kUnbounded;
constexpr double kPreviewIcon = 48;

using parts::label;

NodeId field_box(Ui& ui, std::string_view caption, NodeId field) {
  return ui.vbox({label(ui, {"field-label"}, caption), field}, 6);
}

// What the preview's closures share; owned by them, so by the card's nodes.
struct Preview {
  NodeId address;
  NodeId port;
  NodeId name;
  PingCardNodes nodes;
  std::shared_ptr<std::uint64_t> generation = std::make_shared<std::uint64_t>(0);
  widgets::AnimationSlot delay = std::make_shared<std::optional<std::size_t>>();
};

void show_preview_idle(const PingCardNodes& nodes, Ui& ui, const std::optional<std::string>& message, NodeId name,
                       std::string_view name_text) {
  ui.set_text(name, name_text);
  ui.set_text(nodes.version, "");
  NodeId line;
  if (message) {
    line = ui.text_node(*message);
    ui.set_fill(line, dori_ui::css::Paint{theme_text_colour()});
    ui.set_opacity(line, 0.6);
  } else {
    line = pinging_text(ui);
  }
  ui.replace_children(nodes.motd, {line});
  ui.set_visible(nodes.motd, true);
  for (const NodeId value : {nodes.players, nodes.ping}) ui.set_text(value, "\u2013");
  parts::players_graphic(ui, nodes.players, std::nullopt);
  for (const char* cls : {"server-ping-good", "server-ping-ok", "server-ping-bad", "server-dim"}) {
    ui.remove_class(nodes.ping, cls);
  }
  ui.remove_class(nodes.players, "server-dim");
  light_bars(ui, nodes.bars, 0, kDimBar);
  ui.set_image(nodes.icon, res::image("logo.png", 36, 36));
  ui.set_opacity(nodes.icon, 0.45);
}

void start_preview_ping(Ui& ui, const Preview& p) {
  if (!ui.live(p.nodes.motd)) return;
  const auto target = preview_address(ui.text(p.address), ui.text(p.port));
  if (!target) return;
  const Generation generation{p.generation, *p.generation};
  show_pinging(ui, p.nodes);
  ping_address(ui, target->host, target->port, [nodes = p.nodes, generation](Ui& u, PingOutcome outcome) {
    show_ping_result(nodes, u, outcome, generation);
  });
}

void refresh_preview(Ui& ui, const Preview& p) {
  ++*p.generation;
  if (*p.delay) {
    ui.stop_animation(**p.delay);
    ui.reset_animation(**p.delay);
  }
  const std::string address = ui.text(p.address);
  const std::string_view trimmed = dori::unicode_space::trim(address);
  const auto target = preview_address(address, ui.text(p.port));
  if (!target) {
    if (trimmed.empty()) {
      show_preview_idle(p.nodes, ui, "Type an address to see the server here", p.name, "New server");
    } else {
      show_preview_idle(p.nodes, ui, "That isn't a valid address", p.name, trimmed);
    }
    return;
  }
  const std::string name = target->port == 25565 ? target->host : target->host + ":" + std::to_string(target->port);
  show_preview_idle(p.nodes, ui, std::nullopt, p.name, name);
  if (*p.delay) {
    ui.reset_animation(**p.delay);
    ui.play(**p.delay);
  }
}

// The result handler of a form dialog: acts once, for its OK button only.
using FormAction = std::function<void(Ui&, const FormValues&)>;
void on_form_result(dialog::DialogHandle& handle, const ServerForm& form, const std::string& ok, FormAction act) {
  auto once = std::make_shared<bool>(false);
  *handle.on_result = [form, ok, act = std::move(act), once](Ui& u, const dialog::DialogResult& result) {
    if (result != dialog::DialogButton{ok, 'O'} || std::exchange(*once, true)) return;
    const auto values =
        form_values(u.text(form.name), u.text(form.address), u.text(form.port), u.selected_index(form.profile),
                    form.profiles);
    if (values) act(u, *values);
  };
}

dialog::DialogHandle show_form(Ui& ui, std::string_view title, const ServerForm& form, const std::string& ok,
                               FormAction act) {
  dialog::DialogSpec spec;
  spec.title = std::string(title);
  spec.header = std::string(title);
  spec.custom_content = form.content;
  spec.buttons = {{"Cancel", 'C'}, {ok, 'O'}};
  dialog::DialogHandle handle = dialog::build(ui, spec);
  on_form_result(handle, form, ok, std::move(act));
  app::show_over_shell(ui, handle);
  return handle;
}

void on_add_result(Ui& ui, const FormValues& values) {
  change_servers(ui, [values](const std::filesystem::path& data_dir) { return add_server(data_dir, values); },
                 "save the server", true);
}

}  // namespace

std::optional<std::uint16_t> read_u16(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.size() > 5) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

std::optional<PreviewTarget> preview_address(std::string_view address, std::string_view port) {
  const std::string_view trimmed = dori::unicode_space::trim(address);
  if (trimmed.empty()) return std::nullopt;
  const std::uint16_t field_port = read_u16(dori::unicode_space::trim(port)).value_or(25565);
  if (dori::unicode_space::split(trimmed).size() != 1) return std::nullopt;
  const std::size_t last = trimmed.rfind(':');
  if (last == std::string_view::npos || last == 0 || trimmed.find(':') != last) {
    return PreviewTarget{std::string(trimmed), field_port};
  }
  const auto typed = read_u16(trimmed.substr(last + 1));
  if (!typed) return std::nullopt;
  return PreviewTarget{std::string(trimmed.substr(0, last)), *typed};
}

NodeId live_preview(Ui& ui, NodeId address_field, NodeId port_field) {
  const parts::IconBox icon = parts::icon_box(ui, kPreviewIcon, 10);

  const NodeId name = label(ui, {"server-name"}, "");
  ui.set_min_width(name, 0);
  const NodeId version = label(ui, {"server-version"}, "");
  ui.set_min_width(version, 0);
  const NodeId name_row = ui.hbox({name, version}, 10);
  ui.set_alignment(name_row, Pos::CenterLeft);
  const NodeId motd = parts::motd_flow(ui);
  if (dori_ui::node::Node* n = ui.node(motd)) n->style.edit().line_spacing = 1;
  const NodeId column = ui.vbox({name_row, motd}, 6);
  ui.set_hgrow(column, instance::kGrowAlways);
  ui.set_min_width(column, 0);

  const parts::Stats stats = parts::stats(ui, "\u2013", 92, 76);
  const NodeId row = ui.hbox({icon.box, column, stats.row}, 14);
  ui.set_alignment(row, Pos::CenterLeft);
  const NodeId card = ui.vbox({row}, 0);
  ui.add_class(card, "server-card");

  auto p = std::make_shared<Preview>();
  p->address = address_field;
  p->port = port_field;
  p->name = name;
  p->nodes = PingCardNodes{motd, stats.players, stats.ping, stats.bars, version, icon.picture};
  const std::size_t delay = ui.add_animation(dori_ui::anim::AnimationKind::Pause, {}, {}, kPreviewPauseMs);
  *p->delay = delay;
  std::weak_ptr<Preview> weak = p;
  ui.animation(delay)->set_on_finished(dori_ui::anim::make_action([weak](Ui& u) {
    if (const auto live = weak.lock()) start_preview_ping(u, *live);
  }));
  widgets::hold_for(ui, card, {p->delay});
  for (const NodeId field : {address_field, port_field}) {
    ui.on(field, dori_ui::event::kTextChanged, [p](Ui& u, NodeId) { refresh_preview(u, *p); });
  }
  refresh_preview(ui, *p);
  return card;
}

std::string launch_with_item(const Instance& profile) {
  return profile.name.value_or("") + "  (Minecraft " + profile.mc_version.value_or("") + ")";
}

ServerForm server_form(Ui& ui, const SavedServer* initial) {
  ServerForm form;
  form.profiles = app::app()->play_data()->profiles;  // as the Play data read them on a worker
  std::vector<std::string> items{"None - just save the address"};
  std::size_t selected = 0;
  for (std::size_t i = 0; i < form.profiles.size(); ++i) {
    items.push_back(launch_with_item(form.profiles[i]));
    if (selected == 0 && initial && initial->instance_id && form.profiles[i].id == initial->instance_id) {
      selected = i + 1;
    }
  }
  form.profile = ui.combo_box(items);
  ui.select(form.profile, selected);
  ui.set_max_width(form.profile, kUnbounded);

  const auto text_field = [&ui](std::string_view text, std::string_view prompt) {
    const NodeId field = ui.text_field(text, false, "text-field", "TextField");
    ui.set_input_prompt(field, prompt);
    return field;
  };
  const std::string port = !initial || initial->port < 1 ? "25565" : std::to_string(initial->port);
  form.name = text_field(initial ? initial->name.value_or("") : "", "Display name, e.g. My Server");
  form.address = text_field(initial ? initial->host : "", "play.example.net");
  form.port = text_field(port, "25565");
  ui.set_pref_width(form.port, 96);

  const NodeId address_box = field_box(ui, "Address", form.address);
  ui.set_hgrow(address_box, instance::kGrowAlways);
  const NodeId address_row = ui.hbox({address_box, field_box(ui, "Port", form.port)}, 10);
  form.preview = live_preview(ui, form.address, form.port);
  form.content = ui.vbox({field_box(ui, "Name", form.name), address_row, form.preview,
                          field_box(ui, "Launch with", form.profile)},
                         18);
  ui.set_padding(form.content, {4, 0, 4, 0});
  ui.set_pref_width(form.content, 440);
  return form;
}

void on_smoke_dialog_result(Ui&, const FormValues& values) {
  const dori_core::settings::SavedServer server = entered_server(values);
  log_info("Scripted run: the Add dialog read " + server.host + ":" + std::to_string(server.port) +
           " (nothing is stored)");
}

dialog::DialogHandle add_server_dialog(Ui& ui) {
  const FormAction act = app::app()->scripted() ? FormAction(&on_smoke_dialog_result) : FormAction(&on_add_result);
  return show_form(ui, "Add Server", server_form(ui, nullptr), "Add server", act);
}

dialog::DialogHandle edit_server_dialog(const SavedServer& server, Ui& ui) {
  const std::string ok = dori::unicode_space::trim(server.host).empty() ? "Add server" : "Save";
  return show_form(ui, "Edit Server", server_form(ui, &server), ok, [server](Ui& u, const FormValues& values) {
    change_servers(
        u, [server, values](const std::filesystem::path& data_dir) { return edit_server(data_dir, server, values); },
        "save the server", true);
  });
}

dialog::DialogHandle confirm_remove(const SavedServer& server, Ui& ui) {
  dialog::DialogSpec spec = widgets::alert(ui, 3);
  spec.title = "Remove server?";
  spec.header = "Remove \"" + server.name.value_or("") + "\"?";
  spec.content = "It's only removed from this list - you can add it again any time.";
  dialog::DialogHandle handle = dialog::build(ui, spec);
  *handle.on_result = [id = server.id](Ui& u, const dialog::DialogResult& result) {
    if (result != dialog::DialogButton{"OK", 'O'}) return;
    change_servers(u, [id](const std::filesystem::path& data_dir) { return remove_server(data_dir, id); },
                   "remove the server", true);
  };
  app::show_over_shell(ui, handle);
  return handle;
}

}  // namespace dori_launcher::screens::servers
