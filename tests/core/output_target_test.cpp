#include <radude/core/output_target.hpp>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string stream_text(void (*write)(std::FILE*)) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* stream = ::open_memstream(&data, &size);
  write(stream);
  std::fclose(stream);
  std::string text(data, size);
  std::free(data);
  return text;
}

TEST(OutputTarget, StreamWritesPlainAndFormattedText) {
  EXPECT_EQ(stream_text([](std::FILE* s) { radude::OutputTarget(s).println(""); }), "\n");
  EXPECT_EQ(stream_text([](std::FILE* s) { radude::OutputTarget(s).println("{} plain"); }), "{} plain\n");
  EXPECT_EQ(stream_text([](std::FILE* s) { radude::OutputTarget(s).println("{} formatted", 7); }), "7 formatted\n");
  EXPECT_EQ(stream_text([](std::FILE* s) { radude::OutputTarget(s).print("{}-{}", 1, 2); }), "1-2");
}

TEST(OutputTarget, BufferAppends) {
  fmt::memory_buffer buffer;
  fmt::format_to(fmt::appender(buffer), "held ");
  radude::OutputTarget target(buffer);
  EXPECT_TRUE(target.is_buffer());
  EXPECT_FALSE(target.is_stream());
  target.print("{}", 1);
  target.println("{}", 2);
  target.println("{3}");
  EXPECT_EQ(fmt::to_string(buffer), "held 12\n{3}\n");
}

struct Received {
  std::string format;
  std::string formatted;
};

void receive(void* context, const char* text, std::size_t length, fmt::format_args args, bool formatted) {
  auto& received = *static_cast<Received*>(context);
  received.format.assign(text, length);
  received.formatted = formatted ? fmt::vformat(received.format, args) : received.format;
}

TEST(OutputTarget, CallbackFormatsItself) {
  Received received;
  radude::OutputTarget target(radude::OutputCallback{&received, &receive});
  EXPECT_TRUE(target.is_callback());

  target.print("{} and {}", "a", 2);
  EXPECT_EQ(received.format, "{} and {}");
  EXPECT_EQ(received.formatted, "a and 2");

  target.println("x {}", 3);
  EXPECT_EQ(received.format, "{}\n");
  EXPECT_EQ(received.formatted, "x 3\n");

  target.println("{} stays");
  EXPECT_EQ(received.format, "{}\n");
  EXPECT_EQ(received.formatted, "{} stays\n");
}

TEST(OutputTarget, MismatchedFormatIsThrown) {
  fmt::memory_buffer buffer;
  radude::OutputTarget target(buffer);
  EXPECT_THROW(target.print(radude::OutputMessage{"{} {}", fmt::make_format_args(1), true}), fmt::format_error);
}

}  // namespace
