#pragma once
// Sends the package manager's log records to Python's `logging`: the logger
// named after the record's target ("::" becomes "."), when it is enabled for
// the record's level.
namespace pelmar_py {

// Installs the bridge unless a logger is installed already.
void install_log_bridge();

}  // namespace pelmar_py
