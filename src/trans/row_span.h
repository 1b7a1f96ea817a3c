#pragma once

namespace trans {

// One run of pixels of a row: columns left ≤ x < right of row y.
struct RowSpan {
  int y = 0;
  int left = 0;
  int right = 0;
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

}  // namespace trans
