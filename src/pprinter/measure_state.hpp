#pragma once
// The context of one fits test of the printer.
#include <radude/pprinter/print.hpp>

#include <limits>

namespace radude::pprinter {

struct Printer::MeasureState {
  static constexpr std::int64_t kUnlimited = std::numeric_limits<std::int64_t>::max();

  MeasureState(std::int64_t remaining_, bool suffix_pending_, bool must_be_flat_, const PrintCtx& ctx_)
      : remaining(remaining_), suffix_pending(suffix_pending_), must_be_flat(must_be_flat_), ctx(ctx_) {}

  // Columns left on the line; kUnlimited means no limit.
  std::int64_t remaining;
  // A line suffix has been met, or was pending before the test.
  bool suffix_pending;
  // A group that must break makes the test fail.
  bool must_be_flat;
  PrintCtx ctx;
};

}  // namespace radude::pprinter
