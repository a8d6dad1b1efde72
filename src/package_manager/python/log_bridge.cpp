#include "log_bridge.hpp"

#include <pybind11/pybind11.h>

#include <string>

#include "radude/package_manager/log.hpp"

namespace py = pybind11;
using pelmar_core::log::Level;

namespace pelmar_py {

namespace {
int python_level(Level level) {
    switch (level) {
    case Level::Trace: return 5;
    case Level::Debug: return 10;
    case Level::Info: return 20;
    case Level::Warn: return 30;
    case Level::Error: return 40;
    }
    return 20;
}

std::string logger_name(std::string_view target) {
    std::string name(target);
    for (std::size_t at; (at = name.find("::")) != std::string::npos;) name.replace(at, 2, ".");
    return name;
}

py::object logger_for(std::string_view target) { return py::module_::import("logging").attr("getLogger")(logger_name(target)); }
}  // namespace

void install_log_bridge() {
    pelmar_core::log::try_install(
        [](Level level, std::string_view target, std::string_view message) {
            if (!Py_IsInitialized()) return;
            py::gil_scoped_acquire gil;
            try {
                auto logger = logger_for(target);
                int lvl = python_level(level);
                if (!logger.attr("isEnabledFor")(lvl).cast<bool>()) return;
                auto record = logger.attr("makeRecord")(logger.attr("name"), lvl, "", 0, py::str(std::string(message)), py::tuple(), py::none());
                logger.attr("handle")(record);
            } catch (const py::error_already_set& e) {
                // A failing handler must not break the operation that logs.
                PyErr_Clear();
            }
        },
        [](Level level, std::string_view target) {
            if (!Py_IsInitialized()) return false;
            py::gil_scoped_acquire gil;
            try {
                return logger_for(target).attr("isEnabledFor")(python_level(level)).cast<bool>();
            } catch (const py::error_already_set&) {
                PyErr_Clear();
                return false;
            }
        });
}

}  // namespace pelmar_py
