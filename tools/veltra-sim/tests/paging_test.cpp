/*
 * Tests the paging module on a five-record fixture: answerPage filters, sorts and slices records
 * into a page with total, limit, skip and data, and selectionKey identifies a query by its filters
 * and sort alone. pageOf builds a page from given record positions, selectFields trims records,
 * and matchesFilter compares query text against a field's JSON type. Each page query is built by
 * parseQueryString and then parsePageQuery, as for a real request.
 */
#include "paging.hpp"

#include <gtest/gtest.h>

namespace sim {
namespace {

// Record 4 has a text id, record 2 a fractional gfx, and only records 5 and 1 carry a flag, so
// sorting and filtering meet mixed and missing values.
Records fixture() {
  return {
      Json::parse(R"({"id":5,"typeId":1,"gfx":410,"name":"e","flag":true})"),
      Json::parse(R"({"id":1,"typeId":4,"gfx":411,"name":"a","flag":false})"),
      Json::parse(R"({"id":3,"typeId":12,"gfx":410,"name":"c"})"),
      Json::parse(R"({"id":"4","typeId":2,"gfx":410,"name":"d"})"),
      Json::parse(R"({"id":2,"typeId":9,"gfx":410.5,"name":"b"})"),
  };
}

// Lists each page record's id in order, writing null for a record without one, so cases compare
// whole sequences.
std::vector<Json> ids(const Json &page) {
  std::vector<Json> out;
  for (const auto &r : page["data"]) out.push_back(r.contains("id") ? r["id"] : Json(nullptr));
  return out;
}

// Dereferences without checking, so every raw string passed here must parse.
PageQuery query(const char *raw) { return *parsePageQuery(parseQueryString(raw)); }

struct PageCase {
  const char *name;
  const char *raw;
  std::int64_t total;
  std::vector<Json> ids;
};

class AnswerPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(AnswerPage, FiltersSortsAndSlices) {
  const auto page = answerPage(fixture(), query(GetParam().raw));
  EXPECT_EQ(page["total"], GetParam().total);
  EXPECT_EQ(ids(page), GetParam().ids);
}

// Worked examples: "$sort[id]=1" puts the numbers 1, 2, 3, 5 before the text "4", and descending
// reverses that. "gfx=410" matches 5, 3 and "4" but not 410.5 or 411. The total counts matches
// before skip and limit, so skipping past the end still reports 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerPage,
    ::testing::Values(
        PageCase{"noQueryKeepsStoredOrder", "", 5, {5, 1, 3, "4", 2}},
        PageCase{"sortAscendingNumbersBeforeTexts", "$sort[id]=1", 5, {1, 2, 3, 5, "4"}},
        PageCase{"sortDescending", "$sort[id]=-1", 5, {"4", 5, 3, 2, 1}},
        PageCase{"inFilterExcludesOtherTypes", "typeId[$in][]=1&typeId[$in][]=9&typeId[$in][]=12&$sort[id]=1", 3, {2, 3, 5}},
        PageCase{"equalityFilterOnNumber", "gfx=410&$sort[id]=1", 3, {3, 5, "4"}},
        PageCase{"filterOnBoolean", "flag=false", 1, {1}},
        PageCase{"filtersCombine", "gfx=410&typeId[$in][]=12", 1, {3}},
        PageCase{"unknownFieldMatchesNothing", "colour=red", 0, {}},
        PageCase{"skipAndLimit", "$sort[id]=1&$limit=2&$skip=1", 5, {2, 3}},
        PageCase{"skipPastTheEndKeepsTotal", "$sort[id]=1&$limit=2&$skip=50", 5, {}},
        PageCase{"limitZero", "$limit=0", 5, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// With 120 records, no $limit gives 10, $limit=500 is lowered to 50, and $skip=60 starts at the
// 61st record, id 61.
TEST(AnswerPageLimit, DefaultsToTenAndCapsAtFifty) {
  Records many;
  for (int i = 1; i <= 120; ++i) many.push_back(Json{{"id", i}});
  EXPECT_EQ(answerPage(many, query(""))["data"].size(), 10u);
  EXPECT_EQ(answerPage(many, query(""))["limit"], 10);
  const auto capped = answerPage(many, query("$limit=500&$skip=60"));
  EXPECT_EQ(capped["limit"], 50);
  EXPECT_EQ(capped["skip"], 60);
  EXPECT_EQ(capped["data"].size(), 50u);
  EXPECT_EQ(capped["data"][0]["id"], 61);
}

// Queries that differ only in limit, skip and select share a key. A different $in value, an
// equality filter in place of $in, a reversed sort, or a missing sort each give a different key.
TEST(SelectionKey, IgnoresPagingAndSelectionButNotFiltersOrSort) {
  const auto key = [](const char *raw) { return selectionKey(query(raw)); };
  EXPECT_EQ(key("typeId[$in][]=1&$sort[id]=1&$limit=50&$skip=0&$select[]=id"),
            key("typeId[$in][]=1&$sort[id]=1&$limit=10&$skip=500"));
  EXPECT_NE(key("typeId[$in][]=1&$sort[id]=1"), key("typeId[$in][]=2&$sort[id]=1"));
  EXPECT_NE(key("typeId[$in][]=1&$sort[id]=1"), key("typeId=1&$sort[id]=1"));
  EXPECT_NE(key("typeId[$in][]=1&$sort[id]=1"), key("typeId[$in][]=1&$sort[id]=-1"));
  EXPECT_NE(key("typeId[$in][]=1"), key("typeId[$in][]=1&$sort[id]=1"));
}

// Positions 4 and 0 pick records "b" and "e" in the given order, and total is the number of
// positions, not of records.
TEST(PageOf, SlicesGivenPositions) {
  const auto records = fixture();
  const auto page = pageOf(records, {4, 0}, query("$select[]=name"));
  EXPECT_EQ(page["total"], 2);
  EXPECT_EQ(page["data"].dump(), R"([{"name":"b"},{"name":"e"}])");
}

// Output follows the record's key order, not the requested order. An empty selection returns the
// record unchanged, and an unknown field yields an empty object.
TEST(SelectFields, KeepsSelectedFieldsInRecordOrder) {
  const auto record = Json::parse(R"({"id":7,"name":{"fr":"x"},"look":"l","gender":1})");
  EXPECT_EQ(selectFields(record, {"name", "id"}).dump(), R"({"id":7,"name":{"fr":"x"}})");
  EXPECT_EQ(selectFields(record, {"look"}).dump(), R"({"look":"l"})");
  EXPECT_EQ(selectFields(record, {"missing"}).dump(), "{}");
  EXPECT_EQ(selectFields(record, {}), record);
}

// A field named in the third argument is kept even though it was not selected, and it is simply
// left out if the record lacks it.
TEST(SelectFields, AlwaysKeepsPopulatedRelations) {
  const auto record = Json::parse(R"({"id":7,"mapId":3,"map":{"posX":1},"questStepId":9})");
  EXPECT_EQ(selectFields(record, {"id", "mapId"}, {"map"}).dump(), R"({"id":7,"mapId":3,"map":{"posX":1}})");
  EXPECT_EQ(selectFields(record, {"id"}, {"absent"}).dump(), R"({"id":7})");
}

// The text is read by the field's type. "410" matches the number 410, but "410abc" and "41" do
// not. A text field needs an exact string match, so "0410" fails. A boolean needs "true", not "1",
// null matches "null", and a missing field matches nothing.
TEST(MatchesFilter, ReadsTheTextAsTheFieldsType) {
  const auto record = Json::parse(R"({"n":410,"d":4.5,"s":"410","b":true,"z":null})");
  const auto eq = [&](const char *field, const char *text) {
    return matchesFilter(record, Filter{field, Filter::Op::Equals, {text}});
  };
  EXPECT_TRUE(eq("n", "410"));
  EXPECT_FALSE(eq("n", "410abc"));
  EXPECT_FALSE(eq("n", "41"));
  EXPECT_TRUE(eq("d", "4.5"));
  EXPECT_TRUE(eq("s", "410"));
  EXPECT_FALSE(eq("s", "0410"));
  EXPECT_TRUE(eq("b", "true"));
  EXPECT_FALSE(eq("b", "1"));
  EXPECT_TRUE(eq("z", "null"));
  EXPECT_FALSE(eq("absent", ""));
}

} // namespace
} // namespace sim
