// Thread names and raw standard-stream descriptors.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace radude {

// Names the calling thread (best effort; the result is the platform's code,
// 0 on success). Names longer than the platform allows are cut at a
// character boundary.
std::int32_t set_thread_name(std::string_view name);

bool stdout_is_terminal();
bool stderr_is_terminal();
bool is_terminal(int fd);
int descriptor_of(std::FILE* stream);
int duplicate_descriptor(int fd);  // new descriptor or -1
bool redirect_descriptor(int source, int target);
bool close_descriptor(int fd);
int write_descriptor(int fd, const char* bytes, std::uint32_t length);  // count or -1
bool is_standard_descriptor(int fd);

}  // namespace radude
