#pragma once
// Facts about the machine for crash reports, read from /proc, /sys, uname and
// /etc/os-release while a report is written. What cannot be read stays at its
// default (-1 for numbers, empty for texts). Memory-module serial numbers are
// never gathered.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace radude::crash_reports {

struct CpuInfo {
  std::int32_t id = 0;
  std::string model;
  std::string vendor;
  std::int32_t physical_cores = -1;
  std::int32_t logical_cores = -1;
  std::int64_t max_clock_mhz = -1;
  std::int64_t regular_clock_mhz = -1;
  // Bytes.
  std::int64_t l1_cache_size = -1;
  std::int64_t l2_cache_size = -1;
  std::int64_t l3_cache_size = -1;
};

struct OsInfo {
  std::string name;
  std::string build_number;
  std::string kernel_version;
  bool is_32bit = false;
  bool is_64bit = false;
  bool is_little_endian = true;
};

struct GpuInfo {
  std::string vendor;
  std::string name;
  std::string driver_version;
  std::int64_t memory_bytes = 0;
  std::int64_t frequency_mhz = 0;
  std::int32_t cores = 0;
  std::int32_t id = 0;
  std::string vendor_id;
  std::string device_id;
};

struct MemoryModule {
  std::int32_t id = 0;
  std::string vendor;
  std::string name;
  std::string model;
  std::int64_t total_bytes = -1;
  std::int64_t frequency_hz = -1;
};

struct MemoryInfo {
  std::vector<MemoryModule> modules;
  // The installed memory as the kernel reports it; -1 when unknown.
  std::int64_t physical_bytes = -1;
};

std::vector<CpuInfo> query_cpus();
// Current clock of every logical processor, in MHz (-1 where unknown).
std::vector<std::int64_t> thread_clock_speeds_mhz(const CpuInfo& cpu);
// Busy fraction of every logical processor since boot (1.0 is 100 %).
std::vector<double> thread_utilisations(const CpuInfo& cpu);
OsInfo query_os();
std::vector<GpuInfo> query_gpus();
MemoryInfo query_memory();
// The sum over the modules; the kernel's total when no module is known.
std::int64_t total_memory_bytes(const MemoryInfo& memory);
std::int64_t free_memory_bytes();
std::int64_t available_memory_bytes();

// Parsers of the /proc texts, exposed for tests.
std::vector<CpuInfo> parse_cpuinfo(std::string_view text);
std::int64_t parse_meminfo_bytes(std::string_view text, std::string_view key);
std::vector<double> parse_stat_utilisations(std::string_view text);
std::string parse_os_release_name(std::string_view text);

}  // namespace radude::crash_reports
