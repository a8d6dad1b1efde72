// The walk over the documents that a document's elements refer to: the
// registry's collection of unreachable documents and dependency tracking use it.

#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/placeholders.hpp"

namespace radude::sysml {

namespace {

class Walk {
public:
    explicit Walk(const std::function<bool(GeneratedDocument&)>& callback) : callback_(callback) {}

    /// False once the callback asked to stop.
    bool go_on() const noexcept { return go_on_; }

    void offer(const Element* element) {
        if (!go_on_ || element == nullptr || is_placeholder(*element)) return;
        go_on_ = callback_(element->document_ref());
    }
    /// An end the relationship owns is part of this document's tree: skipped.
    void offer_unowned(const Relationship& relationship, const Element* element) {
        if (element != nullptr && element->parent() == &relationship) return;
        offer(element);
    }

private:
    const std::function<bool(GeneratedDocument&)>& callback_;
    bool go_on_ = true;
};

template <class T, class F>
void each(const GeneratedDocument& doc, Types kind, Walk& walk, F&& f) {
    for (Element* e : doc.pool_range(kind)) {
        if (!walk.go_on()) return;
        f(*static_cast<T*>(e));
    }
}

}  // namespace

bool GeneratedDocument::for_each_referenced_document(const std::function<bool(GeneratedDocument&)>& callback) const {
    Walk walk(callback);
    each<Dependency>(*this, Types::Dependency, walk, [&](const Dependency& d) {
        for (Element* e : d.client().elements()) walk.offer(e);
        for (Element* e : d.supplier().elements()) walk.offer(e);
    });
    each<Annotation>(*this, Types::Annotation, walk, [&](const Annotation& a) {
        if (a.annotated_element() != a.parent()) walk.offer(a.annotated_element());
    });
    each<Membership>(*this, Types::Membership, walk, [&](const Membership& m) { walk.offer(m.member_element()); });
    for (Types kind : {Types::MembershipImport, Types::MembershipExpose})
        each<Import>(*this, kind, walk, [&](const Import& i) { walk.offer(as<Membership>(i.imported_element())); });
    each<FeatureChaining>(*this, Types::FeatureChaining, walk,
                          [&](const FeatureChaining& c) { walk.offer(as<Feature>(c.target_element())); });
    each<ConjugatedPortTyping>(*this, Types::ConjugatedPortTyping, walk, [&](const ConjugatedPortTyping& t) {
        walk.offer(as<ConjugatedPortDefinition>(t.target_element()));
    });
    each<PortConjugation>(*this, Types::PortConjugation, walk,
                          [&](const PortConjugation& c) { walk.offer(as<PortDefinition>(c.target_element())); });
    for (Types kind : {Types::NamespaceImport, Types::NamespaceExpose})
        each<Import>(*this, kind, walk,
                     [&](const Import& i) { walk.offer_unowned(i, as<Namespace>(i.imported_element())); });
    each<ReferenceSubsetting>(*this, Types::ReferenceSubsetting, walk,
                              [&](const ReferenceSubsetting& r) { walk.offer_unowned(r, r.target_element()); });
    for (Types kind : {Types::Unioning, Types::Intersecting, Types::Differencing})
        each<detail::DeclarationRelationship>(*this, kind, walk, [&](const detail::DeclarationRelationship& r) {
            walk.offer_unowned(r, r.target_element());
        });
    for (Types kind : {Types::Specialization, Types::Subclassification, Types::Conjugation, Types::Disjoining,
                       Types::FeatureInverting, Types::TypeFeaturing, Types::FeatureTyping, Types::Subsetting,
                       Types::Redefinition})
        each<detail::TypeRelationship>(*this, kind, walk, [&](const detail::TypeRelationship& r) {
            if (r.source_element() != r.parent()) walk.offer_unowned(r, r.source_element());
            walk.offer_unowned(r, r.target_element());
        });
    for_each_of_subtype(Types::Expression, [&](Element& e) {
        if (!walk.go_on()) return;
        if (auto* instantiation = as<InstantiationMixin>(&e)) walk.offer(instantiation->instantiated_type());
        auto word = static_cast<const Expression&>(e).result_typing() & ~std::uintptr_t{7};
        walk.offer(reinterpret_cast<const Type*>(word));
    });
    return walk.go_on();
}

bool GeneratedDocument::for_each_referenced_document(void* context, ReferencedDocumentCallback callback) const {
    if (!BasicDocument::for_each_referenced_document(context, callback)) return false;
    return for_each_referenced_document(
        [&](GeneratedDocument& document) { return callback(context, document); });
}

}  // namespace radude::sysml
