#pragma once

// The document garbage collector: it tracks documents of its own and frees
// those that nothing outside the collector reaches, cycles between documents
// included. A document held from outside (a strong reference other than the
// collector's and those of other tracked documents' links), and everything
// reachable through links from such a document, is never released.

#include "radude/core/concurrent_map.hpp"
#include "radude/basic_parser/document.hpp"
#include "radude/core/executor.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace spdlog {
class logger;
}

namespace radude {

struct GCDebug {
    /// "Print statistics summary during collection."
    bool stats = false;
    /// "Print reachable documents during collection."
    bool reachable = false;
    /// "Print unreachable documents during collection."
    bool unreachable = false;
    /// "Print collected documents during collection."
    bool collected = false;
    std::shared_ptr<spdlog::logger> logger;
};

struct GCStats {
    std::uint64_t reachable = 0;
    std::uint64_t unreachable = 0;
    std::uint64_t collected = 0;
    friend bool operator==(const GCStats&, const GCStats&) = default;
};

class DocumentsGC {
public:
    DocumentsGC();
    ~DocumentsGC();
    DocumentsGC(const DocumentsGC&) = delete;
    DocumentsGC& operator=(const DocumentsGC&) = delete;

    /// Takes over the handle's reference; false (and the reference dropped)
    /// when the document is already tracked.
    bool track(basic_shared_document_t document);
    bool untrack(const BasicDocument* document);
    [[nodiscard]] bool is_tracked(const BasicDocument* document) const;
    [[nodiscard]] std::uint64_t count() const;
    [[nodiscard]] bool empty() const { return count() == 0; }

    /// Waits for a running collection, then collects.
    GCStats collect();
    /// Collects only when no collection is running; empty otherwise.
    std::optional<GCStats> try_collect();

    [[nodiscard]] std::optional<Executor> get_executor() const;
    void set_executor(std::optional<Executor> executor);
    [[nodiscard]] GCDebug get_debug() const;
    void set_debug(GCDebug debug);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace radude
