#include "radude/sysml.model/element_id.hpp"

#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/generated/classes.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace radude::sysml {

namespace {

// The two languages' own id namespaces, and ours for every other
// document.
constexpr std::string_view kerml_url = "https://www.omg.org/spec/KerML/";
constexpr std::string_view sysml_url = "https://www.omg.org/spec/SysML/";
constexpr std::string_view project_url = "https://ids.radude.invalid/v01/";
static_assert(kerml_url.size() == 31 && sysml_url.size() == 31 && project_url.size() == 31);

const StringID& kerml_language() {
    static const StringID kerml("kerml");
    return kerml;
}

bool is_identifier(std::string_view text) {
    if (text.empty()) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!alpha(text[0])) return false;
    return std::all_of(text.begin() + 1, text.end(), [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

void append_name(std::string& out, std::string_view name) {
    if (is_identifier(name)) {
        out += name;
        return;
    }
    out += '\'';
    for (char c : name) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    out += '\'';
}

std::optional<StringID> segment_name(const Element& e) {
    if (auto n = e.name()) return n;
    return e.short_name();
}

std::uint32_t position_in_parent(const Element& e) {
    const Element* parent = e.parent();
    if (parent == nullptr) return 0;
    std::vector<Element*> seen;
    detail::collect_owned(*parent, seen);
    std::uint32_t index = 0;
    for (Element* x : seen) {
        if (x->type_id() == Types::Annotation) continue;
        ++index;
        if (x == &e) return index;
    }
    return 0;
}

}  // namespace

ElementId url_namespace_uuid() noexcept {
    return {0x6b, 0xa7, 0xb8, 0x11, 0x9d, 0xad, 0x11, 0xd1, 0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};
}

ElementId uuid_v5(const ElementId& ns, std::string_view name) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha1(), nullptr);
    EVP_DigestUpdate(ctx, ns.data(), ns.size());
    EVP_DigestUpdate(ctx, name.data(), name.size());
    EVP_DigestFinal_ex(ctx, digest, &length);
    EVP_MD_CTX_free(ctx);
    ElementId id;
    std::copy_n(digest, id.size(), id.begin());
    id[6] = static_cast<std::uint8_t>((id[6] & 0x0F) | 0x50);
    id[8] = static_cast<std::uint8_t>((id[8] & 0x3F) | 0x80);
    return id;
}

std::string format_uuid(const ElementId& id) {
    std::string out;
    out.reserve(36);
    char buf[3];
    for (std::size_t i = 0; i < id.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        std::snprintf(buf, sizeof buf, "%02x", id[i]);
        out += buf;
    }
    return out;
}

std::string_view element_namespace_url(const GeneratedDocument& document) noexcept {
    if (document.document_tier() == DocumentTier::StandardLibrary)
        return document.language() == kerml_language() ? kerml_url : sysml_url;
    return project_url;
}

Namespace* first_top_namespace(const GeneratedDocument& document) noexcept {
    Namespace* root = document.root();
    if (root == nullptr) return nullptr;
    const GenericRelatedElements& body = root->owned_relationship_list();
    for (std::uint32_t i = 0; i < body.size(); ++i) {
        if (!is_subtype_kind(body.relationship_types()[i], Types::OwningMembership)) continue;
        if (!is_subtype_kind(body.element_types()[i], Types::Namespace)) continue;
        return static_cast<Namespace*>(body.elements()[i]);
    }
    return nullptr;
}

ElementId document_uuid(const GeneratedDocument& document) {
    return uuid_v5(url_namespace_uuid(), std::string_view(document.url().buffer()));
}

DocumentNamespace document_namespace(const Element& element, std::string_view url) {
    const GeneratedDocument& document = element.document_ref();
    const Namespace* top = first_top_namespace(document);
    if (&element == top) {
        if (auto name = segment_name(element)) {
            std::string text(url);
            text += name->view();
            // Outside the standard library a top namespace name says nothing
            // about which file it came from: two project files starting with
            // `package P` would give every pair of equal paths one id. Deriving
            // the top id within the document's own namespace keeps ids unique
            // across the documents of a model and stable across runs.
            if (document.document_tier() != DocumentTier::StandardLibrary)
                return FinalId{uuid_v5(document_uuid(document), text)};
            return FinalId{uuid_v5(url_namespace_uuid(), text)};
        }
    } else if (top != nullptr) {
        return IdNamespace{top->element_id()};
    }
    return IdNamespace{document_uuid(document)};
}

DocumentNamespace element_namespace(const Element& element) {
    return document_namespace(element, element_namespace_url(element.document_ref()));
}

ElementId compute_element_id(const Element& element) {
    DocumentNamespace ns = element_namespace(element);
    if (auto* final_id = std::get_if<FinalId>(&ns)) return final_id->id;
    return uuid_v5(std::get<IdNamespace>(ns).id, element_path_text(element));
}

std::string element_path_text(const Element& element) {
    const Element* root = element.document_ref().root();
    const Element* start = &element;
    bool owning_membership = false;
    if (auto* m = as<OwningMembership>(&element); m != nullptr && m->member_element() != nullptr) {
        start = m->member_element();
        owning_membership = true;
    }
    // StringID segments upwards; remember the highest unnamed element and its owner.
    std::vector<std::optional<StringID>> names;
    std::size_t cut = 0;
    const Element* unnamed_owner = nullptr;
    bool all_named = true;
    for (const Element* x = start; x != nullptr && x != root; x = x->owner_link()) {
        auto n = segment_name(*x);
        names.push_back(n);
        if (!n) {
            all_named = false;
            cut = names.size();
            unnamed_owner = x->owner_link();
        }
    }
    std::string out;
    auto append_segment_sep = [&](bool is_name) {
        if (!out.empty()) out += is_name ? "::" : "/";
    };
    for (std::size_t i = names.size(); i > cut; --i) {
        append_segment_sep(true);
        append_name(out, names[i - 1]->view());
    }
    if (!all_named) {
        std::vector<std::uint32_t> positions;
        for (const Element* x = &element; x != nullptr && x != unnamed_owner && x != root; x = x->parent())
            positions.push_back(position_in_parent(*x));
        for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
            append_segment_sep(false);
            out += std::to_string(*it);
        }
    } else if (owning_membership) {
        out += "/owningMembership";
    }
    return out;
}

}  // namespace radude::sysml
