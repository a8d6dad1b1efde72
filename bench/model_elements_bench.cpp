// Creating and releasing one million model elements of mixed kinds in one
// document: time per element and pool memory per element.

#include "radude/sysml.model/document.hpp"

#include <benchmark/benchmark.h>

#include <memory_resource>
#include <vector>

using namespace radude::sysml;

namespace {

constexpr std::size_t element_count = 1'000'000;

/// Counts the bytes the document holds from its resource at its peak.
class CountingResource final : public std::pmr::memory_resource {
public:
    std::size_t current = 0;
    std::size_t peak = 0;

private:
    void* do_allocate(std::size_t bytes, std::size_t align) override {
        current += bytes;
        if (current > peak) peak = current;
        return std::pmr::new_delete_resource()->allocate(bytes, align);
    }
    void do_deallocate(void* p, std::size_t bytes, std::size_t align) override {
        current -= bytes;
        std::pmr::new_delete_resource()->deallocate(p, bytes, align);
    }
    bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }
};

std::vector<Types> mixed_kinds() {
    std::vector<Types> kinds;
    for (std::size_t k = 0; k < kind_count; ++k)
        if (!is_abstract_kind(static_cast<Types>(k)) && static_cast<Types>(k) != Types::PortDefinition)
            kinds.push_back(static_cast<Types>(k));
    return kinds;
}

// A document whose pool draws from `resource` (the default resource of the
// moment it is made).
Ref<GeneratedDocument> make_counted_document(CountingResource& resource) {
    std::pmr::memory_resource* previous = std::pmr::set_default_resource(&resource);
    auto doc = make_document({.url = boost::urls::url("file:///bench.sysml"), .language = StringID("sysml")});
    std::pmr::set_default_resource(previous);
    return doc;
}

// One iteration: make a million elements cycling through every concrete kind
// (port definitions left out: each makes three more elements), then release
// them all. Fresh document per iteration, so blocks are allocated, not reused.
void BM_CreateRelease(benchmark::State& state) {
    const auto kinds = mixed_kinds();
    std::vector<Element*> made(element_count);
    CountingResource resource;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = make_counted_document(resource);
        state.ResumeTiming();
        for (std::size_t i = 0; i < element_count; ++i) made[i] = &doc->make_element(kinds[i % kinds.size()]);
        for (Element* e : made) doc->release_element(*e);
        benchmark::DoNotOptimize(made.data());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * element_count));
    state.counters["ns_per_element"] = benchmark::Counter(
        static_cast<double>(state.iterations() * element_count), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_element"] = static_cast<double>(resource.peak) / element_count;
}

// The same with the slots of a first round reused by the second: release
// costs a bit flip, creation destroys the old occupant in place.
void BM_CreateReleaseReusingSlots(benchmark::State& state) {
    const auto kinds = mixed_kinds();
    std::vector<Element*> made(element_count);
    CountingResource resource;
    auto doc = make_counted_document(resource);
    for (std::size_t i = 0; i < element_count; ++i) made[i] = &doc->make_element(kinds[i % kinds.size()]);
    for (Element* e : made) doc->release_element(*e);
    for (auto _ : state) {
        for (std::size_t i = 0; i < element_count; ++i) made[i] = &doc->make_element(kinds[i % kinds.size()]);
        for (Element* e : made) doc->release_element(*e);
        benchmark::DoNotOptimize(made.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * element_count));
    state.counters["ns_per_element"] = benchmark::Counter(
        static_cast<double>(state.iterations() * element_count), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_element"] = static_cast<double>(resource.peak) / element_count;
}

}  // namespace

BENCHMARK(BM_CreateRelease)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CreateReleaseReusingSlots)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
