// The post editor's Basics section: title, summary, tag, version, accent
// colour and the pinned flag, each written into the working post as it
// changes.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "dori/launcher/screens/news/editor.hpp"
#include "dori/launcher/screens/news/news_ui/reading.hpp"
#include "dori/launcher/widgets/color_field.hpp"
#include "dori/launcher/widgets/selected.hpp"
#include "dori/launcher/widgets/small.hpp"
#include "dori/ui/event/event_kind.hpp"
#include "dori/ui/node/kind.hpp"
#include "dori/ui/pickers/color_picker.hpp"
#include "dori/ui/ui/ui.hpp"
#include "screens/news/editor/fields.hpp"

namespace dori_launcher::screens::news::editor {

using dori_ui::ui::Ui;
using dori_ui::color::Color;

namespace {

constexpr const char* kTags[] = {"Update", "News", "Event", "Community", "Sneak peek", "Fix"};
constexpr const char* kNoAccent = "#ff4444";

// A field's label over the field.
NodeId labelled(Ui& ui, const char* label, NodeId field) {
  return ui.vbox({widgets::text_label(ui, "news-field-label", label), field}, 4);
}

Color field_color(const Ui& ui, NodeId field) {
  const auto data = ui.data_of<dori_ui::pickers::ColorPickerState>(field);
  return data ? data->color : Color{1, 1, 1, 1};
}

NodeId tag_box(Ui& ui, const State& state) {
  const NodeId combo = ui.combo_box(std::vector<std::string>(std::begin(kTags), std::end(kTags)));
  ui.set_combo_editable(combo);
  ui.set_combo_value(combo, news_ui::text_key(state->post, "tag").value_or("Update"));
  ui.set_pref_width(combo, 150);
  ui.on(combo, dori_ui::event::kValueChanged, [state](Ui& u, NodeId n) {
    if (const dori_ui::node::SharedText value = u.combo_value(n)) set_post_key(u, state, "tag", std::string(*value));
  });
  return combo;
}

NodeId accent_row(Ui& ui, const State& state) {
  const std::optional<std::string> accent = news_ui::accent_color(news_ui::text_key(state->post, "accent"));
  const NodeId field = dori_color_picker::color_field(ui, Color::parse(accent.value_or(kNoAccent)));
  ui.add_class(field, "button");
  const NodeId theme = ui.check_box("Theme color");
  ui.set_selected(theme, !accent);
  ui.set_disable(field, !accent);
  dori_color_picker::add_listener(ui, field, [state](Ui& u, const Color& c) {
    set_post_key(u, state, "accent", color_hex(c));
  });
  ui.on(theme, dori_ui::event::kSelectedChanged, [state, field](Ui& u, NodeId box) {
    const bool themed = widgets::is_selected(u, box);
    u.set_disable(field, themed);
    set_post_key(u, state, "accent", themed ? std::nullopt : std::optional(color_hex(field_color(u, field))));
  });
  const NodeId row = ui.hbox({labelled(ui, "Accent", field), theme}, 10);
  ui.set_alignment(row, dori_ui::css::Pos::BottomLeft);
  return row;
}

}  // namespace

NodeId post_text_field(Ui& ui, const State& state, std::string_view prompt, const char* key) {
  const NodeId field = ui.text_field(news_ui::text_key(state->post, key).value_or(""), false, "text-field", "TextField");
  ui.set_input_prompt(field, prompt);
  ui.on(field, dori_ui::event::kTextChanged, [state, key](Ui& u, NodeId n) { set_post_key(u, state, key, u.text(n)); });
  return field;
}

void set_rows(Ui& ui, NodeId area, std::uint32_t rows) {
  if (dori_ui::node::Node* n = ui.node(area)) {
    if (auto* input = n->kind.get<dori_ui::node::TextInputData>()) input->rows = rows;
  }
  ui.set_wrap_text(area, true);
}

void set_post_key(Ui& ui, const State& state, const char* key, const std::optional<std::string>& value) {
  if (value) {
    if (!state->post.is_object()) state->post = Json::object();
    state->post[key] = *value;
  } else if (state->post.is_object()) {
    state->post.erase(key);
  }
  schedule_preview(ui, state);
}

std::string color_hex(const Color& color) {
  const auto channel = [](double c) { return std::clamp(static_cast<int>(std::floor(c * 255 + 0.5)), 0, 255); };
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", channel(color.red), channel(color.green), channel(color.blue));
  return text;
}

void basics_editor(Ui& ui, const State& state) {
  const NodeId title = post_text_field(ui, state, "Title - e.g. \"Dori Client 0.8.4 is here\"", "title");
  const NodeId summary =
      ui.text_field(news_ui::text_key(state->post, "summary").value_or(""), true, "text-area", "TextArea");
  ui.set_input_prompt(summary, "One or two sentences for the banner and the post card");
  set_rows(ui, summary, 2);
  ui.on(summary, dori_ui::event::kTextChanged,
        [state](Ui& u, NodeId n) { set_post_key(u, state, "summary", u.text(n)); });
  const NodeId version = post_text_field(ui, state, "Version (optional)", "version");
  ui.set_pref_width(version, 130);
  const NodeId pinned = ui.check_box("Pin to the top of the banner (unpins the post pinned before)");
  ui.set_selected(pinned, news_ui::flag_key(state->post, "pinned"));
  ui.on(pinned, dori_ui::event::kSelectedChanged, [state](Ui& u, NodeId box) {
    if (!state->post.is_object()) state->post = Json::object();
    state->post["pinned"] = widgets::is_selected(u, box);
    schedule_preview(u, state);
  });
  const NodeId tag_version =
      ui.hbox({labelled(ui, "Tag", tag_box(ui, state)), labelled(ui, "Version", version)}, 10);
  const NodeId fields = ui.vbox({title, summary, tag_version, accent_row(ui, state), pinned}, 10);
  const NodeId section = ui.vbox({widgets::text_label(ui, "section-label", "Basics"), fields}, 10);
  ui.add_class(section, "news-editor-section");
  ui.replace_children(state->basics_holder, {section});
}

}  // namespace dori_launcher::screens::news::editor
