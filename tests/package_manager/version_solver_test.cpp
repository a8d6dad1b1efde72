// The conflict-driven version solver over candidate indices: set algebra,
// backtracking to older versions, the choice order and the explanation of
// a failure.
#include <gtest/gtest.h>

#include <map>

#include "radude/package_manager/version_solver.hpp"

using namespace pelmar_core::solve;

namespace {

DiscreteHashSet finite(std::set<VersionIndex> held) { return {false, std::move(held)}; }
DiscreteHashSet cofinite(std::set<VersionIndex> held) { return {true, std::move(held)}; }

// Packages with numbered versions (highest first by index order is not
// assumed: `order` lists the indices from the preferred one down).
struct FakeProvider : SolverProvider {
    std::vector<std::string> names{"root"};
    std::map<Package, std::size_t> version_count;
    std::map<std::pair<Package, VersionIndex>, std::vector<std::pair<Package, DiscreteHashSet>>> deps;
    std::vector<Package> asked;

    Package add(const std::string& name, std::size_t versions) {
        names.push_back(name);
        version_count[names.size() - 1] = versions;
        return names.size() - 1;
    }
    std::optional<VersionIndex> choose_version(Package package, const DiscreteHashSet& allowed) override {
        asked.push_back(package);
        if (!allowed.cofinite) return allowed.held.empty() ? std::nullopt : std::optional<VersionIndex>(*allowed.held.begin());
        for (VersionIndex v = 0; v < version_count[package]; ++v)
            if (allowed.contains(v)) return v;
        return std::nullopt;
    }
    std::vector<std::pair<Package, DiscreteHashSet>> dependencies(Package package, VersionIndex version) override {
        return deps[{package, version}];
    }
    std::string package_text(Package package) const override { return names[package]; }
};

// Every "(n)" a sentence cites was given to an earlier line: a line that
// ends in ". (n)" numbers itself.
bool references_are_numbered(const std::string& text) {
    std::set<std::string> numbered;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        auto line = text.substr(start, end - start);
        start = end + 1;
        std::string own;
        if (auto mark = line.rfind(". ("); mark != std::string::npos && line.back() == ')') {
            own = line.substr(mark + 3, line.size() - mark - 4);
            line = line.substr(0, mark + 1);
        }
        for (auto open = line.find(" ("); open != std::string::npos; open = line.find(" (", open + 1)) {
            auto close = line.find(')', open);
            auto inside = line.substr(open + 2, close - open - 2);
            if (!inside.empty() && inside.find_first_not_of("0123456789") == std::string::npos && !numbered.count(inside)) return false;
        }
        if (!own.empty()) numbered.insert(own);
    }
    return true;
}

}  // namespace

TEST(VersionSolver, SetAlgebraAndTexts) {
    EXPECT_FALSE(finite({}).contains(0));
    EXPECT_TRUE(cofinite({}).contains(7));
    EXPECT_EQ(finite({1, 2, 3}).intersection(cofinite({2})), finite({1, 3}));
    EXPECT_EQ(cofinite({2}).intersection(finite({1, 2, 3})), finite({1, 3}));
    EXPECT_EQ(cofinite({1}).intersection(cofinite({2})), cofinite({1, 2}));
    EXPECT_EQ(finite({1, 2}).intersection(finite({3})), finite({}));
    EXPECT_EQ(finite({1, 2}).complement(), cofinite({1, 2}));
    const std::pair<DiscreteHashSet, const char*> texts[] = {
        {finite({}), "no valid alternatives"},         {finite({3}), "alternative nr 3"},
        {finite({4, 7, 9}), "one of alternatives 4, 7, and 9"}, {cofinite({}), "any alternative"},
        {cofinite({3}), "any alternative except nr 3"}, {cofinite({1, 2}), "any alternative except numbers 1, and 2"},
    };
    for (auto& [set, text] : texts) EXPECT_EQ(set.text(), text);
    // Terms: a negative term is satisfied by a package that is not chosen.
    Term any{false, finite({})};
    EXPECT_TRUE(any.is_any());
    EXPECT_TRUE((Term{true, finite({1})}).subset_of(Term{false, finite({2})}));
    EXPECT_TRUE((Term{true, finite({1})}).intersection(Term{false, finite({1})}).is_empty());
}

TEST(VersionSolver, BacktracksToAnOlderVersion) {
    // A@0 needs C@1 (absent: C has one version, index 0); A@1 needs C@0.
    // Choosing A@0 first must be undone.
    FakeProvider p;
    auto a = p.add("A", 2);
    auto c = p.add("C", 1);
    p.deps[{0, 0}] = {{a, cofinite({})}};
    p.deps[{a, 0}] = {{c, finite({})}};
    p.deps[{a, 1}] = {{c, finite({0})}};
    auto solution = solve(p);
    std::map<Package, VersionIndex> chosen(solution.begin(), solution.end());
    EXPECT_EQ(chosen[a], 1u);
    EXPECT_EQ(chosen[c], 0u);

    // Three layers: the conflict is found two decisions after its cause.
    FakeProvider q;
    auto x = q.add("X", 2), y = q.add("Y", 1), z = q.add("Z", 2);
    q.deps[{0, 0}] = {{x, cofinite({})}, {z, cofinite({})}};
    q.deps[{x, 0}] = {{y, cofinite({})}};
    q.deps[{y, 0}] = {{z, finite({1})}};
    q.deps[{x, 1}] = {};
    q.deps[{z, 0}] = {};
    q.deps[{z, 1}] = {{x, finite({1})}};
    solution = solve(q);
    chosen = std::map<Package, VersionIndex>(solution.begin(), solution.end());
    EXPECT_EQ(chosen[x], 1u);
    EXPECT_EQ(chosen[z], 0u);
    EXPECT_EQ(chosen.count(y), 0u);
}

TEST(VersionSolver, DecidesTheMostConstrainedPackageFirst) {
    FakeProvider p;
    auto wide = p.add("Wide", 3), narrow = p.add("Narrow", 3), open = p.add("Open", 2);
    p.deps[{0, 0}] = {{wide, finite({0, 1, 2})}, {narrow, finite({2})}, {open, cofinite({})}};
    solve(p);
    EXPECT_EQ(p.asked, (std::vector<Package>{0, open, narrow, wide}));
}

TEST(VersionSolver, ExplainsAFailure) {
    FakeProvider p;
    auto lib = p.add("Lib", 3), mid = p.add("Mid", 1);
    p.deps[{0, 0}] = {{lib, finite({2})}, {mid, cofinite({})}};
    p.deps[{mid, 0}] = {{lib, finite({0, 1})}};
    try {
        solve(p);
        FAIL();
    } catch (const NoSolution& failure) {
        EXPECT_EQ(explain(*failure.derivation, p),
                  "Because Mid depends on Lib one of alternatives 0, and 1 and root alternative nr 0 depends on Lib alternative nr 2, "
                  "Mid any alternative, root alternative nr 0 are incompatible.\n"
                  "And because root alternative nr 0 depends on Mid, root alternative nr 0 is forbidden.");
    }
    // A root-level fact alone is reported as its sentence.
    FakeProvider q;
    auto gone = q.add("Gone", 0);
    q.deps[{0, 0}] = {{gone, cofinite({})}};
    try {
        solve(q);
        FAIL();
    } catch (const NoSolution& failure) {
        EXPECT_EQ(explain(*failure.derivation, q), "root alternative nr 0 depends on Gone");
    }
}

// Random small problems against an exhaustive search: every solution the
// solver gives satisfies every dependency of every chosen package, and the
// solver reports no solution only when none exists.
TEST(VersionSolver, AgreesWithExhaustiveSearch) {
    std::uint32_t seed = 12345;
    auto next = [&](std::uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    const std::size_t packages = 5, versions = 3;
    int solved = 0, failed = 0;
    for (int round = 0; round < 500; ++round) {
        FakeProvider p;
        for (std::size_t i = 1; i <= packages; ++i) p.add("P" + std::to_string(i), versions);
        auto random_set = [&] {
            if (next(4) == 0) return cofinite({});
            DiscreteHashSet set;
            for (VersionIndex v = 0; v < versions; ++v)
                if (next(2)) set.held.insert(v);
            return set;
        };
        for (std::size_t i = 0; i < 2; ++i) p.deps[{0, 0}].push_back({1 + next(packages), random_set()});
        for (Package q = 1; q <= packages; ++q)
            for (VersionIndex v = 0; v < versions; ++v)
                for (std::uint32_t n = next(3); n > 0; --n) p.deps[{q, v}].push_back({1 + next(packages), random_set()});
        auto valid = [&](const std::map<Package, VersionIndex>& chosen) {
            for (auto& [q, v] : chosen)
                for (auto& [d, set] : p.deps[{q, v}]) {
                    if (d == q) continue;
                    auto it = chosen.find(d);
                    if (it == chosen.end() || !set.contains(it->second)) return false;
                }
            return true;
        };
        bool exists = false;
        std::size_t combinations = 1;
        for (std::size_t i = 0; i < packages; ++i) combinations *= versions + 1;
        for (std::size_t code = 0; code < combinations && !exists; ++code) {
            std::map<Package, VersionIndex> chosen{{0, 0}};
            for (std::size_t i = 0, c = code; i < packages; ++i, c /= versions + 1)
                if (c % (versions + 1) < versions) chosen[i + 1] = c % (versions + 1);
            exists = valid(chosen);
        }
        try {
            auto solution = solve(p);
            std::map<Package, VersionIndex> chosen(solution.begin(), solution.end());
            EXPECT_TRUE(valid(chosen)) << "round " << round;
            ++solved;
        } catch (const NoSolution& failure) {
            EXPECT_FALSE(exists) << "round " << round;
            auto text = explain(*failure.derivation, p);
            EXPECT_FALSE(text.empty());
            EXPECT_TRUE(references_are_numbered(text)) << text;
            ++failed;
        }
    }
    // Both outcomes occur, so the comparison means something.
    EXPECT_GT(solved, 0);
    EXPECT_GT(failed, 0);
}
