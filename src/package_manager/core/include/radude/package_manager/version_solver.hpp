#pragma once
// A conflict-driven version solver with backtracking (the PubGrub scheme)
// over discrete versions: each package's versions are the indices of its
// candidate list, and version sets are finite or co-finite sets of indices.
// The solver learns an incompatibility from every conflict, backjumps to the
// decision that caused it, and on failure keeps the derivation that proves
// there is no solution, which `explain` turns into a numbered report.
// Deterministic: packages are numbered in the order they are met and sets
// iterate in index order.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pelmar_core::solve {

using Package = std::size_t;  // 0 is the root
using VersionIndex = std::size_t;

// A finite set of indices, or every index except a finite set.
struct DiscreteHashSet {
    bool cofinite = false;
    std::set<VersionIndex> held;

    static DiscreteHashSet empty() { return {}; }
    static DiscreteHashSet full() { return {true, {}}; }
    static DiscreteHashSet singleton(VersionIndex v) { return {false, {v}}; }
    DiscreteHashSet complement() const { return {!cofinite, held}; }
    bool contains(VersionIndex v) const { return cofinite != (held.count(v) > 0); }
    DiscreteHashSet intersection(const DiscreteHashSet& other) const;
    DiscreteHashSet union_with(const DiscreteHashSet& other) const { return complement().intersection(other.complement()).complement(); }
    bool is_empty() const { return !cofinite && held.empty(); }
    bool is_full() const { return cofinite && held.empty(); }
    bool operator==(const DiscreteHashSet&) const = default;
    // "no valid alternatives", "alternative nr 3", "one of alternatives 1, 2, and 4", "any alternative", ...
    std::string text() const;
};

// A package with a set: "is chosen with a version in the set" (positive),
// or "is not chosen with a version in the set" (negative).
struct Term {
    bool positive = true;
    DiscreteHashSet set;

    Term negate() const { return {!positive, set}; }
    Term intersection(const Term& other) const;
    Term union_with(const Term& other) const { return negate().intersection(other.negate()).negate(); }
    bool subset_of(const Term& other) const { return intersection(other) == *this; }
    bool is_empty() const { return positive && set.is_empty(); }
    bool is_any() const { return !positive && set.is_empty(); }
    bool operator==(const Term&) const = default;
};

// Why an incompatibility holds.
struct Cause {
    enum class Kind { NotRoot, NoVersions, Dependency, Unavailable, Derived } kind = Kind::NotRoot;
    Package package = 0;
    DiscreteHashSet set;             // NoVersions, Unavailable, Dependency (depender's)
    VersionIndex version = 0;        // NotRoot
    Package dependency = 0;          // Dependency
    DiscreteHashSet dependency_set;  // Dependency
    std::string message;             // Unavailable
    std::size_t first = 0, second = 0;  // Derived: the two incompatibilities it was derived from

    static Cause not_root(Package root, VersionIndex version) {
        Cause c;
        c.kind = Kind::NotRoot;
        c.package = root;
        c.version = version;
        return c;
    }
    static Cause no_versions(Package package, DiscreteHashSet set) {
        Cause c;
        c.kind = Kind::NoVersions;
        c.package = package;
        c.set = std::move(set);
        return c;
    }
    static Cause dependency_of(Package package, DiscreteHashSet set, Package dependency, DiscreteHashSet dependency_set) {
        Cause c;
        c.kind = Kind::Dependency;
        c.package = package;
        c.set = std::move(set);
        c.dependency = dependency;
        c.dependency_set = std::move(dependency_set);
        return c;
    }
    static Cause derived(std::size_t first, std::size_t second) {
        Cause c;
        c.kind = Kind::Derived;
        c.first = first;
        c.second = second;
        return c;
    }
};

struct Incompatibility {
    std::vector<std::pair<Package, Term>> terms;
    Cause cause;
};

// A node of the derivation that proves a failure, after no-versions leaves
// were folded into the facts they belong to.
struct DerivationNode {
    std::vector<std::pair<Package, Term>> terms;
    Cause cause;  // not Derived for leaves
    std::shared_ptr<DerivationNode> first, second;  // Derived only
    std::optional<std::size_t> shared_id;             // set when the node is used more than once
};

// What the solver asks about packages. Failures are thrown and end the solve.
struct SolverProvider {
    virtual ~SolverProvider() = default;
    // The version to try for an undecided package within its allowed set.
    virtual std::optional<VersionIndex> choose_version(Package package, const DiscreteHashSet& allowed) = 0;
    // The dependencies of a package at a version, in order; new packages
    // are registered through `package_of`.
    virtual std::vector<std::pair<Package, DiscreteHashSet>> dependencies(Package package, VersionIndex version) = 0;
    // Text of a package in reports.
    virtual std::string package_text(Package package) const = 0;
};

struct NoSolution {
    std::shared_ptr<DerivationNode> derivation;
};

// Solves from the root package (0) at `root_version`. Gives the decided
// version of each package (root included), in decision order, or throws
// `NoSolution`; provider exceptions pass through.
std::vector<std::pair<Package, VersionIndex>> solve(SolverProvider& provider, VersionIndex root_version = 0);

// The standard explanation of a derivation: numbered "Because ..." lines.
std::string explain(const DerivationNode& root, const SolverProvider& provider);
// The text of an incompatibility's terms ("version solving failed", "{} {} is forbidden", ...).
std::string terms_text(const std::vector<std::pair<Package, Term>>& terms, const SolverProvider& provider);
std::string external_text(const Cause& cause, const SolverProvider& provider);

}  // namespace pelmar_core::solve
