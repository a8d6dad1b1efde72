#pragma once
// The commands of the semantic worker and the stack they live on. A command
// is a tagged union: its index in `Command` is its kind (0 to 10). Element
// commands carry the element, its document's position in the run and how
// eagerly its scope is wanted; reference commands carry one segment of a
// textual reference and where to look it up.

#include <radude/sysml.model/element.hpp>

#include <radude/core/string_id.hpp>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

namespace radude::sysml::sema {

/// How eagerly an element's scope is made usable: in stack order (0), as
/// the parent of an element wanted on demand (1), wanted on demand (2), or
/// complete before anything that follows (3).
enum : std::uint8_t { kModeInOrder = 0, kModeParent = 1, kModeOnDemand = 2, kModeWhole = 3 };

struct ElementPayload {
    Types kind = Types::Element;
    Element* element = nullptr;
    std::uint32_t document_index = 0;
    std::uint8_t mode = 0;
    std::uint8_t with_cross_subsetting = 0;
};

struct SegmentPayload {
    /// The holder of the reference (first segment), else the membership
    /// found for the previous segment.
    Element* scope = nullptr;
    StringID segment_name;
    Types scope_kind = Types::Element;
    std::uint8_t end_mode = 0;
    std::uint32_t reference_index = 0;
    std::uint32_t segment_index = 0;
    std::uint32_t document_index = 0;
    /// The lookup met something unfinished and was put off to the end of
    /// the run once already.
    std::uint8_t deferred = 0;
};

struct EmptyCommand {};
struct ResolveReference : SegmentPayload {};
struct ResolveReferenceSegment : SegmentPayload {};
struct ProcessElement : ElementPayload {};
struct ActivateElement : ElementPayload {};
struct ScheduleTransform : ElementPayload {};
struct TransformElement : ElementPayload {};
struct ResolveElement : ElementPayload {};
struct ResolveElementPost : ElementPayload {};
struct ApplyReference {
    Element* found = nullptr;
    Types found_kind = Types::Element;
    bool is_redefinition = false;
    std::uint32_t reference_index = 0;
    std::uint32_t document_index = 0;
};
struct EnqueueChildren : ElementPayload {};

using Command = std::variant<EmptyCommand, ResolveReference, ResolveReferenceSegment, ProcessElement, ActivateElement,
                             ScheduleTransform, TransformElement, ResolveElement, ResolveElementPost, ApplyReference,
                             EnqueueChildren>;

enum class CommandKind : std::uint8_t {
    Empty = 0,
    ResolveReference = 1,
    ResolveReferenceSegment = 2,
    ProcessElement = 3,
    ActivateElement = 4,
    ScheduleTransform = 5,
    TransformElement = 6,
    ResolveElement = 7,
    ResolveElementPost = 8,
    ApplyReference = 9,
    EnqueueChildren = 10,
};

[[nodiscard]] inline CommandKind kind_of(const Command& command) noexcept {
    return static_cast<CommandKind>(command.index());
}

/// The worker's stack: pushes append, pops take the last. Runs pushed
/// together in source order are reversed in place so they pop in that order.
class CommandStack {
public:
    template <class C>
    void push(C command) {
        commands_.emplace_back(std::move(command));
    }
    [[nodiscard]] Command pop() {
        Command top = std::move(commands_.back());
        commands_.pop_back();
        return top;
    }
    [[nodiscard]] bool empty() const noexcept { return commands_.empty(); }
    [[nodiscard]] std::size_t size() const noexcept { return commands_.size(); }
    [[nodiscard]] const Command& top() const { return commands_.back(); }
    /// Reverses the commands pushed since the stack had `mark` entries.
    void reverse_from(std::size_t mark) noexcept {
        if (mark < commands_.size()) std::reverse(commands_.begin() + static_cast<std::ptrdiff_t>(mark), commands_.end());
    }
    void clear() noexcept { commands_.clear(); }

private:
    std::vector<Command> commands_;
};

}  // namespace radude::sysml::sema
