#include <radude/clap/argument_builder.hpp>

#include <cstring>

namespace radude::clap {

std::string_view vformat_to_resource(fmt::memory_buffer& buffer, std::pmr::memory_resource& resource,
                                     fmt::string_view format, fmt::format_args args) {
  buffer.clear();
  fmt::vformat_to(fmt::appender(buffer), format, args);
  if (buffer.size() == 0) return {};
  auto* copy = static_cast<char*>(resource.allocate(buffer.size(), 1));
  std::memcpy(copy, buffer.data(), buffer.size());
  return {copy, buffer.size()};
}

ArgumentBuilder& ArgumentBuilder::alias(std::string_view name) {
  detail::register_name(*parser_, name, argument_);
  if (name.empty() || name.front() != '-') argument_->positional = true;
  return *this;
}

namespace detail {

void register_name(ParserImpl& parser, std::string_view name, NameTarget target) {
  auto [it, inserted] = parser.names.try_emplace(name, target);
  if (inserted || parser.duplicate_seen) return;
  parser.first_duplicate = DuplicateName{name, target, it->second};
  parser.duplicate_seen = true;
}

}  // namespace detail
}  // namespace radude::clap
