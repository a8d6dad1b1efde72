// The system-information block of crash reports, gathered from /proc, uname
// and /etc/os-release.
#include <radude/core/crash_reports/crash_reports.hpp>

#include <sys/utsname.h>

#include <bit>
#include <fstream>
#include <string>
#include <thread>

#include <radude/core/report_line.hpp>

namespace radude::crash_reports {
namespace {

// The value of the first "key : value" line of /proc/cpuinfo with that key.
std::string cpuinfo_value(std::string_view key) {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string_view name(line.data(), colon);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    if (name != key) continue;
    std::string_view value(line);
    value.remove_prefix(colon + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    return std::string(value);
  }
  return {};
}

// A /proc/meminfo amount in kibibytes, or 0.
std::int64_t meminfo_kib(std::string_view key) {
  std::ifstream in("/proc/meminfo");
  std::string name;
  std::int64_t value = 0;
  std::string unit;
  while (in >> name >> value) {
    std::getline(in, unit);
    if (name.size() == key.size() + 1 && name.starts_with(key) && name.back() == ':') return value;
  }
  return 0;
}

std::string os_pretty_name() {
  std::ifstream in("/etc/os-release");
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with("PRETTY_NAME=")) continue;
    std::string value = line.substr(12);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return value;
  }
  return "Linux";
}

void line(CharBuffer& out, const AlignedField& field) {
  write_aligned_field(out, field);
  out.push_back('\n');
}

}  // namespace

void write_system_info(CharBuffer& out) {
  line(out, SectionHeading{"CPU"});
  fmt::format_to(fmt::appender(out), "Socket {}:\n", 0);
  const std::string vendor = cpuinfo_value("vendor_id");
  const std::string model = cpuinfo_value("model name");
  line(out, {"vendor", std::string_view(vendor)});
  line(out, {"model", std::string_view(model)});
  line(out, {"logical cores", static_cast<std::int64_t>(std::thread::hardware_concurrency())});

  utsname names{};
  ::uname(&names);
  const std::string os = os_pretty_name();
  line(out, SectionHeading{"OS"});
  line(out, {"Operating System", std::string_view(os)});
  line(out, {"version", static_cast<const char*>(names.version)});
  line(out, {"kernel", static_cast<const char*>(names.release)});
  line(out, {"architecture", std::string_view(sizeof(void*) == 4 ? "32 bit" : "64 bit")});
  line(out, {"endianess", std::string_view(std::endian::native == std::endian::little ? "little endian"
                                                                                       : "big endian")});

  line(out, SectionHeading{"RAM"});
  for (const auto& [label, key] : {std::pair{"size", "MemTotal"}, {"free", "MemFree"}, {"available", "MemAvailable"}}) {
    write_aligned_field(out, {label, static_cast<double>(meminfo_kib(key)) / 1024.0});
    fmt::format_to(fmt::appender(out), " MiB\n");
  }
}

}  // namespace radude::crash_reports
