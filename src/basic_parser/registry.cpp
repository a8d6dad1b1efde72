#include "radude/basic_parser/registry.hpp"

#include <fmt/format.h>

#include <stdexcept>

namespace radude {

class GenericDocuments::Impl : public Documents<BasicDocument> {
public:
    using DocumentTable = ConcurrentFlatMap<boost::urls::url, basic_shared_document_t, UrlHash, UrlEqual>;

    void add_language(StringID language, DocumentConstructor ctor) {
        auto [it, inserted] = languages_.try_emplace(language, ctor);
        if (inserted) return;
        const auto& old = it->second;
        if (old.factory == ctor.factory && *old.traits == *ctor.traits && *old.mutex == *ctor.mutex) return;
        throw std::runtime_error(fmt::format("Language {:?} is already registered with different options",
                                             language.view()));
    }

    const DocumentConstructor* language(const StringID& id) const {
        auto it = languages_.find(id);
        return it == languages_.end() ? nullptr : &it->second;
    }

    bool has_only_traits(const std::type_info& traits) const {
        for (const auto& [id, ctor] : languages_) {
            if (*ctor.traits != traits) return false;
        }
        return true;
    }

    async::result<std::optional<basic_shared_document_t>> get_async(boost::urls::url_view url,
                                                                    RequestLevel) override {
        async::result_promise<std::optional<basic_shared_document_t>> promise;
        auto result = promise.get_result();
        promise.set_result(get(url));
        return result;
    }

    std::optional<basic_shared_document_t> get(const Url& url) const override {
        std::optional<basic_shared_document_t> out;
        documents_.cvisit(boost::urls::url(url), [&](const auto& entry) { out = entry.second; });
        return out;
    }

    bool has_language(const StringID& language) const override { return languages_.contains(language); }

    basic_shared_document_t create(const DocumentOptions& options) override {
        auto [doc, inserted] = try_create(options);
        if (inserted) return doc;
        // Read the registered document's own URL outside the table's locks.
        std::string existing = doc.read([](const BasicDocument& d) { return std::string(d.url().buffer()); });
        throw std::runtime_error(fmt::format("Document at {} already exists.", existing));
    }

    std::pair<basic_shared_document_t, bool> try_create(const DocumentOptions& options) override {
        const auto* ctor = language(options.language);
        if (!ctor) {
            throw std::invalid_argument(fmt::format("Language {:?} is not registered", options.language.view()));
        }
        // The document is made before we know whether the URL is free; a
        // loser's document is dropped with its only reference.
        basic_shared_document_t candidate = ctor->factory(options);
        std::optional<basic_shared_document_t> existing;
        const bool inserted = documents_.insert_or_cvisit(boost::urls::url(options.url), candidate,
                                                          [&](const auto& entry) { existing = entry.second; });
        if (inserted) return {std::move(candidate), true};
        return {std::move(*existing), false};
    }

    std::optional<basic_shared_document_t> rename(basic_shared_document_t document, const Url& url) override {
        bool same = false;
        const bool inserted = documents_.insert_or_cvisit(boost::urls::url(url), document, [&](const auto& entry) {
            same = entry.second.get() == document.get();
        });
        if (!inserted) {
            if (same) return std::nullopt;
            throw std::runtime_error(fmt::format("Document at {} already exists.", std::string_view(url.buffer())));
        }
        SharedMutexRef mutex = document.mutex;
        std::unique_lock lock(mutex);
        BasicDocument* raw = document.get();
        documents_.erase_if(document->url(), [&](const auto& entry) { return entry.second.get() == raw; });
        document->set_url(boost::urls::url(url));
        return document;
    }

    std::optional<basic_shared_document_t> move(const Url& from, const Url& to) override {
        if (from == to) return std::nullopt;
        std::optional<basic_shared_document_t> moved;
        documents_.erase_if(boost::urls::url(from), [&](auto& entry) {
            moved = std::move(entry.second);
            return true;
        });
        if (!moved) return std::nullopt;
        if (documents_.try_emplace(boost::urls::url(to), *moved)) return moved;
        if (!documents_.try_emplace(boost::urls::url(from), *moved)) {
            throw std::runtime_error(
                fmt::format("Internal error: moved from document slot at {} was occupied before it could be restored.",
                            std::string_view(from.buffer())));
        }
        throw std::runtime_error(fmt::format("Document at {} already exists.", std::string_view(to.buffer())));
    }

    bool contains(const Url& url) const override { return get(url).has_value(); }

    std::optional<basic_shared_document_t> remove(const Url& url) override {
        std::optional<basic_shared_document_t> out;
        documents_.erase_if(boost::urls::url(url), [&](auto& entry) {
            out = std::move(entry.second);
            return true;
        });
        return out;
    }

    std::optional<basic_shared_document_t> remove_if(
        const Url& url, const std::function<bool(const basic_shared_document_t&)>& pred) override {
        std::optional<basic_shared_document_t> out;
        documents_.erase_if(boost::urls::url(url), [&](auto& entry) {
            if (!pred(entry.second)) return false;
            out = std::move(entry.second);
            return true;
        });
        return out;
    }

    void for_each(const std::function<void(const Url&, basic_shared_document_t)>& f) const override {
        documents_.cvisit_all([&](const auto& entry) { f(entry.first, entry.second); });
    }

    bool for_each_while(const std::function<bool(const Url&, basic_shared_document_t)>& f) const override {
        return documents_.cvisit_while([&](const auto& entry) { return f(entry.first, entry.second); });
    }

private:
    DocumentTable documents_;
    boost::unordered_flat_map<StringID, DocumentConstructor, std::hash<StringID>> languages_;
};

GenericDocuments::GenericDocuments() : impl_(std::make_shared<Impl>()) {}

GenericDocuments::GenericDocuments(StringID language, const std::type_info& traits, const std::type_info& mutex,
                                   Factory factory)
    : GenericDocuments() {
    add_language(std::move(language), traits, mutex, factory);
}

void GenericDocuments::add_language(StringID language, const std::type_info& traits, const std::type_info& mutex,
                                    Factory factory) {
    impl_->add_language(std::move(language), DocumentConstructor{factory, &traits, &mutex});
}

std::shared_ptr<Documents<BasicDocument>> GenericDocuments::shared() const { return impl_; }

std::optional<const std::type_info*> GenericDocuments::language_traits(const StringID& language) const {
    const auto* ctor = impl_->language(language);
    if (!ctor) return std::nullopt;
    return ctor->traits;
}

std::optional<const std::type_info*> GenericDocuments::language_mutex(const StringID& language) const {
    const auto* ctor = impl_->language(language);
    if (!ctor) return std::nullopt;
    return ctor->mutex;
}

bool GenericDocuments::has_only_traits(const std::type_info& traits) const { return impl_->has_only_traits(traits); }

async::result<std::optional<basic_shared_document_t>> GenericDocuments::get_async(boost::urls::url_view url,
                                                                                 RequestLevel level) {
    return impl_->get_async(url, level);
}
std::optional<basic_shared_document_t> GenericDocuments::get(const Url& url) const { return impl_->get(url); }
bool GenericDocuments::has_language(const StringID& language) const { return impl_->has_language(language); }
basic_shared_document_t GenericDocuments::create(const DocumentOptions& options) { return impl_->create(options); }
std::pair<basic_shared_document_t, bool> GenericDocuments::try_create(const DocumentOptions& options) {
    return impl_->try_create(options);
}
std::optional<basic_shared_document_t> GenericDocuments::rename(basic_shared_document_t document, const Url& url) {
    return impl_->rename(std::move(document), url);
}
std::optional<basic_shared_document_t> GenericDocuments::move(const Url& from, const Url& to) {
    return impl_->move(from, to);
}
bool GenericDocuments::contains(const Url& url) const { return impl_->contains(url); }
std::optional<basic_shared_document_t> GenericDocuments::remove(const Url& url) { return impl_->remove(url); }
std::optional<basic_shared_document_t> GenericDocuments::remove_if(
    const Url& url, const std::function<bool(const basic_shared_document_t&)>& pred) {
    return impl_->remove_if(url, pred);
}
void GenericDocuments::for_each(const std::function<void(const Url&, basic_shared_document_t)>& f) const {
    impl_->for_each(f);
}
bool GenericDocuments::for_each_while(const std::function<bool(const Url&, basic_shared_document_t)>& f) const {
    return impl_->for_each_while(f);
}

} // namespace radude
