#pragma once
// The date picker: a text field for a month/day/year date with an arrow
// button that opens a month calendar below it.

#include <cstdint>
#include <optional>
#include <string_view>
#include <typeindex>

#include "dori/ui/node/node_id.hpp"
#include "dori/ui/pickers/combo_base.hpp"
#include "dori/ui/pickers/date.hpp"

namespace dori_ui::ui {
class Ui;
}

namespace dori_ui::pickers {

using node::NodeId;

// Kept in the picker's typed data.
struct DatePickerState {
  std::optional<Date> value;
  bool popup_showing = false;  // opened by the picker and not closed by it yet
  std::uint64_t popup = 0;
  NodeId display;
};

// Takes over the date typed into the field: a valid different date is set
// and announced, anything invalid shows the current value again.
void commit_date_text(ui::Ui& ui, NodeId picker);
// Opens the calendar below the picker, or closes the one it opened.
void toggle_date_popup(ui::Ui& ui, NodeId picker);
// Rebuilds the calendar box for one month.
void fill_calendar(ui::Ui& ui, NodeId picker, NodeId box, std::int32_t year, std::uint32_t month);
// A "<" or ">" button refilling the box `step` months away.
NodeId month_button(ui::Ui& ui, NodeId picker, NodeId box, std::int32_t year, std::uint32_t month,
                    std::string_view style_class, std::string_view text, std::int32_t step);

// The display field and the arrow button.
class DatePicker final : public FieldWithArrow {
 public:
  using FieldWithArrow::FieldWithArrow;

  std::type_index type_identity() const override { return typeid(DatePicker); }
  std::optional<double> min_width(ui::Ui& ui, NodeId node, double height) override;
  std::optional<double> pref_width(ui::Ui& ui, NodeId node, double height) override;
};

}  // namespace dori_ui::pickers
