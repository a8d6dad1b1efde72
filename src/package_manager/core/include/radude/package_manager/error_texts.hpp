#pragma once
// The display texts of the package manager's error enumerations, in one
// table: "Type::Variant" -> message format. `make_error` fills the format
// with the arguments in order and attaches the cause.
#include <array>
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

// The KPAR check error: its 28 variant names in order, whether one carries
// a cause (the path error, the symbol extraction error, the identifier error
// or the records' validation error), and its values ("KparCheckError::X").
const std::array<std::string_view, 28>& kpar_check_error_variants();
bool kpar_check_error_has_cause(std::string_view variant);
PmError kpar_check_error(std::string_view variant, const std::vector<std::string>& arguments, std::shared_ptr<PmError> cause = nullptr);
// A source file whose extension does not fit the metamodel (".sysml" for
// SysML, ".kerml" for KerML).
PmError kpar_incorrect_file_format(const std::string& path, const std::string& metamodel_iri, bool sysml);
// Symbol names as a bracketed list of double-quoted, escaped strings
// separated by ", " (the exported-symbol message).
std::string quoted_list(const std::vector<std::string>& items);

}  // namespace pelmar_core
