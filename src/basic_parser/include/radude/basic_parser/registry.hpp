#pragma once

// The registry of the documents a long-running host keeps open: a table of
// languages with the factory that makes their documents, and a concurrent
// table of documents keyed by URL (after RFC 3986 syntax-based
// normalisation, so two spellings of one URL name one entry).

#include "radude/core/concurrent_map.hpp"
#include "radude/basic_parser/document.hpp"

#include <radude/core/async/result.hpp>

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/url/url.hpp>
#include <boost/url/url_view.hpp>
#include <boost/url/url_view_base.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>
#include <utility>

namespace radude {

struct UrlHash {
    std::size_t operator()(const boost::urls::url_view_base& url) const noexcept { return url.digest(); }
};
struct UrlEqual {
    bool operator()(const boost::urls::url_view_base& a, const boost::urls::url_view_base& b) const noexcept {
        return a == b;
    }
};

/// How far a document must be built before an asynchronous lookup answers:
/// parsed, built or validated.
enum class RequestLevel : std::uint8_t { Parsed = 0, Built = 1, Validated = 2 };

/// Finds documents by URL, possibly waiting until they reach a level.
template <class SharedDocument>
class DocumentRegistry {
public:
    virtual ~DocumentRegistry() = default;
    virtual async::result<std::optional<SharedDocument>> get_async(boost::urls::url_view url, RequestLevel level) = 0;
};

/// The full set of registry operations.
template <class Document>
class Documents : public DocumentRegistry<basic_shared_document_t> {
public:
    using Url = boost::urls::url_view_base;

    virtual std::optional<basic_shared_document_t> get(const Url& url) const = 0;
    virtual bool has_language(const StringID& language) const = 0;
    virtual basic_shared_document_t create(const DocumentOptions& options) = 0;
    virtual std::pair<basic_shared_document_t, bool> try_create(const DocumentOptions& options) = 0;
    virtual std::optional<basic_shared_document_t> rename(basic_shared_document_t document, const Url& url) = 0;
    virtual std::optional<basic_shared_document_t> move(const Url& from, const Url& to) = 0;
    virtual bool contains(const Url& url) const = 0;
    virtual std::optional<basic_shared_document_t> remove(const Url& url) = 0;
    virtual std::optional<basic_shared_document_t> remove_if(
        const Url& url, const std::function<bool(const basic_shared_document_t&)>& pred) = 0;
    virtual void for_each(const std::function<void(const Url&, basic_shared_document_t)>& f) const = 0;
    virtual bool for_each_while(const std::function<bool(const Url&, basic_shared_document_t)>& f) const = 0;
};

class GenericDocuments : public Documents<BasicDocument> {
public:
    using Factory = basic_shared_document_t (*)(const DocumentOptions&);

    struct DocumentConstructor {
        Factory factory = nullptr;
        const std::type_info* traits = nullptr;
        const std::type_info* mutex = nullptr;
    };

    class Impl;

    GenericDocuments();
    GenericDocuments(StringID language, const std::type_info& traits, const std::type_info& mutex, Factory factory);

    /// Registers a language; again with an equal constructor does nothing,
    /// with a different one throws. Not thread-safe: register languages
    /// before sharing the registry.
    void add_language(StringID language, const std::type_info& traits, const std::type_info& mutex,
                      Factory factory);
    [[nodiscard]] std::shared_ptr<Documents<BasicDocument>> shared() const;
    [[nodiscard]] std::optional<const std::type_info*> language_traits(const StringID& language) const;
    [[nodiscard]] std::optional<const std::type_info*> language_mutex(const StringID& language) const;
    [[nodiscard]] bool has_only_traits(const std::type_info& traits) const;

    /// Completes at once with what `get` finds; the level is not looked at.
    async::result<std::optional<basic_shared_document_t>> get_async(boost::urls::url_view url,
                                                                    RequestLevel level) override;
    std::optional<basic_shared_document_t> get(const Url& url) const override;
    bool has_language(const StringID& language) const override;
    basic_shared_document_t create(const DocumentOptions& options) override;
    std::pair<basic_shared_document_t, bool> try_create(const DocumentOptions& options) override;
    std::optional<basic_shared_document_t> rename(basic_shared_document_t document, const Url& url) override;
    std::optional<basic_shared_document_t> move(const Url& from, const Url& to) override;
    bool contains(const Url& url) const override;
    std::optional<basic_shared_document_t> remove(const Url& url) override;
    std::optional<basic_shared_document_t> remove_if(
        const Url& url, const std::function<bool(const basic_shared_document_t&)>& pred) override;
    void for_each(const std::function<void(const Url&, basic_shared_document_t)>& f) const override;
    bool for_each_while(const std::function<bool(const Url&, basic_shared_document_t)>& f) const override;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace radude
