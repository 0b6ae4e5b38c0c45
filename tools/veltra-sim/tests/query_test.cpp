/*
 * Tests the two query stages. parseQueryString turns a raw query into ordered, percent-decoded key
 * and value pairs, and parsePageQuery reads those pairs into select fields, sort, limit, skip and
 * filters, failing with a message on what it does not accept. The in-filter test runs unencoded,
 * encoded and indexed forms of one query and expects the same result from each.
 */
#include "query.hpp"

#include <gtest/gtest.h>

namespace sim {
namespace {

struct RawQueryCase {
  const char *name;
  const char *raw;
  QueryPairs expected;
};

class ParseQueryString : public ::testing::TestWithParam<RawQueryCase> {};

TEST_P(ParseQueryString, DecodesPairsInOrder) { EXPECT_EQ(parseQueryString(GetParam().raw), GetParam().expected); }

// Decoding rules shown here: a leading "?" is dropped, "+" and "%20" both become a space, and
// empty parts between "&" are skipped. A key without "=" gets an empty value, only the first "="
// splits, and a malformed escape such as "%2" or "%zz" stays as written. Both lower- and
// upper-case hex escapes decode.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseQueryString,
    ::testing::Values(
        RawQueryCase{"unencodedBrackets", "$select[]=id&$select[]=name", {{"$select[]", "id"}, {"$select[]", "name"}}},
        RawQueryCase{"percentEncoded", "%24select%5B%5D=id&%24select%5b%5d=name", {{"$select[]", "id"}, {"$select[]", "name"}}},
        RawQueryCase{"encodedInFilter", "typeId%5B%24in%5D%5B%5D=9", {{"typeId[$in][]", "9"}}},
        RawQueryCase{"leadingQuestionMark", "?gfx=410", {{"gfx", "410"}}},
        RawQueryCase{"plusIsSpace", "q=a+b%20c", {{"q", "a b c"}}},
        RawQueryCase{"emptyPartsSkipped", "a=1&&b=2&", {{"a", "1"}, {"b", "2"}}},
        RawQueryCase{"keyWithoutValue", "flag&x=", {{"flag", ""}, {"x", ""}}},
        RawQueryCase{"valueKeepsEquals", "a=b=c", {{"a", "b=c"}}},
        RawQueryCase{"brokenEscapeKeptLiterally", "a=%2&b=%zz", {{"a", "%2"}, {"b", "%zz"}}}),
    [](const auto &info) { return std::string(info.param.name); });

// $limit and $skip are read as numbers from text; with only $ keys present, the filter list stays
// empty.
TEST(ParsePageQuery, ReadsTheNpcPageRequest) {
  const auto q = parsePageQuery(parseQueryString("$select[]=id&$select[]=name&$sort[id]=1&$limit=50&$skip=100"));
  ASSERT_TRUE(q.has_value()) << q.error();
  EXPECT_EQ(q->select, (std::vector<std::string>{"id", "name"}));
  ASSERT_TRUE(q->sort.has_value());
  EXPECT_EQ(q->sort->first, "id");
  EXPECT_EQ(q->sort->second, 1);
  EXPECT_EQ(q->limit, 50);
  EXPECT_EQ(q->skip, 100);
  EXPECT_TRUE(q->filters.empty());
}

// The third form uses indexed brackets such as [0] in place of []. All three forms give the values
// "1", "2", "12" in query order, and the $select pair between them does not break the gathering.
TEST(ParsePageQuery, GathersInFilterValuesEncodedOrNot) {
  for (const char *raw : {"typeId[$in][]=1&typeId[$in][]=2&$select[]=id&typeId[$in][]=12",
                          "typeId%5B%24in%5D%5B%5D=1&typeId%5B%24in%5D%5B%5D=2&%24select%5B%5D=id&typeId[$in][]=12",
                          "typeId[$in][0]=1&typeId[$in][1]=2&$select[0]=id&typeId[$in][2]=12"}) {
    const auto q = parsePageQuery(parseQueryString(raw));
    ASSERT_TRUE(q.has_value()) << raw << ": " << q.error();
    ASSERT_EQ(q->filters.size(), 1u) << raw;
    EXPECT_EQ(q->filters[0].field, "typeId");
    EXPECT_EQ(q->filters[0].op, Filter::Op::In);
    EXPECT_EQ(q->filters[0].values, (std::vector<std::string>{"1", "2", "12"})) << raw;
    EXPECT_EQ(q->select, std::vector<std::string>{"id"});
  }
}

// Equality and $in filters on the same field stay separate entries, in query order.
TEST(ParsePageQuery, KeepsEqualityAndInFiltersApart) {
  const auto q = parsePageQuery(parseQueryString("gfx=410&typeId=1&typeId[$in][]=2"));
  ASSERT_TRUE(q.has_value());
  ASSERT_EQ(q->filters.size(), 3u);
  EXPECT_EQ(q->filters[0].op, Filter::Op::Equals);
  EXPECT_EQ(q->filters[2].op, Filter::Op::In);
  EXPECT_EQ(q->filters[2].values, std::vector<std::string>{"2"});
}

// Without $limit the limit stays unset, while $skip defaults to 0.
TEST(ParsePageQuery, LeavesLimitUnsetWhenAbsent) {
  const auto q = parsePageQuery(parseQueryString("$sort[id]=-1"));
  ASSERT_TRUE(q.has_value());
  EXPECT_FALSE(q->limit.has_value());
  EXPECT_EQ(q->skip, 0);
  EXPECT_EQ(q->sort->second, -1);
}

class ParsePageQueryRejects : public ::testing::TestWithParam<const char *> {};

TEST_P(ParsePageQueryRejects, WithAMessage) {
  const auto q = parsePageQuery(parseQueryString(GetParam()));
  ASSERT_FALSE(q.has_value());
  EXPECT_FALSE(q.error().empty());
}

// Rejected here: a limit that is text, negative or empty; a fractional or negative skip; a sort
// direction of 2 or "up", or $sort without a field; $select without brackets or with a non-numeric
// index; an unknown $ key; an operator other than $in; and bare brackets on a filter.
INSTANTIATE_TEST_SUITE_P(Cases, ParsePageQueryRejects,
                         ::testing::Values("$limit=abc", "$limit=-1", "$limit=", "$skip=1.5", "$skip=-50",
                                           "$sort[id]=2", "$sort[id]=up", "$sort=1", "$select=id",
                                           "$select[x]=id", "$bogus=1", "typeId[$nin][]=1", "typeId[]=1"));

} // namespace
} // namespace sim
