#include "radude/package_manager/log.hpp"

#include <mutex>

namespace pelmar_core::log {

namespace {
std::mutex mutex;
Sink current_sink;
Enabled current_enabled;
}  // namespace

bool try_install(Sink sink, Enabled is_enabled) {
    std::lock_guard lock(mutex);
    if (current_sink) return false;
    current_sink = std::move(sink);
    current_enabled = std::move(is_enabled);
    return true;
}

void replace(Sink sink, Enabled is_enabled) {
    std::lock_guard lock(mutex);
    current_sink = std::move(sink);
    current_enabled = std::move(is_enabled);
}

bool enabled(Level level, std::string_view target) {
    Enabled check;
    {
        std::lock_guard lock(mutex);
        if (!current_sink) return false;
        check = current_enabled;
    }
    return !check || check(level, target);
}

void emit(Level level, std::string_view target, std::string_view message) {
    Sink sink;
    {
        std::lock_guard lock(mutex);
        sink = current_sink;
    }
    if (sink) sink(level, target, message);
}

}  // namespace pelmar_core::log
