#include "radude/sysml.validation/rule_object.hpp"

#include <stdexcept>

namespace radude::sysml {

const StringID& rule_source() {
    static const StringID source("radude");
    return source;
}

RuleDescriptor make_descriptor(std::string_view id, std::string_view documentation,
                               std::span<const RuleCode> extra_codes) {
    RuleDescriptor descriptor;
    descriptor.id = StringID(id);
    descriptor.source = rule_source();
    descriptor.timing = ValidationTiming::OnType;
    descriptor.codes = extra_codes;
    descriptor.documentation = documentation;
    descriptor.kind = 1;
    return descriptor;
}

RuleKinds parse_kind_row(std::string_view row) {
    RuleKinds set;
    const std::size_t count = std::min(row.size(), kind_count);
    for (std::size_t i = 0; i < count; ++i) {
        const char c = row[row.size() - 1 - i];
        if (c != '0' && c != '1') throw std::invalid_argument("invalid bitset char");
        if (c == '1') set.set(i);
    }
    return set;
}

bool is_model_document(const RuleContext& context) noexcept {
    return context.document().model_type() == typeid(SysMLTraits);
}

}  // namespace radude::sysml
