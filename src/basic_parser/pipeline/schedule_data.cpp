// The schedule record's construction, its per-thread slots and the clocks
// and sorting shared by the task bodies.

#include "radude/basic_parser/schedule_data.hpp"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <optional>

namespace radude {

ScheduleData::ScheduleData() { tls.slots.push_back(std::make_unique<Slot>()); }

// Members go in reverse declaration order; the document references held by
// the invalidation set and the lists drop before the task graph goes.
ScheduleData::~ScheduleData() = default;

const LanguageStages& ScheduleData::stages_of(const StringID& language) const {
    return stages_of(tls.current(), language);
}

const LanguageStages& ScheduleData::stages_of(const Slot& slot, const StringID& language) const {
    auto it = slot.stages.find(language);
    if (it == slot.stages.end()) throw std::bad_optional_access();
    return it->second;
}

void initialize_slots(ScheduleData& data, std::size_t count, std::function<std::size_t()> index) {
    auto& slots = data.tls.slots;
    if (slots.size() > count) slots.resize(count);
    while (slots.size() < count) slots.push_back(std::make_unique<ScheduleData::Slot>());
    data.tls.index = std::move(index);
    for (auto& slot : slots) {
        for (auto& list : slot->diagnostics) list.clear();
        slot->diagnostics.resize(data.documents.size());
        if (!slot->stages.empty() || !data.pipeline) continue;
        for (const auto& [language, generator] : data.pipeline->generators()) slot->stages.emplace(language, generator());
    }
}

std::int64_t steady_now_ns() noexcept {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t thread_cpu_now_ns() noexcept {
    // User plus kernel time of the calling thread.
    timespec ts{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) return 0;
    return std::int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

void sort_diagnostics(std::vector<Diagnostic>& diagnostics) {
    std::sort(diagnostics.begin(), diagnostics.end(), [](const Diagnostic& a, const Diagnostic& b) {
        return a.segment.offset < b.segment.offset;
    });
}

} // namespace radude
