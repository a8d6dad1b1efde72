#include "radude/sysml.cli/commands.hpp"

#include <radude/clap/text_wrapper.hpp>
#include <radude/sysml.validation/registry.hpp>

#include <boost/json.hpp>
#include <fmt/color.h>
#include <boost/unordered/unordered_flat_set.hpp>

#include <algorithm>

namespace radude::sysml::cli {
namespace {

std::string_view code_text(const StringID& code) { return code.view(); }

void sort_entries(std::vector<RuleEntry>& entries) {
    std::sort(entries.begin(), entries.end(),
              [](const RuleEntry& a, const RuleEntry& b) { return code_text(a.code) < code_text(b.code); });
}

// Each rule once: a registry also lists a rule under its sub-codes.
template <class F>
void for_each_rule(const ValidationRegistry& registry, F&& f) {
    registry.for_each([&](const StringID& code, const std::shared_ptr<ValidationRule>& rule) {
        if (rule && rule->descriptor().id == code) f(code, *rule);
    });
}

std::optional<std::shared_ptr<ValidationRule>> find_rule(const ValidationRegistry& registry, const StringID& code) {
    auto rule = registry.find(code);
    if (rule && *rule && (*rule)->descriptor().id == code) return rule;
    return std::nullopt;
}

std::string_view trim_end(std::string_view text) {
    while (!text.empty() && std::string_view(" \f\n\r\t\v").find(text.back()) != std::string_view::npos)
        text.remove_suffix(1);
    return text;
}

std::string_view availability(const RuleEntry& entry) {
    if (entry.kerml && entry.sysml) return "KerML, SysML";
    if (entry.sysml) return "SysML";
    return "KerML";
}

}  // namespace

RuleRegistries make_rule_registries() {
    // The rule commands run on one thread and take no lint settings.
    return {make_kerml_validation_registry_unlocked(nullptr), make_sysml_validation_registry_unlocked(nullptr)};
}

std::vector<RuleEntry> merge_rule_registries(const ValidationRegistry& kerml, const ValidationRegistry& sysml) {
    std::vector<RuleEntry> entries;
    for_each_rule(kerml, [&](const StringID& code, const ValidationRule& rule) {
        entries.push_back({code, rule.descriptor().documentation, true, find_rule(sysml, code).has_value()});
    });
    for_each_rule(sysml, [&](const StringID& code, const ValidationRule& rule) {
        if (!find_rule(kerml, code)) entries.push_back({code, rule.descriptor().documentation, false, true});
    });
    sort_entries(entries);
    return entries;
}

int rule_list(const RuleList& options) {
    const auto registries = make_rule_registries();
    std::vector<RuleEntry> entries;
    if (options.sysml && !options.kerml) {
        for_each_rule(*registries.sysml, [&](const StringID& code, const ValidationRule& rule) {
            entries.push_back({code, rule.descriptor().documentation, false, true});
        });
    } else if (options.kerml && !options.sysml) {
        for_each_rule(*registries.kerml, [&](const StringID& code, const ValidationRule& rule) {
            entries.push_back({code, rule.descriptor().documentation, true, false});
        });
    } else {
        entries = merge_rule_registries(*registries.kerml, *registries.sysml);
    }
    sort_entries(entries);
    std::size_t width = 0;
    for (const auto& entry : entries) width = std::max(width, code_text(entry.code).size());
    for (const auto& entry : entries) {
        std::string_view first = entry.documentation;
        if (first.size() >= 2) {
            if (auto cut = first.find("\n\n"); cut != std::string_view::npos) first = first.substr(0, cut);
        }
        const auto column = static_cast<std::uint32_t>(width + 2);
        const auto wrap_width = options.width <= 0 ? static_cast<std::uint32_t>(-1)
                                                   : static_cast<std::uint32_t>(options.width);
        const auto text = fmt::format("{}", clap::Wrapped{first, column, wrap_width, column});
        options.context->out.println("{:<{}}  {}", fmt::styled(code_text(entry.code), options.code_style), width,
                                     text);
    }
    return 0;
}

int rule_explain(const Rule& options) {
    const auto registries = make_rule_registries();
    std::vector<RuleEntry> entries;
    if (const auto* codes = std::get_if<std::vector<std::string>>(&options.selection)) {
        boost::unordered_flat_set<StringID, std::hash<StringID>> seen;
        for (const auto& text : *codes) {
            const StringID code(text);
            if (!seen.insert(code).second) continue;
            auto in_sysml = find_rule(*registries.sysml, code);
            auto in_kerml = find_rule(*registries.kerml, code);
            if (!in_sysml && !in_kerml) {
                const auto& styles = options.styles;
                options.context->err.println("{} unrecognized rule '{}', try `{}` for available rules",
                                             fmt::styled("error:", styles.error), fmt::styled(text, styles.invalid),
                                             fmt::styled("radude rule list", styles.literal));
                return 2;
            }
            const auto& rule = in_sysml ? **in_sysml : **in_kerml;
            entries.push_back({code, rule.descriptor().documentation, in_kerml.has_value(), in_sysml.has_value()});
        }
    } else {
        entries = merge_rule_registries(*registries.kerml, *registries.sysml);
    }
    sort_entries(entries);
    if (options.format == OutputFormat::json) {
        boost::json::array array;
        for (const auto& entry : entries) {
            boost::json::object object;
            object["code"] = code_text(entry.code);
            object["kerml"] = entry.kerml;
            object["sysml"] = entry.sysml;
            object["explanation"] = fmt::format("{}", clap::Wrapped{trim_end(entry.documentation)});
            array.push_back(std::move(object));
        }
        options.context->out.println(boost::json::serialize(array));
        return 0;
    }
    for (const auto& entry : entries) {
        options.context->out.println("# {}\n\nAvailable in: {}\n\n{}\n", code_text(entry.code), availability(entry),
                                     fmt::format("{}", clap::Wrapped{trim_end(entry.documentation)}));
    }
    return 0;
}

}  // namespace radude::sysml::cli
