#include "reflection/conversions.hpp"

#include "radude/sysml.model/element_id.hpp"
#include "radude/sysml.model/names.hpp"

namespace radude::sysml::vm::detail {

Value qualified_name_value(std::span<const StringID> segments) {
    std::string text;
    text.reserve(500);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i != 0) text += "::";
        write_name(text, segments[i].view());
    }
    return Value(std::move(text));
}

Value element_id_value(const ElementId& id) { return Value(format_uuid(id)); }

Value enumeration_value(const Context& context, LibraryCache::Enumeration enumeration, unsigned value) {
    const Element* literal = context.library().enumeration_literal(enumeration, value);
    return literal != nullptr ? Value(literal) : Value();
}

}  // namespace radude::sysml::vm::detail
