// Library packages and feature references.

#include "checks.hpp"
#include "documentation.hpp"
#include "rules.hpp"

#include <radude/sysml.model/placeholders.hpp>

namespace radude::sysml::rules {

RuleDescriptor StandardLibraryPackage::descriptor() {
    return make_descriptor("standard-library-package", documentation("standard-library-package"));
}

void StandardLibraryPackage::check(const LibraryPackage& package, RuleContext& context) const {
    if (!package.is_standard()) return;
    if (package.document().document_tier() == DocumentTier::StandardLibrary) return;
    context.report(at_field(package, "is_standard", severity), "User library packages should not be marked as `standard`");
}

RuleDescriptor FeatureReferenceExpressionReferentIsFeature::descriptor() {
    return make_descriptor("feature-reference-expression-referent-is-feature",
                           documentation("feature-reference-expression-referent-is-feature"));
}

void FeatureReferenceExpressionReferentIsFeature::check(const FeatureReferenceExpression& expression,
                                                        RuleContext& context) const {
    const auto& owned = expression.owned_relationship_list();
    for (std::uint32_t i = 0; i < owned.size(); ++i) {
        const auto* membership = as<Membership>(owned.relationships()[i]);
        if (membership == nullptr || is<ParameterMembership>(*membership)) continue;
        const Element* referent = membership->member_element();
        // An unresolved reference is reported by name resolution, not here.
        if (referent != nullptr && (is<Feature>(*referent) || is_placeholder(*referent))) return;
        context.report(at_node(*membership), "Referent must be a feature but is {}",
                       referent != nullptr ? kind_name(referent->type_id()) : std::string_view("unknown"));
        return;
    }
    context.report(at_node(expression), "Referent must be a feature but is {}", "none");
}

}  // namespace radude::sysml::rules
