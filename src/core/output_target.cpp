#include <radude/core/output_target.hpp>

#include <iterator>

namespace radude {
namespace {

template <typename... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <typename... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

void append(CharBuffer& buffer, const OutputMessage& message) {
  if (message.formatted)
    fmt::vformat_to(fmt::appender(buffer), message.text, message.args);
  else
    buffer.append(message.text.data(), message.text.data() + message.text.size());
}

}  // namespace

void OutputTarget::print(const OutputMessage& message) const {
  std::visit(Overloaded{
                 [&](CharBuffer* buffer) { append(*buffer, message); },
                 [&](std::FILE* stream) {
                   if (message.formatted)
                     fmt::vprint(stream, message.text, message.args);
                   else
                     std::fwrite(message.text.data(), 1, message.text.size(), stream);
                 },
                 [&](OutputCallback callback) {
                   callback.function(callback.context, message.text.data(), message.text.size(),
                                     message.args, message.formatted);
                 },
             },
             target_);
}

void OutputTarget::println(const OutputMessage& message) const {
  std::visit(Overloaded{
                 [&](CharBuffer* buffer) {
                   append(*buffer, message);
                   buffer->push_back('\n');
                 },
                 [&](std::FILE* stream) {
                   // One fwrite per line, so lines of concurrent writers never interleave.
                   fmt::basic_memory_buffer<char, 500> line;
                   append(line, message);
                   line.push_back('\n');
                   std::fwrite(line.data(), 1, line.size(), stream);
                 },
                 [&](OutputCallback callback) {
                   static constexpr std::string_view line_format = "{}\n";
                   callback.function(callback.context, line_format.data(), line_format.size(),
                                     fmt::make_format_args(message), true);
                 },
             },
             target_);
}

}  // namespace radude
