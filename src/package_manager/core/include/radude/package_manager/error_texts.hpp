#pragma once
// The display texts of the package manager's error enumerations, in one
// table: "Type::Variant" -> message format. `make_error` fills the format
// with the arguments in order and attaches the cause.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "radude/package_manager/error.hpp"
#include "radude/package_manager/model.hpp"

namespace pelmar_core {

// Throws std::logic_error ("BUG: ...") for a name that is not in the table.
PmError make_error(std::string_view kind, const std::vector<std::string>& arguments, std::shared_ptr<PmError> cause = nullptr);

// A usage in messages: "IRI `x` (1.0.0)", "`p/n` from `base/dir`" and the like.
std::string usage_display(const model::InterchangeProjectUsageRaw& usage, const std::string* base_path);

// The KPAR check error: its variant names, and whether one carries a cause.
bool kpar_check_error_has_cause(std::string_view variant);

}  // namespace pelmar_core
