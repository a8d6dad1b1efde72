#pragma once
// Errors of the package manager. Every failure that a user, a file or a peer
// can cause is thrown as a `PmError`: a variant name (the error type and its
// variant, e.g. "LockValidationError::UnsatisfiedUsage"), the display text and
// an optional cause, so that callers can print the whole chain. Internal
// faults are `std::logic_error`s whose message begins "BUG: ".
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace pelmar_core {

class PmError : public std::runtime_error {
public:
    PmError(std::string kind, std::string message, std::shared_ptr<PmError> cause = nullptr)
        : std::runtime_error(message), kind_(std::move(kind)), cause_(std::move(cause)) {}

    // "Type::Variant" of the error.
    const std::string& kind() const noexcept { return kind_; }
    const std::shared_ptr<PmError>& cause() const noexcept { return cause_; }

    // Named fields of the variant (path, url, scheme, ...), for callers that
    // need them and for the Python attributes.
    std::map<std::string, std::string> fields;

    PmError& with(std::string key, std::string value) {
        fields[std::move(key)] = std::move(value);
        return *this;
    }

private:
    std::string kind_;
    std::shared_ptr<PmError> cause_;
};

// The message chain: the error's text, then one "  caused by: " line per cause.
std::string format_error_chain(const PmError& error);
// The one-line form: the top message, then each cause preceded by ": ".
std::string alternate_error_text(const PmError& error);

[[noreturn]] void internal_error(const std::string& what);

}  // namespace pelmar_core
