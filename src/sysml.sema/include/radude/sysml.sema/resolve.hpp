#pragma once
// Resolving every reference of a set of documents that are analysed
// together. A reference can only be looked up reliably once the imports and
// general types its search passes through are resolved, and those are
// references too, in any document of the set. Resolution therefore runs in
// rounds: a round links every reference whose lookup met nothing unresolved
// and postpones the rest; when a round makes no progress, answers that may
// still change are taken; when that makes no progress either, what is left
// is reported as unresolved. Once the first rounds have settled, every type
// of the documents receives its implicit supertypes from the library cache,
// so that the names they bring in can be found by the later rounds. Last,
// multiplicity bounds are evaluated and cached. The order of documents and references is fixed
// by the caller, so the outcome does not depend on threads.

#include "radude/sysml.sema/linker.hpp"

#include <radude/sysml.stdlib/cached.hpp>

#include <radude/basic_parser/pipeline_stages.hpp>

#include <span>
#include <stop_token>

namespace radude::sysml {

struct ResolveStatistics {
    std::size_t resolved = 0;
    std::size_t failed = 0;
    std::size_t rounds = 0;
};

/// Resolves the not yet linked references of the documents; a diagnostic
/// of the document at position i goes to `reporter` with position i. Checks
/// `stop` before each reference. Without a cache no implicit supertypes are
/// added.
ResolveStatistics resolve_references(Linker& linker, std::span<GeneratedDocument* const> documents,
                                     const stdlib::Cached* cache, SemaReporter reporter, const std::stop_token& stop);

}  // namespace radude::sysml
