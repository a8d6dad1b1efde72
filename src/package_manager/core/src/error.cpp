#include "radude/package_manager/error.hpp"

namespace pelmar_core {

std::string format_error_chain(const PmError& error) {
    std::string text = error.what();
    bool first = true;
    for (auto cause = error.cause(); cause; cause = cause->cause()) {
        if (first) text += '\n';
        first = false;
        text += "  caused by: ";
        text += cause->what();
        text += '\n';
    }
    return text;
}

std::string alternate_error_text(const PmError& error) {
    std::string text = error.what();
    for (auto cause = error.cause(); cause; cause = cause->cause()) {
        text += ": ";
        text += cause->what();
    }
    return text;
}

void internal_error(const std::string& what) { throw std::logic_error("BUG: " + what); }

}  // namespace pelmar_core
