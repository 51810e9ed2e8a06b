#pragma once

namespace dori_ui::css {

// Where a left-to-right scan of a value stands: inside a quote (only the
// same quote character closes it) and how deep in parentheses (a stray ")"
// takes the depth below zero).
struct Nesting {
  char quote = 0;
  long depth = 0;

  // Whether a separator or blank at this point splits the text.
  bool top_level() const { return quote == 0 && depth == 0; }

  void step(char c) {
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    }
  }
};

}  // namespace dori_ui::css
