#pragma once
// Interned element names: one immutable entry per distinct text, compared by
// address. Element names, short names and language ids are held this way so
// that equality is one pointer comparison.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace radude::sysml {

class Name {
public:
    /// The interned empty text.
    Name() noexcept;
    /// Interns `text`; equal texts give equal names.
    explicit Name(std::string_view text);

    static Name empty() noexcept { return Name(); }

    [[nodiscard]] std::string_view view() const noexcept { return *text_; }
    [[nodiscard]] bool is_empty() const noexcept { return text_->empty(); }
    [[nodiscard]] const void* address() const noexcept { return text_; }

    friend bool operator==(Name a, Name b) noexcept { return a.text_ == b.text_; }

private:
    const std::string* text_;
};

}  // namespace radude::sysml

template <>
struct std::hash<radude::sysml::Name> {
    std::size_t operator()(radude::sysml::Name n) const noexcept {
        return std::hash<const void*>{}(n.address());
    }
};
