// The system-information block of crash reports.
#include <radude/core/crash_reports/system_info.hpp>

#include <sys/utsname.h>

#include <bit>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <radude/core/crash_reports/crash_reports.hpp>
#include <radude/core/report_line.hpp>

namespace radude::crash_reports {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string_view strip(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n')) text.remove_suffix(1);
  return text;
}

template <typename Number>
bool parse_number(std::string_view text, Number& value) {
  text = strip(text);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end != text.data();
}

// Calls `visit(key, value)` for each "key : value" line.
template <typename Visit>
void for_each_key_line(std::string_view text, Visit visit) {
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) {
      visit(strip(line), std::string_view());
      continue;
    }
    visit(strip(line.substr(0, colon)), strip(line.substr(colon + 1)));
  }
}

// A sysfs cache size such as "32K" or "8192K", in bytes.
std::int64_t parse_cache_size(std::string_view text) {
  text = strip(text);
  std::int64_t factor = 1;
  if (!text.empty() && (text.back() == 'K' || text.back() == 'M')) {
    factor = text.back() == 'K' ? 1024 : 1024 * 1024;
    text.remove_suffix(1);
  }
  std::int64_t value = 0;
  return parse_number(text, value) ? value * factor : -1;
}

void add_cache_sizes(std::vector<CpuInfo>& cpus) {
  std::int64_t sizes[3] = {-1, -1, -1};
  const std::filesystem::path dir = "/sys/devices/system/cpu/cpu0/cache";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    if (!entry.path().filename().string().starts_with("index")) continue;
    const std::string type(strip(read_file(entry.path() / "type")));
    int level = 0;
    if (type == "Instruction" || !parse_number(read_file(entry.path() / "level"), level)) continue;
    if (level < 1 || level > 3) continue;
    const std::int64_t size = parse_cache_size(read_file(entry.path() / "size"));
    if (size >= 0) sizes[level - 1] = size;
  }
  for (auto& cpu : cpus) {
    cpu.l1_cache_size = sizes[0];
    cpu.l2_cache_size = sizes[1];
    cpu.l3_cache_size = sizes[2];
  }
}

void line(CharBuffer& out, const AlignedField& field) {
  write_aligned_field(out, field);
  out.push_back('\n');
}

double kib(std::int64_t bytes) { return bytes < 0 ? -1.0 : static_cast<double>(bytes) / 1024.0; }
double mib(std::int64_t bytes) { return bytes < 0 ? -1.0 : static_cast<double>(bytes) / 1048576.0; }

}  // namespace

std::vector<CpuInfo> parse_cpuinfo(std::string_view text) {
  // One record per "physical id"; processors without one form socket 0.
  struct Socket {
    CpuInfo info;
    std::set<std::string> cores;
    std::int32_t logical = 0;
  };
  std::map<std::string, Socket> sockets;
  std::map<std::string, std::string> fields;
  auto finish_processor = [&] {
    if (fields.empty()) return;
    Socket& socket = sockets[fields["physical id"]];
    ++socket.logical;
    socket.cores.insert(fields["core id"]);
    if (socket.info.model.empty()) socket.info.model = fields["model name"];
    if (socket.info.vendor.empty()) socket.info.vendor = fields["vendor_id"];
    std::int32_t cores = 0;
    if (parse_number(fields["cpu cores"], cores)) socket.info.physical_cores = cores;
    fields.clear();
  };
  for_each_key_line(text, [&](std::string_view key, std::string_view value) {
    if (key.empty()) {
      finish_processor();
      return;
    }
    fields[std::string(key)] = std::string(value);
  });
  finish_processor();

  std::vector<CpuInfo> cpus;
  for (auto& [id, socket] : sockets) {
    CpuInfo info = std::move(socket.info);
    info.id = static_cast<std::int32_t>(cpus.size());
    info.logical_cores = socket.logical;
    if (info.physical_cores < 0 && !(socket.cores.size() == 1 && socket.cores.begin()->empty()))
      info.physical_cores = static_cast<std::int32_t>(socket.cores.size());
    cpus.push_back(std::move(info));
  }
  return cpus;
}

std::int64_t parse_meminfo_bytes(std::string_view text, std::string_view key) {
  std::int64_t result = -1;
  for_each_key_line(text, [&](std::string_view name, std::string_view value) {
    std::int64_t amount = 0;
    if (result < 0 && name == key && parse_number(value.substr(0, value.find(' ')), amount)) result = amount * 1024;
  });
  return result;
}

std::vector<double> parse_stat_utilisations(std::string_view text) {
  std::vector<double> result;
  std::istringstream in{std::string(text)};
  std::string label;
  while (in >> label) {
    std::string rest;
    std::getline(in, rest);
    if (!label.starts_with("cpu") || label == "cpu") continue;
    std::istringstream fields(rest);
    std::uint64_t value = 0, total = 0, idle = 0;
    for (int i = 0; fields >> value; ++i) {
      if (i < 8) total += value;  // user .. steal; guest time is already in user
      if (i == 3 || i == 4) idle += value;  // idle and iowait
    }
    result.push_back(total == 0 ? -1.0 : static_cast<double>(total - idle) / static_cast<double>(total));
  }
  return result;
}

std::string parse_os_release_name(std::string_view text) {
  std::string result;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.starts_with("PRETTY_NAME=")) continue;
    line.remove_prefix(12);
    if (line.size() >= 2 && (line.front() == '"' || line.front() == '\'') && line.back() == line.front())
      line = line.substr(1, line.size() - 2);
    result = line;
  }
  return result;
}

std::vector<CpuInfo> query_cpus() {
  std::vector<CpuInfo> cpus = parse_cpuinfo(read_file("/proc/cpuinfo"));
  std::int64_t max_khz = 0;
  if (parse_number(read_file("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"), max_khz)) {
    for (auto& cpu : cpus) cpu.max_clock_mhz = cpu.regular_clock_mhz = max_khz / 1000;
  } else if (!cpus.empty()) {
    // Without cpufreq (virtual machines) the current clock is all there is.
    const auto clocks = thread_clock_speeds_mhz(cpus.front());
    if (!clocks.empty())
      for (auto& cpu : cpus) cpu.max_clock_mhz = cpu.regular_clock_mhz = clocks.front();
  }
  add_cache_sizes(cpus);
  return cpus;
}

std::vector<std::int64_t> thread_clock_speeds_mhz(const CpuInfo& cpu) {
  std::vector<std::int64_t> result;
  for_each_key_line(read_file("/proc/cpuinfo"), [&](std::string_view key, std::string_view value) {
    double mhz = 0;
    if (key == "cpu MHz") result.push_back(parse_number(value, mhz) ? static_cast<std::int64_t>(mhz) : -1);
  });
  if (result.empty() && cpu.logical_cores > 0) result.assign(static_cast<std::size_t>(cpu.logical_cores), -1);
  return result;
}

std::vector<double> thread_utilisations(const CpuInfo& cpu) {
  std::vector<double> result = parse_stat_utilisations(read_file("/proc/stat"));
  if (result.empty() && cpu.logical_cores > 0) result.assign(static_cast<std::size_t>(cpu.logical_cores), -1.0);
  return result;
}

OsInfo query_os() {
  OsInfo info;
  info.name = parse_os_release_name(read_file("/etc/os-release"));
  if (info.name.empty()) info.name = "Linux";
  utsname names{};
  if (::uname(&names) == 0) {
    info.build_number = names.version;
    info.kernel_version = names.release;
    const std::string_view machine = names.machine;
    info.is_64bit = machine.find("64") != std::string_view::npos;
    info.is_32bit = !info.is_64bit;
  }
  info.is_little_endian = std::endian::native == std::endian::little;
  return info;
}

std::vector<GpuInfo> query_gpus() {
  std::vector<GpuInfo> gpus;
  std::error_code error;
  std::vector<std::filesystem::path> cards;
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/drm", error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("card") && name.find('-') == std::string::npos) cards.push_back(entry.path());
  }
  std::sort(cards.begin(), cards.end());
  for (const auto& card : cards) {
    GpuInfo info;
    info.id = static_cast<std::int32_t>(gpus.size());
    auto id_of = [](std::string text) {
      std::string_view value = strip(text);
      if (value.starts_with("0x")) value.remove_prefix(2);
      std::string upper(value);
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return upper;
    };
    info.vendor_id = id_of(read_file(card / "device/vendor"));
    info.device_id = id_of(read_file(card / "device/device"));
    const auto driver = std::filesystem::read_symlink(card / "device/driver", error);
    if (!error) info.vendor = driver.filename().string();
    gpus.push_back(std::move(info));
  }
  return gpus;
}

MemoryInfo query_memory() {
  MemoryInfo memory;
  memory.physical_bytes = parse_meminfo_bytes(read_file("/proc/meminfo"), "MemTotal");
  return memory;
}

std::int64_t total_memory_bytes(const MemoryInfo& memory) {
  if (memory.modules.empty()) return memory.physical_bytes;
  std::int64_t total = 0;
  for (const auto& module : memory.modules) total += module.total_bytes;
  return total;
}

std::int64_t free_memory_bytes() { return parse_meminfo_bytes(read_file("/proc/meminfo"), "MemFree"); }

std::int64_t available_memory_bytes() { return parse_meminfo_bytes(read_file("/proc/meminfo"), "MemAvailable"); }

void write_system_info(const ReportTextOptions& options, CharBuffer& out) {
  auto it = fmt::appender(out);
  line(out, SectionHeading{"CPU"});
  for (const CpuInfo& cpu : query_cpus()) {
    fmt::format_to(it, "Socket {}:\n", cpu.id);
    line(out, {"vendor", std::string_view(cpu.vendor)});
    line(out, {"model", std::string_view(cpu.model)});
    line(out, {"physical cores", cpu.physical_cores});
    line(out, {"logical cores", cpu.logical_cores});
    write_aligned_field(out, {"max frequency", cpu.max_clock_mhz});
    fmt::format_to(it, " MHz\n");
    write_aligned_field(out, {"regular frequency", cpu.regular_clock_mhz});
    fmt::format_to(it, " MHz\n");
    write_aligned_field(out, {"cache size", std::string_view()});
    fmt::format_to(it, "L1: {:.0f} kiB, L2: {:.0f} kiB, L3: {:.0f} kiB\n", kib(cpu.l1_cache_size),
                   kib(cpu.l2_cache_size), kib(cpu.l3_cache_size));
    if (options.core_details) {
      const auto loads = thread_utilisations(cpu);
      const auto clocks = thread_clock_speeds_mhz(cpu);
      for (std::size_t i = 0; i < std::min(loads.size(), clocks.size()); ++i) {
        write_aligned_field(out, {"Thread", std::string_view()});
        fmt::format_to(it, "{:>2d}: {} MHz ({:.1f} %)\n", i, clocks[i], loads[i] * 100);
      }
    }
  }

  const OsInfo os = query_os();
  line(out, SectionHeading{"OS"});
  line(out, {"Operating System", std::string_view(os.name)});
  line(out, {"version", std::string_view(os.build_number)});
  line(out, {"kernel", std::string_view(os.kernel_version)});
  line(out, {"architecture", std::string_view(os.is_32bit ? "32 bit" : "64 bit")});
  line(out, {"endianess", std::string_view(os.is_little_endian ? "little endian" : "big endian")});

  if (options.gpu) {
    line(out, SectionHeading{"GPU"});
    for (const GpuInfo& gpu : query_gpus()) {
      fmt::format_to(it, "GPU {}:\n", gpu.id);
      line(out, {"vendor", std::string_view(gpu.vendor)});
      line(out, {"model", std::string_view(gpu.name)});
      line(out, {"driver version", std::string_view(gpu.driver_version)});
      write_aligned_field(out, {"memory", mib(gpu.memory_bytes)});
      fmt::format_to(it, " MiB\n");
      write_aligned_field(out, {"frequency", gpu.frequency_mhz});
      fmt::format_to(it, " MHz\n");
      line(out, {"cores", gpu.cores});
      line(out, {"vendor_id", std::string_view(gpu.vendor_id)});
      line(out, {"device_id", std::string_view(gpu.device_id)});
    }
  }

  const MemoryInfo memory = query_memory();
  const std::int64_t available = available_memory_bytes();
  const std::int64_t free = free_memory_bytes();
  const std::int64_t total = total_memory_bytes(memory);
  line(out, SectionHeading{"RAM"});
  for (const auto& [label, bytes] : {std::pair{"size", total}, {"free", free}, {"available", available}}) {
    write_aligned_field(out, {label, mib(bytes)});
    fmt::format_to(it, " MiB\n");
  }
  for (const MemoryModule& module : memory.modules) {
    fmt::format_to(it, "RAM {}:\n", module.id);
    line(out, {"vendor", std::string_view(module.vendor)});
    line(out, {"model", std::string_view(module.model)});
    line(out, {"name", std::string_view(module.name)});
    write_aligned_field(out, {"frequency", module.frequency_hz < 0 ? std::int64_t{-1} : module.frequency_hz / 1000000});
    fmt::format_to(it, " MhZ\n");
  }
}

}  // namespace radude::crash_reports
