// Conjugated types and features still reach the root type and root feature
// of the standard library; a conjugation cycle is what keeps them from it.

#include "checks.hpp"
#include "documentation.hpp"
#include "rules.hpp"

#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/type_operations.hpp>
#include <radude/sysml.sema/stages.hpp>

#include <array>
#include <string_view>

namespace radude::sysml::rules {

namespace {

// The loaded standard library, none when the run was given none.
const stdlib::Cached* library(const RuleContext& context) {
    const auto data = context.erased_data();
    if (!data.holds<ValidationData>()) return nullptr;
    return data.get<ValidationData>().lib;
}

void check_standard_specialization(const Type& type, RuleContext& context, std::string_view kind,
                                   const Type* handle, std::span<const std::string_view> name) {
    if (owned_conjugator(type) == nullptr) return;
    // Without the standard library no type reaches its root; the finding
    // would say nothing about the model.
    const stdlib::Cached* lib = library(context);
    if (lib == nullptr || lib->anything() == nullptr) return;
    if (handle != nullptr ? specializes(type, *handle) : specializes(type, name)) return;
    context.report(at_node(type),
                   "A {} must directly or indirectly specialize standard `{}`. This is likely due to a conjugation cycle",
                   kind, fmt::format("{}", fmt::join(name, "::")));
}

constexpr std::array<std::string_view, 2> anything_name{"Base", "Anything"};
constexpr std::array<std::string_view, 2> things_name{"Base", "things"};

}  // namespace

RuleDescriptor TypeSpecialization::descriptor() {
    return make_descriptor("type-specialization", documentation("type-specialization"));
}

RuleKinds TypeSpecialization::kinds() { return kinds_of<Type>() & ~kinds_of<Feature>(); }

void TypeSpecialization::check(const Type& type, RuleContext& context) const {
    const stdlib::Cached* lib = library(context);
    check_standard_specialization(type, context, "Type", lib != nullptr ? lib->anything() : nullptr, anything_name);
}

RuleDescriptor FeatureSpecialization::descriptor() {
    return make_descriptor("feature-specialization", documentation("feature-specialization"));
}

void FeatureSpecialization::check(const Feature& feature, RuleContext& context) const {
    check_standard_specialization(feature, context, "Feature", nullptr, things_name);
}

}  // namespace radude::sysml::rules
