// Real input files for the oracle tests, found on this machine.
#pragma once

#include <string>
#include <vector>

namespace gg_test {

// Up to `limit` files of the language, spread evenly over what the machine
// has, in a stable order.
std::vector<std::string> oracle_inputs(const std::string &language, size_t limit);

std::string read_file(const std::string &path);

}  // namespace gg_test
