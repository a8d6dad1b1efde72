#pragma once
// The accepted-kind descriptors of the builder's checks: which kinds a
// check lets through (a class row, or a union of class rows) and the kinds
// its diagnostic names.

#include "radude/sysml.parser/model_builder.hpp"

namespace radude::sysml::kind_sets {

template <class... T>
struct Set {
    static constexpr Types names[] = {ClassInfo<T>::kind...};
    static KindSet get() noexcept { return {&detail::union_row_v<T...>, names}; }
};

inline KindSet everything() noexcept { return Set<Element>::get(); }
inline KindSet feature() noexcept { return Set<Feature>::get(); }
inline KindSet expression() noexcept { return Set<Expression>::get(); }
inline KindSet metadata() noexcept { return Set<MetadataFeature, MetadataUsage>::get(); }
inline KindSet annotating() noexcept { return Set<AnnotatingElement, MetadataFeature, MetadataUsage>::get(); }

/// A namespace's body: memberships, imports and exposes.
inline KindSet namespace_children() noexcept {
    static constexpr Types names[] = {Types::MembershipImport, Types::NamespaceImport, Types::Membership};
    return {&detail::union_row_v<Membership, NamespaceImport, MembershipImport>, names};
}
inline KindSet heritage() noexcept {
    static constexpr Types names[] = {Types::Conjugation, Types::Specialization};
    return {&detail::union_row_v<Specialization, Conjugation>, names};
}
inline KindSet type_relationships() noexcept {
    static constexpr Types names[] = {Types::Unioning,        Types::Intersecting,     Types::Differencing,
                                      Types::Disjoining,      Types::FeatureChaining,  Types::FeatureInverting,
                                      Types::TypeFeaturing};
    return {&detail::union_row_v<Unioning, Intersecting, Differencing, Disjoining, FeatureChaining, FeatureInverting,
                                 TypeFeaturing>,
            names};
}
/// What a relationship may own in its body.
inline KindSet relationship_children() noexcept {
    return Set<Namespace, Dependency, Specialization, Conjugation, Disjoining, FeatureInverting, TypeFeaturing>::get();
}

/// The targets a relationship built from a node of `kind` accepts.
KindSet targets_of(Types kind);

}  // namespace radude::sysml::kind_sets
