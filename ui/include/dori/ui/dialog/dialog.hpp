#pragma once
// In-window dialogs: a pane with a header, a content text or node and a bar
// of ordered buttons, shown as a popup over a window behind a modal scrim.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "dori/ui/dialog/button_order.hpp"
#include "dori/ui/node/custom.hpp"
#include "dori/ui/node/node_id.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::dialog {

using node::NodeId;

// The width the content text wraps at, and a header beside narrower content.
inline constexpr double kContentWidth = 360.0;

// 0 none, 1 information, 2 warning, 3 confirmation, 4 and above error.
using AlertKind = std::uint8_t;

struct DialogSpec {
  std::string title;  // for the caller; the pane shows no title
  std::vector<DialogButton> buttons;
  std::vector<std::string> classes;
  std::optional<std::string> header;  // shown when not empty
  std::optional<std::string> content;
  std::optional<NodeId> custom_content;  // shown in place of the content text
  std::optional<NodeId> graphic;
  AlertKind kind = 0;
};

// A button of the bar, in bar order.
struct BarButton {
  std::string label;
  char code = 'U';
  NodeId node;
};

// The pressed button, or nothing when the dialog closed without one.
using DialogResult = std::optional<DialogButton>;
using ResultCallback = std::function<void(ui::Ui&, DialogResult)>;
// Answers whether the press may close the dialog.
using ButtonCallback = std::function<bool(ui::Ui&, const DialogButton&)>;

using PopupCell = std::shared_ptr<std::optional<std::uint64_t>>;
using ResultCell = std::shared_ptr<std::optional<ResultCallback>>;
using ButtonCell = std::shared_ptr<std::shared_ptr<const ButtonCallback>>;

// What build hands back. The shared parts are also held by the dialog's
// own handlers, so the dialog keeps working after the handle is dropped.
struct DialogHandle {
  std::shared_ptr<const std::vector<BarButton>> buttons;
  PopupCell popup;        // the open popup, empty until shown and after closing
  ResultCell on_result;   // called once, with the result
  ButtonCell on_button;   // set by the caller to veto closing
  NodeId pane;
  NodeId content;  // the custom content, else the content label
  std::optional<NodeId> header_label;

  // The first bar button with that code and exactly that label.
  std::optional<NodeId> button(std::string_view label, char code) const;
  // The first bar button whose code passes the test.
  std::optional<NodeId> first_button(bool (*test)(char)) const;
};

// Builds the pane; nothing is shown yet.
DialogHandle build(ui::Ui& ui, const DialogSpec& spec);
// Opens the dialog centred over the window, with its entrance animation;
// the pane is at most the window's height.
void show(ui::Ui& ui, std::size_t window, DialogHandle& handle);

struct Dialog {
  // Closes the popup when one is open and reports the result once; a
  // second call does nothing.
  static void close(const PopupCell& popup, const ResultCell& on_result, ui::Ui& ui, DialogResult result);
};

// Sets the default flag and the "default" pseudo-class of a button.
void mark_default(ui::Ui& ui, NodeId button);
// Sets the cancel flag and the "cancel" pseudo-class of a button.
void mark_cancel(ui::Ui& ui, NodeId button);
// For a form that is no dialog (a card over the window, a small window of
// its own): the focus to its first text field in Tab order, else to its
// first shown default button, else to `root`.
void focus_first(ui::Ui& ui, NodeId root);
// The form's keys, as a dialog has them: Enter presses its first shown
// default button (a focused button answers Enter itself), Escape its first
// shown cancel button, and Tab keeps the focus among the nodes under `root`.
void install_form_keys(ui::Ui& ui, NodeId root);
// Grows the row's buttons to the widest preferred width, 70 at least.
void equalize_buttons(ui::Ui& ui, NodeId row);

// The dialog pane: header panel, graphic (without header), content, bar.
class PaneLayout final : public node::Custom {
 public:
  PaneLayout(std::optional<NodeId> header, std::optional<NodeId> graphic, NodeId header_panel, NodeId content,
             NodeId button_bar)
      : header_(header), graphic_(graphic), header_panel_(header_panel), content_(content), button_bar_(button_bar) {}

  std::type_index type_identity() const override { return typeid(PaneLayout); }
  bool draws_with_time() const override { return false; }  // nothing of its own
  void layout_children(ui::Ui& ui, NodeId node) override;
  std::optional<double> min_width(ui::Ui& ui, NodeId node, double height) override;
  std::optional<double> min_height(ui::Ui& ui, NodeId node, double width) override;
  std::optional<double> pref_width(ui::Ui& ui, NodeId node, double height) override;
  std::optional<double> pref_height(ui::Ui& ui, NodeId node, double width) override;
  // Puts the content text in a vertical scroll pane in its place, for a
  // pane taller than its window; a custom content stays as it is.
  void scroll_content(ui::Ui& ui, NodeId pane);

 private:
  double width_of(ui::Ui& ui, NodeId node, int which);
  double height_of(ui::Ui& ui, NodeId node, int which, double width);

  std::optional<NodeId> header_;
  std::optional<NodeId> graphic_;
  NodeId header_panel_;
  NodeId content_;
  NodeId button_bar_;
};

// The button bar: one row, its buttons of equal width.
class ButtonBarLayout final : public node::Custom {
 public:
  explicit ButtonBarLayout(NodeId row) : row_(row) {}

  std::type_index type_identity() const override { return typeid(ButtonBarLayout); }
  bool draws_with_time() const override { return false; }  // nothing of its own
  void layout_children(ui::Ui& ui, NodeId node) override;
  std::optional<double> min_width(ui::Ui& ui, NodeId node, double height) override;
  std::optional<double> min_height(ui::Ui& ui, NodeId node, double width) override;
  std::optional<double> pref_width(ui::Ui& ui, NodeId node, double height) override;
  std::optional<double> pref_height(ui::Ui& ui, NodeId node, double width) override;

 private:
  NodeId row_;
};

}  // namespace dori_ui::dialog
