#include "radude/package_manager/version_solver.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace pelmar_core::solve {

// ---- sets and terms ----

DiscreteHashSet DiscreteHashSet::intersection(const DiscreteHashSet& other) const {
    DiscreteHashSet out;
    if (!cofinite && !other.cofinite) {
        for (auto v : held)
            if (other.held.count(v)) out.held.insert(v);
    } else if (!cofinite || !other.cofinite) {
        auto& finite = cofinite ? other : *this;
        auto& excluded = cofinite ? *this : other;
        for (auto v : finite.held)
            if (!excluded.held.count(v)) out.held.insert(v);
    } else {
        out.cofinite = true;
        out.held = held;
        out.held.insert(other.held.begin(), other.held.end());
    }
    return out;
}

std::string DiscreteHashSet::text() const {
    std::string list;
    std::size_t i = 0;
    for (auto v : held) {
        if (i) list += ", ";
        if (i + 1 == held.size() && held.size() > 1) list += "and ";
        list += std::to_string(v);
        ++i;
    }
    if (!cofinite) {
        if (held.empty()) return "no valid alternatives";
        if (held.size() == 1) return "alternative nr " + list;
        return "one of alternatives " + list;
    }
    if (held.empty()) return "any alternative";
    if (held.size() == 1) return "any alternative except nr " + list;
    return "any alternative except numbers " + list;
}

Term Term::intersection(const Term& other) const {
    if (positive && other.positive) return {true, set.intersection(other.set)};
    if (positive) return {true, set.intersection(other.set.complement())};
    if (other.positive) return {true, other.set.intersection(set.complement())};
    return {false, set.union_with(other.set)};
}

// ---- the solver ----

namespace {

enum class Relation { Satisfied, Contradicted, AlmostSatisfied, Inconclusive };

struct Assignment {
    Package package;
    Term term;
    std::size_t level;
    bool decision;
    std::size_t cause;  // the incompatibility a derivation comes from
};

class Solver {
public:
    explicit Solver(SolverProvider& provider) : provider_(provider) {}

    std::vector<std::pair<Package, VersionIndex>> run(VersionIndex root_version) {
        add({{{0, Term{false, DiscreteHashSet::singleton(root_version)}}}, Cause::not_root(0, root_version)});
        Package next = 0;
        for (;;) {
            propagate(next);
            auto undecided = pick_package();
            if (!undecided) break;
            auto [package, allowed] = *undecided;
            next = package;
            auto version = provider_.choose_version(package, allowed);
            if (!version) {
                add({{{package, Term{true, allowed}}}, Cause::no_versions(package, allowed)});
                continue;
            }
            if (!allowed.contains(*version)) throw std::logic_error("BUG: the chosen version lies outside the allowed set");
            if (expanded_.insert({package, *version}).second) {
                for (auto& [dependency, set] : provider_.dependencies(package, *version)) {
                    if (dependency == package) continue;
                    auto cause = Cause::dependency_of(package, DiscreteHashSet::singleton(*version), dependency, set);
                    add({{{package, Term{true, DiscreteHashSet::singleton(*version)}}, {dependency, Term{false, set}}}, cause});
                }
            }
            ++level_;
            assignments_.push_back({package, Term{true, DiscreteHashSet::singleton(*version)}, level_, true, 0});
        }
        std::vector<std::pair<Package, VersionIndex>> out;
        for (auto& a : assignments_)
            if (a.decision) out.emplace_back(a.package, *a.term.set.held.begin());
        return out;
    }

    std::vector<Incompatibility> incompatibilities;

private:
    std::size_t add(Incompatibility incompatibility) {
        // A term that any assignment satisfies says nothing.
        std::erase_if(incompatibility.terms, [](auto& t) { return t.second.is_any(); });
        auto id = incompatibilities.size();
        for (auto& [package, term] : incompatibility.terms) {
            if (by_package_.size() <= package) by_package_.resize(package + 1);
            by_package_[package].push_back(id);
        }
        incompatibilities.push_back(std::move(incompatibility));
        return id;
    }

    // The intersection of every assignment of a package, from the first up
    // to `limit` (exclusive), starting from `start`.
    Term accumulated(Package package, std::size_t limit, Term start = Term{false, {}}) const {
        for (std::size_t i = 0; i < limit && i < assignments_.size(); ++i)
            if (assignments_[i].package == package) start = start.intersection(assignments_[i].term);
        return start;
    }

    Relation relation(const Incompatibility& incompatibility, Package& unsatisfied) const {
        Relation result = Relation::Satisfied;
        for (auto& [package, term] : incompatibility.terms) {
            auto acc = accumulated(package, assignments_.size());
            if (acc.subset_of(term)) continue;
            if (acc.intersection(term).is_empty()) return Relation::Contradicted;
            if (result == Relation::Satisfied) {
                result = Relation::AlmostSatisfied;
                unsatisfied = package;
            } else {
                result = Relation::Inconclusive;
            }
        }
        return result;
    }

    const Term& term_of(const Incompatibility& incompatibility, Package package) const {
        for (auto& [p, t] : incompatibility.terms)
            if (p == package) return t;
        throw std::logic_error("BUG: the incompatibility has no term for the package");
    }

    void derive(Package package, std::size_t cause) {
        auto term = term_of(incompatibilities[cause], package).negate();
        assignments_.push_back({package, term, level_, false, cause});
    }

    void propagate(Package start) {
        std::vector<Package> changed{start};
        while (!changed.empty()) {
            auto package = changed.back();
            changed.pop_back();
            if (package >= by_package_.size()) continue;
            std::optional<std::size_t> conflict;
            auto ids = by_package_[package];  // adding derivations may not change the list
            for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
                Package unsatisfied = 0;
                auto rel = relation(incompatibilities[*it], unsatisfied);
                if (rel == Relation::Satisfied) {
                    conflict = *it;
                    break;
                }
                if (rel == Relation::AlmostSatisfied) {
                    derive(unsatisfied, *it);
                    changed.push_back(unsatisfied);
                }
            }
            if (conflict) {
                auto [root_package, root_cause] = resolve_conflict(*conflict);
                changed.assign(1, root_package);
                derive(root_package, root_cause);
            }
        }
    }

    bool terminal(const Incompatibility& incompatibility) const {
        if (incompatibility.terms.empty()) return true;
        if (incompatibility.terms.size() > 1) return false;
        auto& [package, term] = incompatibility.terms.front();
        return package == 0 && term.positive;
    }

    // Index of the earliest assignment from which the package's accumulated
    // term (starting from `start`, over assignments before `limit`) lies within `term`.
    std::optional<std::size_t> satisfier_of(Package package, const Term& term, std::size_t limit, Term start = Term{false, {}}) const {
        for (std::size_t i = 0; i < limit; ++i) {
            if (assignments_[i].package != package) continue;
            start = start.intersection(assignments_[i].term);
            if (start.subset_of(term)) return i;
        }
        return std::nullopt;
    }

    std::pair<Package, std::size_t> resolve_conflict(std::size_t id) {
        for (;;) {
            auto& incompatibility = incompatibilities[id];
            if (terminal(incompatibility)) throw NoSolutionFound{id};
            std::vector<std::size_t> indices;
            for (auto& [package, term] : incompatibility.terms) {
                auto index = satisfier_of(package, term, assignments_.size());
                if (!index) throw std::logic_error("BUG: a conflicting incompatibility is not satisfied");
                indices.push_back(*index);
            }
            auto satisfier = *std::max_element(indices.begin(), indices.end());
            auto satisfier_package = assignments_[satisfier].package;
            std::size_t previous_level = 1;
            for (auto index : indices)
                if (index != satisfier) previous_level = std::max(previous_level, assignments_[index].level);
            auto& satisfier_term = term_of(incompatibility, satisfier_package);
            if (auto previous = satisfier_of(satisfier_package, satisfier_term, satisfier, assignments_[satisfier].term))
                previous_level = std::max(previous_level, assignments_[*previous].level);
            auto& assignment = assignments_[satisfier];
            if (assignment.decision || previous_level != assignment.level) {
                backtrack(previous_level);
                if (id + 1 == incompatibilities.size() && incompatibilities[id].cause.kind == Cause::Kind::Derived) {
                    // Newly learned: make it known under each of its packages.
                    for (auto& [package, term] : incompatibilities[id].terms) {
                        if (by_package_.size() <= package) by_package_.resize(package + 1);
                        if (std::find(by_package_[package].begin(), by_package_[package].end(), id) == by_package_[package].end())
                            by_package_[package].push_back(id);
                    }
                }
                return {satisfier_package, id};
            }
            // Resolve the incompatibility with the cause of the satisfier.
            Incompatibility prior;
            prior.cause = Cause::derived(id, assignment.cause);
            std::optional<Term> pivot;
            for (auto source : {id, assignment.cause}) {
                for (auto& [package, term] : incompatibilities[source].terms) {
                    if (package == satisfier_package) {
                        pivot = pivot ? pivot->union_with(term) : term;
                        continue;
                    }
                    auto found = std::find_if(prior.terms.begin(), prior.terms.end(), [&](auto& t) { return t.first == package; });
                    if (found == prior.terms.end()) prior.terms.emplace_back(package, term);
                    else found->second = found->second.intersection(term);
                }
            }
            if (pivot && !pivot->is_any()) prior.terms.emplace_back(satisfier_package, *pivot);
            incompatibilities.push_back(std::move(prior));
            id = incompatibilities.size() - 1;
        }
    }

    void backtrack(std::size_t level) {
        while (!assignments_.empty() && assignments_.back().level > level) assignments_.pop_back();
        level_ = level;
    }

    // The undecided package with a positive term and the fewest allowed
    // versions (an open set counts as none); ties go to the lower number.
    std::optional<std::pair<Package, DiscreteHashSet>> pick_package() const {
        std::optional<std::pair<Package, DiscreteHashSet>> best;
        std::size_t best_priority = 0;
        std::set<Package> seen;
        for (auto& a : assignments_) {
            if (!seen.insert(a.package).second) continue;
            bool decided = false;
            for (auto& b : assignments_) decided |= b.package == a.package && b.decision;
            if (decided) continue;
            auto acc = accumulated(a.package, assignments_.size());
            if (!acc.positive) continue;
            std::size_t priority = acc.set.cofinite ? 0 : acc.set.held.size();
            if (!best || priority < best_priority || (priority == best_priority && a.package < best->first)) {
                best = {a.package, acc.set};
                best_priority = priority;
            }
        }
        return best;
    }

public:
    struct NoSolutionFound {
        std::size_t id;
    };

private:
    SolverProvider& provider_;
    std::vector<Assignment> assignments_;
    std::vector<std::vector<std::size_t>> by_package_;
    std::set<std::pair<Package, VersionIndex>> expanded_;
    std::size_t level_ = 0;
};

// ---- derivations ----

using Node = std::shared_ptr<DerivationNode>;

Node build_tree(const std::vector<Incompatibility>& all, std::size_t id, std::map<std::size_t, Node>& built,
                const std::map<std::size_t, int>& uses) {
    if (auto it = built.find(id); it != built.end()) return it->second;
    auto node = std::make_shared<DerivationNode>();
    node->terms = all[id].terms;
    node->cause = all[id].cause;
    if (all[id].cause.kind == Cause::Kind::Derived) {
        node->first = build_tree(all, all[id].cause.first, built, uses);
        node->second = build_tree(all, all[id].cause.second, built, uses);
        if (uses.at(id) > 1) node->shared_id = id;
    }
    built[id] = node;
    return node;
}

void count_uses(const std::vector<Incompatibility>& all, std::size_t id, std::map<std::size_t, int>& uses) {
    if (uses[id]++ > 0) return;
    if (all[id].cause.kind == Cause::Kind::Derived) {
        count_uses(all, all[id].cause.first, uses);
        count_uses(all, all[id].cause.second, uses);
    }
}

// A no-versions fact folded into the leaf it belongs to; nothing when it does not fit.
std::optional<Cause> merge_no_versions(const Cause& cause, Package package, const DiscreteHashSet& set) {
    switch (cause.kind) {
    case Cause::Kind::NoVersions: {
        Cause out = cause;
        out.package = package;
        out.set = set.union_with(cause.set);
        return out;
    }
    case Cause::Kind::Dependency: {
        Cause out = cause;
        if (cause.package == package) out.set = cause.set.union_with(set);
        else out.dependency_set = cause.dependency_set.union_with(set);
        return out;
    }
    default: return std::nullopt;
    }
}

void collapse_no_versions(Node& node) {
    if (node->cause.kind != Cause::Kind::Derived) return;
    auto fold = [&](Node& leaf, Node& other) {
        collapse_no_versions(other);
        if (other->cause.kind == Cause::Kind::Derived) return false;
        auto merged = merge_no_versions(other->cause, leaf->cause.package, leaf->cause.set);
        if (!merged) return false;
        auto replacement = std::make_shared<DerivationNode>(*other);
        replacement->cause = *merged;
        replacement->terms = node->terms;
        node = replacement;
        return true;
    };
    if (node->first->cause.kind == Cause::Kind::NoVersions) {
        if (!fold(node->first, node->second)) collapse_no_versions(node->first);
    } else if (node->second->cause.kind == Cause::Kind::NoVersions) {
        if (!fold(node->second, node->first)) collapse_no_versions(node->second);
    } else {
        collapse_no_versions(node->first);
        collapse_no_versions(node->second);
    }
}

}  // namespace

std::vector<std::pair<Package, VersionIndex>> solve(SolverProvider& provider, VersionIndex root_version) {
    Solver solver(provider);
    try {
        return solver.run(root_version);
    } catch (const Solver::NoSolutionFound& failure) {
        std::map<std::size_t, int> uses;
        count_uses(solver.incompatibilities, failure.id, uses);
        std::map<std::size_t, Node> built;
        auto root = build_tree(solver.incompatibilities, failure.id, built, uses);
        collapse_no_versions(root);
        throw NoSolution{root};
    }
}

// ---- explanation ----

std::string external_text(const Cause& cause, const SolverProvider& provider) {
    auto p = provider.package_text(cause.package);
    switch (cause.kind) {
    case Cause::Kind::NotRoot: return fmt::format("we are solving dependencies of {} {}", p, cause.version);
    case Cause::Kind::NoVersions:
        if (cause.set.is_full()) return fmt::format("there is no available version for {}", p);
        return fmt::format("there is no version of {} in {}", p, cause.set.text());
    case Cause::Kind::Unavailable:
        if (cause.set.is_full()) return fmt::format("dependencies of {} are unavailable {}", p, cause.message);
        return fmt::format("dependencies of {} at version {} are unavailable {}", p, cause.set.text(), cause.message);
    case Cause::Kind::Dependency: {
        auto d = provider.package_text(cause.dependency);
        bool full = cause.set.is_full(), dep_full = cause.dependency_set.is_full();
        if (full && dep_full) return fmt::format("{} depends on {}", p, d);
        if (full) return fmt::format("{} depends on {} {}", p, d, cause.dependency_set.text());
        if (dep_full) return fmt::format("{} {} depends on {}", p, cause.set.text(), d);
        return fmt::format("{} {} depends on {} {}", p, cause.set.text(), d, cause.dependency_set.text());
    }
    case Cause::Kind::Derived: break;
    }
    throw std::logic_error("BUG: a derived cause has no external text");
}

std::string terms_text(const std::vector<std::pair<Package, Term>>& terms, const SolverProvider& provider) {
    if (terms.empty()) return "version solving failed";
    if (terms.size() == 1) {
        auto& [package, term] = terms.front();
        return fmt::format("{} {} {}", provider.package_text(package), term.set.text(), term.positive ? "is forbidden" : "is mandatory");
    }
    if (terms.size() == 2 && terms[0].second.positive != terms[1].second.positive) {
        auto& pos = terms[0].second.positive ? terms[0] : terms[1];
        auto& neg = terms[0].second.positive ? terms[1] : terms[0];
        return external_text(Cause::dependency_of(pos.first, pos.second.set, neg.first, neg.second.set), provider);
    }
    std::string out;
    for (auto& [package, term] : terms) {
        if (!out.empty()) out += ", ";
        out += provider.package_text(package) + " " + (term.positive ? term.set.text() : "Not ( " + term.set.text() + " )");
    }
    return out + " are incompatible";
}

namespace {

class Explainer {
public:
    explicit Explainer(const SolverProvider& provider) : provider_(provider) {}

    std::string run(const DerivationNode& root) {
        if (root.cause.kind != Cause::Kind::Derived) return external_text(root.cause, provider_);
        explain(root);
        std::string out;
        for (std::size_t i = 0; i < lines_.size(); ++i) out += (i ? "\n" : "") + lines_[i];
        return out;
    }

private:
    static bool external(const DerivationNode& n) { return n.cause.kind != Cause::Kind::Derived; }
    std::string terms(const DerivationNode& n) const { return terms_text(n.terms, provider_); }
    std::string ext(const DerivationNode& n) const { return external_text(n.cause, provider_); }
    std::optional<std::size_t> number(const DerivationNode& n) const {
        if (!n.shared_id) return std::nullopt;
        auto it = numbers_.find(*n.shared_id);
        if (it == numbers_.end()) return std::nullopt;
        return it->second;
    }

    std::size_t add_reference() {
        ++counter_;
        if (!lines_.empty()) lines_.back() = fmt::format("{} ({})", lines_.back(), counter_);
        return counter_;
    }

    void explain(const DerivationNode& node) {
        explain_causes(node);
        if (node.shared_id && !numbers_.count(*node.shared_id)) numbers_[*node.shared_id] = add_reference();
    }

    void explain_causes(const DerivationNode& node) {
        auto& a = *node.first;
        auto& b = *node.second;
        if (external(a) && external(b)) {
            lines_.push_back(fmt::format("Because {} and {}, {}.", ext(a), ext(b), terms(node)));
        } else if (external(a) != external(b)) {
            auto& d = external(a) ? b : a;
            auto& e = external(a) ? a : b;
            if (auto n = number(d)) {
                lines_.push_back(fmt::format("Because {} ({}) and {}, {}.", terms(d), *n, ext(e), terms(node)));
            } else if (external(*d.first) != external(*d.second)) {
                // d has one derived and one external cause.
                auto& prior_derived = external(*d.first) ? *d.second : *d.first;
                auto& prior_external = external(*d.first) ? *d.first : *d.second;
                explain(prior_derived);
                lines_.push_back(fmt::format("And because {} and {}, {}.", ext(prior_external), ext(e), terms(node)));
            } else {
                explain(d);
                lines_.push_back(fmt::format("And because {}, {}.", ext(e), terms(node)));
            }
        } else {
            auto n1 = number(a), n2 = number(b);
            if (n1 && n2) {
                lines_.push_back(fmt::format("Because {} ({}) and {} ({}), {}.", terms(a), *n1, terms(b), *n2, terms(node)));
            } else if (n1 || n2) {
                auto& unnumbered = n1 ? b : a;
                auto& numbered = n1 ? a : b;
                explain(unnumbered);
                lines_.push_back(fmt::format("And because {} ({}), {}.", terms(numbered), *(n1 ? n1 : n2), terms(node)));
            } else {
                explain(a);
                if (a.shared_id) {
                    lines_.push_back("");
                    explain_causes(node);
                } else {
                    auto remembered = add_reference();
                    lines_.push_back("");
                    explain(b);
                    lines_.push_back(fmt::format("And because {} ({}), {}.", terms(a), remembered, terms(node)));
                }
            }
        }
    }

    const SolverProvider& provider_;
    std::vector<std::string> lines_;
    std::size_t counter_ = 0;
    std::map<std::size_t, std::size_t> numbers_;
};

}  // namespace

std::string explain(const DerivationNode& root, const SolverProvider& provider) { return Explainer(provider).run(root); }

}  // namespace pelmar_core::solve
