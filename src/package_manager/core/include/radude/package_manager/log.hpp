#pragma once
// Log records of the package manager: a level, the target (the module path,
// e.g. "pelmar_core::lock") and the message. One process-wide sink receives
// them; until one is installed they are dropped. The Python module installs
// a bridge to Python's `logging`; tests install a collector.
#include <functional>
#include <string>
#include <string_view>

namespace pelmar_core::log {

enum class Level { Trace, Debug, Info, Warn, Error };

using Sink = std::function<void(Level, std::string_view target, std::string_view message)>;
using Enabled = std::function<bool(Level, std::string_view target)>;

// Installs the sink when none is installed yet; gives false otherwise.
bool try_install(Sink sink, Enabled enabled = {});
// Replaces the sink (tests).
void replace(Sink sink, Enabled enabled = {});
bool enabled(Level level, std::string_view target);
void emit(Level level, std::string_view target, std::string_view message);

inline void warn(std::string_view target, std::string_view message) { emit(Level::Warn, target, message); }
inline void debug(std::string_view target, std::string_view message) { emit(Level::Debug, target, message); }
inline void info(std::string_view target, std::string_view message) { emit(Level::Info, target, message); }

}  // namespace pelmar_core::log
