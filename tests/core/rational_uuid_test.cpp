#include <radude/core/rational.hpp>
#include <radude/core/report_line.hpp>
#include <radude/core/uuid.hpp>

#include <cmath>

#include <boost/uuid/uuid_io.hpp>
#include <gtest/gtest.h>

namespace {

TEST(RationalFromReal, ExactFractionsOfTheDecimalText) {
  struct Case {
    double x;
    std::optional<std::pair<long long, long long>> expected;
  };
  const Case cases[] = {
      {12.5, {{25, 2}}},
      {0.1, {{1, 10}}},
      {3.0, {{3, 1}}},
      {-0.001, {{-1, 1000}}},
      {0.5, {{1, 2}}},
      {0.0, {{0, 1}}},
      {1.0 / 3.0, {{3333333333333333, 10000000000000000}}},
      {1e-18, {{0, 1}}},
      {1e-19, std::nullopt},
      {9223372036854775808.0, std::nullopt},
      {std::nextafter(9223372036854775808.0, 0.0), {{9223372036854774784, 1}}},
      {-9223372036854775808.0, {{std::numeric_limits<long long>::min(), 1}}},
      {123456789.123456789, std::nullopt},
      {NAN, std::nullopt},
      {INFINITY, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto r = radude::rational_from_real(c.x);
    ASSERT_EQ(r.has_value(), c.expected.has_value()) << c.x;
    if (!r) continue;
    const radude::Rational expected(c.expected->first, c.expected->second);
    EXPECT_EQ(*r, expected) << c.x;
  }
}

TEST(RationalFormat, DenominatorOneIsLeftOut) {
  EXPECT_EQ(fmt::format("{}", radude::Rational(25, 2)), "25/2");
  EXPECT_EQ(fmt::format("{}", radude::Rational(3, 1)), "3");
  EXPECT_EQ(fmt::format("{}", radude::Rational(-1, 1000)), "-1/1000");
}

boost::uuids::uuid uuid_of(std::initializer_list<std::uint8_t> bytes) {
  boost::uuids::uuid id{};
  std::copy(bytes.begin(), bytes.end(), id.begin());
  return id;
}

TEST(Uuid, TextHashAndOrder) {
  const boost::uuids::uuid nil{};
  EXPECT_EQ(fmt::format("{}", nil), "00000000-0000-0000-0000-000000000000");
  const auto id = uuid_of({0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0, 0x0f, 0xed, 0xcb, 0xa9, 0x87, 0x65, 0x43, 0x21});
  EXPECT_EQ(fmt::format("{}", id), boost::uuids::to_string(id));
  EXPECT_EQ(fmt::format("[{:>38}]", id), "[  12345678-9abc-def0-0fed-cba987654321]");
  EXPECT_EQ(fmt::format("[{:*<{}}]", nil, 37), "[00000000-0000-0000-0000-000000000000*]");

  // The hash, computed step by step by hand for the nil UUID: every step is 0.
  EXPECT_EQ(radude::uuid_hash(nil), 0u);
  const auto one = uuid_of({1});
  std::uint64_t h = 1 * 0xD96AAA55ULL;
  h = (h ^ (h >> 16)) * 0xD96AAA55ULL;
  h = (h ^ (h >> 16)) * 0xD96AAA55ULL;
  h = (h ^ (h >> 16)) * 0xD96AAA55ULL;
  h = (h ^ (h >> 16)) * 0x7DF954ABULL;
  EXPECT_EQ(radude::uuid_hash(one), h ^ (h >> 16));
  EXPECT_NE(radude::uuid_hash(one), radude::uuid_hash(uuid_of({0, 0, 0, 0, 0, 0, 0, 0, 1})));

  const auto low = uuid_of({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 1});
  const auto high = uuid_of({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 2});
  EXPECT_LT(low, high);
}

TEST(AlignedField, NameRightAlignedIn19Columns) {
  const auto line = [](const radude::AlignedField& field) { return fmt::format("{}", field); };
  EXPECT_EQ(line({"model", std::string_view("X")}), std::string(14, ' ') + "model: X");
  EXPECT_EQ(line({"cores", std::int32_t{8}}), std::string(14, ' ') + "cores: 8");
  EXPECT_EQ(line({"size", std::int64_t{1} << 40}), std::string(15, ' ') + "size: 1099511627776");
  EXPECT_EQ(line({"vendor", "ARM"}), std::string(13, ' ') + "vendor: ARM");
  EXPECT_EQ(line({"frequency", 2399.6}), std::string(10, ' ') + "frequency: 2400");
  EXPECT_EQ(line(radude::SectionHeading{"OS"}), std::string(38, '-') + " OS " + std::string(38, '-'));
}

}  // namespace
