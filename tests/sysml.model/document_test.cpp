#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/related_elements.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory_resource>
#include <stdexcept>
#include <vector>

using namespace radude::sysml;
using detail::Ownership;
using detail::RelatedElements;

namespace {

std::vector<Element*> in_pool(const GeneratedDocument& doc, Types kind) {
    std::vector<Element*> out;
    for (Element* e : doc.pool_range(kind)) out.push_back(e);
    return out;
}

bool pool_yields(const GeneratedDocument& doc, const Element& e) {
    auto v = in_pool(doc, e.type_id());
    return std::find(v.begin(), v.end(), &e) != v.end();
}

/// Counts the bytes a document takes from and gives back to its resource.
class CountingResource final : public std::pmr::memory_resource {
public:
    long outstanding = 0;

private:
    void* do_allocate(std::size_t bytes, std::size_t align) override {
        outstanding += static_cast<long>(bytes);
        return std::pmr::new_delete_resource()->allocate(bytes, align);
    }
    void do_deallocate(void* p, std::size_t bytes, std::size_t align) override {
        outstanding -= static_cast<long>(bytes);
        std::pmr::new_delete_resource()->deallocate(p, bytes, align);
    }
    bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }
};

const Types abstract_kinds[] = {Types::Element,           Types::Relationship,      Types::Import,
                                Types::AnnotatingElement, Types::LiteralExpression, Types::InstantiationExpression,
                                Types::ConnectorAsUsage,  Types::ControlNode,       Types::LoopActionUsage,
                                Types::Expose};

Namespace& add_package(Namespace& owner, const char* name) {
    auto r = RelatedElements::create_owned_element({&owner, &owner.owned_relationship_list()}, Types::Package,
                                                   Types::OwningMembership);
    r.element->set_declared_name(StringID(name));
    return static_cast<Namespace&>(*r.element);
}

}  // namespace

// Every concrete kind can be made, read, released and its slot reused; the
// document gives all of its memory back when it goes.
TEST(Document, EveryConcreteKindIsMadeReadReleasedAndReused) {
    CountingResource resource;
    {
        // The document's pool draws from the default resource of the moment
        // it is made.
        std::pmr::memory_resource* previous = std::pmr::set_default_resource(&resource);
        auto doc = make_document({.url = boost::urls::url("file:///kinds.sysml"), .language = StringID("sysml")});
        std::pmr::set_default_resource(previous);
        int concrete = 0;
        for (std::size_t k = 0; k < kind_count; ++k) {
            Types kind = static_cast<Types>(k);
            if (is_abstract_kind(kind)) continue;
            ++concrete;
            SCOPED_TRACE(kind_name(kind));
            Element& e = doc->make_element(kind);
            EXPECT_EQ(e.type_id(), kind);
            EXPECT_TRUE(e.is_alive());
            EXPECT_EQ(e.parent(), nullptr);
            EXPECT_FALSE(e.name().has_value());
            EXPECT_EQ(&e.document_ref(), doc.get());
            EXPECT_TRUE(pool_yields(*doc, e));
            auto address = doc->address_of(e);
            ASSERT_TRUE(address.has_value());
            EXPECT_EQ(doc->element_at(*address), &e);

            ElementRef<Element> ref(e);
            doc->release_element(e);
            EXPECT_FALSE(e.is_alive());
            EXPECT_FALSE(pool_yields(*doc, e));
            EXPECT_EQ(doc->element_at(*address), &e);
            EXPECT_FALSE(ref.is_stale());

            Element& again = doc->make_element(kind);
            EXPECT_EQ(&again, &e) << "the lowest free slot is reused";
            EXPECT_EQ(again.type_id(), kind);
            EXPECT_TRUE(again.is_alive());
            EXPECT_TRUE(ref.is_stale());

            doc->release_element(again);
            doc->vreuse(again);
            EXPECT_TRUE(again.is_alive());
            EXPECT_TRUE(pool_yields(*doc, again));
        }
        EXPECT_EQ(concrete, 165);
    }
    EXPECT_EQ(resource.outstanding, 0);
}

TEST(Document, AbstractKindsAreRefused) {
    auto doc = make_document({});
    for (Types kind : abstract_kinds) {
        std::string expected = "Cannot construct an abstract element of type " + std::string(kind_name(kind));
        EXPECT_EQ(doc->try_make_element(kind).error, expected);
        EXPECT_EQ(doc->make_element_or_null(kind), nullptr);
        try {
            doc->make_element(kind);
            ADD_FAILURE() << "no error for " << kind_name(kind);
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), expected);
        }
        EXPECT_TRUE(in_pool(*doc, kind).empty());
    }
}

TEST(Document, NewDocumentHoldsOnlyItsRoot) {
    auto doc = make_document({});
    Namespace* root = doc->root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->type_id(), Types::Namespace);
    EXPECT_EQ(root->parent(), nullptr);
    doc->ensure_root();
    EXPECT_EQ(doc->root(), root);
    int elements = 0;
    doc->for_each_of_subtype(Types::Element, [&](Element&) { ++elements; });
    EXPECT_EQ(elements, 1);

    // The factory without options: the default language and increasing ids.
    auto first = GeneratedDocument::create();
    auto second = GeneratedDocument::create();
    EXPECT_EQ(first->language().view(), "plaintext");
    EXPECT_LT(first->document_id(), second->document_id());
    EXPECT_NE(second->root(), nullptr);
}

TEST(Document, PoolsGrowInBlocksAndReuseTheLowestSlotFirst) {
    auto doc = make_document({});
    std::vector<Element*> comments;
    for (int i = 0; i < 17; ++i) comments.push_back(&doc->make_element(Types::Comment));
    EXPECT_EQ(doc->address_of(*comments[15])->block, 0u);
    EXPECT_EQ(doc->address_of(*comments[16])->block, 1u);
    EXPECT_EQ(doc->address_of(*comments[16])->position, 0u);
    for (int i = 0; i < 4; ++i) doc->make_element(Types::Namespace);  // the root is the first
    EXPECT_EQ(doc->slots_handed_out(Types::Namespace), 5u);
    EXPECT_EQ(doc->address_of(*in_pool(*doc, Types::Namespace).back())->block, 1u);

    doc->release_element(*comments[9]);
    doc->release_element(*comments[3]);
    EXPECT_EQ(&doc->make_element(Types::Comment), comments[3]);
    EXPECT_EQ(&doc->make_element(Types::Comment), comments[9]);
    EXPECT_EQ(doc->slots_handed_out(Types::Comment), 17u);
}

TEST(Document, ReleasingANamespaceReleasesEverythingBelowIt) {
    auto doc = make_document({});
    Namespace& top = add_package(*doc->root(), "Top");
    Namespace& inner = add_package(top, "Inner");
    auto part = RelatedElements::create_owned_element({&inner, &inner.owned_relationship_list()}, Types::PartUsage,
                                                      Types::FeatureMembership);
    Relationship* top_membership = top.owning_relationship();
    doc->release_element(*top_membership);
    for (Element* e : {static_cast<Element*>(&top), static_cast<Element*>(&inner), part.element,
                       static_cast<Element*>(part.relationship)})
        EXPECT_FALSE(e->is_alive());
    EXPECT_TRUE(in_pool(*doc, Types::Package).empty());
    EXPECT_TRUE(in_pool(*doc, Types::PartUsage).empty());
}

TEST(Document, ClearKeepsOnlyTheRoot) {
    auto doc = make_document({});
    Namespace* root = doc->root();
    Namespace& p = add_package(*root, "P");
    doc->add_exported(StringID("P"), p);
    doc->clear();
    EXPECT_EQ(doc->root(), root);
    EXPECT_TRUE(root->is_alive());
    EXPECT_FALSE(p.is_alive());
    EXPECT_EQ(doc->exported(StringID("P")), nullptr);
    int elements = 0;
    doc->for_each_of_subtype(Types::Element, [&](Element&) { ++elements; });
    EXPECT_EQ(elements, 1);
}

TEST(Document, FirstExportUnderANameWins) {
    auto doc = make_document({});
    Element& a = doc->make_element(Types::Package);
    Element& b = doc->make_element(Types::Package);
    doc->add_exported(StringID("X"), a);
    doc->add_exported(StringID("X"), b);
    EXPECT_EQ(doc->exported(StringID("X")), &a);
}

TEST(Document, SubtypeIterationFollowsKindOrder) {
    auto doc = make_document({});
    Element& sub = doc->make_element(Types::CrossSubsetting);
    Element& mem = doc->make_element(Types::Membership);
    Element& dep = doc->make_element(Types::Dependency);
    Element& mem2 = doc->make_element(Types::Membership);
    std::vector<Element*> seen;
    doc->for_each_of_subtype(Types::Relationship, [&](Element& e) { seen.push_back(&e); });
    EXPECT_EQ(seen, (std::vector<Element*>{&dep, &mem, &mem2, &sub}));

    std::vector<Element*> ranged;
    {
        SubtypeRange range = doc->subtype_range(Types::Relationship);
        EXPECT_EQ(doc->use_count(), 2) << "the range keeps the document alive";
        for (auto [kind, element] : range) {
            EXPECT_EQ(kind, element->type_id());
            ranged.push_back(element);
        }
    }
    EXPECT_EQ(ranged, seen);
    EXPECT_EQ(doc->use_count(), 1);
    auto empty = doc->subtype_range(Types::Expression);
    EXPECT_TRUE(empty.begin() == std::default_sentinel);
}

TEST(Document, LocksOfThePlainAndTheProtectedForms) {
    auto plain = make_document({});
    SharedMutexRef noop = plain->mutex();
    noop.lock();
    EXPECT_TRUE(noop.try_lock());
    noop.unlock();
    auto locked = make_protected_document({});
    SharedMutexRef m = locked->mutex();
    m.lock_shared();
    EXPECT_TRUE(m.try_lock_shared());
    EXPECT_FALSE(m.try_lock());
    m.unlock_shared();
    m.unlock_shared();
    EXPECT_TRUE(m.try_lock());
    m.unlock();
}

TEST(Document, ConstructorsSetTheirHeaderFields) {
    auto doc = make_document({});
    struct Case {
        Types kind;
        HeaderField field;
        unsigned value;
    };
    const Case cases[] = {
        {Types::Package, header::visibility, 3},
        {Types::Package, header::operator_kind, 23},
        {Types::Package, header::portion_kind, 1},
        {Types::Feature, header::declared_direction, 3},
        {Types::PartUsage, header::declared_composite, 1},
        {Types::Feature, header::declared_composite, 0},
        {Types::EnumerationDefinition, header::is_variation, 1},
        {Types::LiteralInteger, header::model_level_evaluable, 1},
        {Types::OperatorExpression, header::model_level_evaluable, 0},
        {Types::CaseUsage, header::model_level_evaluable_fixed, 1},
        {Types::IndexExpression, header::operator_kind, 35},
        {Types::FeatureChainExpression, header::operator_kind, 36},
        {Types::CollectExpression, header::operator_kind, 37},
        {Types::SelectExpression, header::operator_kind, 38},
        {Types::FlowEnd, header::end_through_membership, 1},
        {Types::FramedConcernMembership, header::requirement_constraint_kind, 1},
        {Types::NamespaceExpose, header::is_import_all, 1},
        {Types::NamespaceExpose, header::visibility, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(doc->make_element(c.kind).get_header(c.field), c.value) << kind_name(c.kind);
    EXPECT_EQ(doc->make_element(Types::Package).header_flags().bytes,
              (std::array<std::uint8_t, 7>{0x00, 0x60, 0x04, 0x00, 0xD7, 0x03, 0x00}));
}

TEST(Document, NewElementsHaveTheirInitialValues) {
    auto doc = make_document({});
    EXPECT_EQ(doc->make<LiteralInteger>().value(), 0u);
    EXPECT_EQ(doc->make<LiteralRational>().value(), 0.0);
    EXPECT_FALSE(doc->make<LiteralBoolean>().value());
    EXPECT_EQ(doc->make<LiteralString>().value(), "");
    EXPECT_EQ(doc->make<TextualRepresentation>().language().view(), "plaintext");
    auto& range = doc->make<MultiplicityRange>();
    EXPECT_EQ(range.cached_upper_bound(), std::nullopt);
    EXPECT_EQ(range.bounds_expression(), nullptr);
    auto& dep = doc->make<Dependency>();
    EXPECT_EQ(dep.client().size(), 0u);
    EXPECT_EQ(dep.supplier().size(), 0u);
}

TEST(Document, PortDefinitionComesWithItsConjugate) {
    auto doc = make_document({});
    auto& port = doc->make<PortDefinition>();
    ConjugatedPortDefinition* conjugate = port.conjugated_port_definition();
    ASSERT_NE(conjugate, nullptr);
    EXPECT_EQ(conjugate->owner_link(), &port);
    ASSERT_EQ(conjugate->heritage().size(), 1u);
    EXPECT_EQ(conjugate->heritage().relationship_types()[0], Types::PortConjugation);
    EXPECT_EQ(conjugate->heritage().elements()[0], &port);
    // A conjugated port definition gets no conjugate of its own.
    EXPECT_EQ(conjugate->conjugated_port_definition(), nullptr);

    doc->release_element(port);
    EXPECT_FALSE(conjugate->is_alive());
    EXPECT_TRUE(in_pool(*doc, Types::PortConjugation).empty());
}

TEST(Document, ResetDropsCountsOnOtherDocuments) {
    auto library = make_document({.url = boost::urls::url("file:///lib.sysml"), .language = StringID("sysml")});
    auto& type = library->make<Type>();
    {
        auto doc = make_document({});
        auto& expr = doc->make<OperatorExpression>();
        expr.set_instantiated_type(expr, &type);
        EXPECT_EQ(library->use_count(), 2);
        doc->release_element(expr);
        EXPECT_EQ(library->use_count(), 1);
        auto& held = doc->make<OperatorExpression>();
        held.set_instantiated_type(held, &type);
        EXPECT_EQ(library->use_count(), 2);

        // A result typing into the library holds one count, however often it
        // is stored, and gives it back when cleared; a local type holds none.
        auto& typed = doc->make<Expression>();
        auto word = reinterpret_cast<std::uintptr_t>(&type);
        typed.set_result_typing(word);
        typed.set_result_typing(word | 1);
        EXPECT_EQ(library->use_count(), 3);
        typed.set_result_typing(reinterpret_cast<std::uintptr_t>(&doc->make<Type>()));
        EXPECT_EQ(library->use_count(), 2);
        typed.set_result_typing(word);
        EXPECT_EQ(library->use_count(), 3);
        typed.clear_result_typing();
        EXPECT_EQ(library->use_count(), 2);
        typed.set_result_typing(word);
    }
    EXPECT_EQ(library->use_count(), 1) << "destroying the document drops every count it held";
}

TEST(DocumentDeathTest, DoubleReleaseAndForeignElementsStopTheProcess) {
    auto doc = make_document({});
    auto other = make_document({});
    Element& e = doc->make_element(Types::Comment);
    Element& foreign = other->make_element(Types::Comment);
    EXPECT_EXIT(
        {
            doc->release_element(e);
            doc->release_element(e);
        },
        testing::ExitedWithCode(1), "Double release");
    EXPECT_EXIT(doc->vreuse(foreign), testing::ExitedWithCode(1), "Cannot reuse elements from other documents");
    EXPECT_EXIT(doc->add_exported(StringID("x"), foreign), testing::ExitedWithCode(1),
                "Element is not exported by this document!");
}

TEST(DocumentDeathTest, StaleReferenceIsCaughtInDebugBuilds) {
#ifdef NDEBUG
    GTEST_SKIP() << "checked in debug builds only";
#else
    auto doc = make_document({});
    Element& e = doc->make_element(Types::Comment);
    ElementRef<Element> ref(e);
    doc->release_element(e);
    doc->make_element(Types::Comment);
    EXPECT_EXIT((void)ref->type_id(), testing::ExitedWithCode(1), "Stale element reference");
#endif
}
