#pragma once
// The semantic worker: drives every element of a slice of documents through
// its analysis states (none, active, resolved, scoped, cached) on an
// explicit command stack, never by recursion. An element's prerequisites
// (the relationships it specialises through, its imports, its metadata,
// the targets of the references its relationships hold) are pushed above
// it and so are done first; references resolve segment by segment through
// the linker, the element found for a segment being processed far enough
// to be searched before the next segment is looked up in it. Each element
// is transformed and post-transformed once, however often it is reached.

#include "radude/sysml.sema/linker.hpp"
#include "radude/sysml.sema/worker_commands.hpp"

#include <radude/sysml.stdlib/cached.hpp>

#include <radude/basic_parser/pipeline_stages.hpp>

#include <cstddef>
#include <memory>
#include <span>
#include <stop_token>

namespace radude::sysml::vm {
struct LibraryCache;
}

namespace radude::sysml {
namespace sema {

/// What a transform may ask of the worker running it.
class Worker {
public:
    virtual ~Worker() = default;
    /// Has an element of the run processed (on demand); elements of
    /// documents outside the run are left alone.
    virtual void enqueue_element(Element& element, std::uint32_t document_index) = 0;
};

/// Everything a per-kind transform gets.
struct SemaContext {
    const stdlib::Cached* cache = nullptr;
    Linker* linker = nullptr;
    const vm::LibraryCache* library = nullptr;
    Worker* worker = nullptr;
    SemaReporter reporter;
    std::uint32_t document_index = 0;
    const StaticIndex* index = nullptr;
};

}  // namespace sema

class AstWorker {
public:
    struct RunContext {
        Linker* linker = nullptr;
        /// None: no implicit supertypes, no library-typed results.
        const stdlib::Cached* cache = nullptr;
        SemaReporter reporter;
    };
    struct Statistics {
        /// Commands handled.
        std::size_t commands = 0;
        /// References applied, and references whose lookup failed.
        std::size_t resolved = 0;
        std::size_t failed = 0;
    };

    AstWorker();
    ~AstWorker();
    AstWorker(const AstWorker&) = delete;
    AstWorker& operator=(const AstWorker&) = delete;

    /// Analyses the documents; a diagnostic of the document at position i
    /// goes to the reporter with position i. A stop request ends the run
    /// within ten commands, leaving the rest of the elements as they are.
    Statistics run(const RunContext& context, std::span<GeneratedDocument* const> documents, std::stop_token stop);

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace radude::sysml
