#include "radude/sysml.model/name.hpp"

#include <mutex>
#include <string>
#include <unordered_set>

namespace radude::sysml {
namespace {

// Entries live for the whole process: element names are few and shared
// between documents, and a handle is one pointer with nothing to count.
struct NameStore {
    std::mutex mutex;
    std::unordered_set<std::string> texts;

    const std::string* intern(std::string_view text) {
        std::lock_guard lock(mutex);
        return &*texts.emplace(text).first;
    }
};

NameStore& store() {
    static auto* s = new NameStore;
    return *s;
}

const std::string* empty_text() {
    static const std::string* e = store().intern({});
    return e;
}

}  // namespace

Name::Name() noexcept : text_(empty_text()) {}

Name::Name(std::string_view text) : text_(text.empty() ? empty_text() : store().intern(text)) {}

}  // namespace radude::sysml
