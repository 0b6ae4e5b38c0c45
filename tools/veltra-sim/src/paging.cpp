/*
 * Answers the API's paged list queries over an endpoint's records. matchingRecords filters and
 * orders record positions, and pageOf slices those positions by skip and limit and trims each
 * record to the selected fields. selectionKey names a filter-and-sort combination, so one position
 * list can be cached and reused for every page. answerPage chains the two steps without any
 * caching.
 */
#include "paging.hpp"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace sim {
namespace {

// Parses the query text as the field's own type: an integer field 410 matches "410" but not
// "410.0" or "410x". Objects and arrays never match.
bool equalsText(const Json &value, const std::string &text) {
  if (value.is_number_integer()) {
    std::int64_t n = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    return ec == std::errc{} && ptr == text.data() + text.size() && value.get<std::int64_t>() == n;
  }
  if (value.is_number()) {
    double n = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    return ec == std::errc{} && ptr == text.data() + text.size() && value.get<double>() == n;
  }
  if (value.is_string()) return value.get_ref<const std::string &>() == text;
  if (value.is_boolean()) return text == (value.get<bool>() ? "true" : "false");
  if (value.is_null()) return text == "null";
  return false;
}

// Numbers sort before texts, texts before everything else, as a document
// store orders mixed types.
std::tuple<int, double, std::string> sortKey(const Json &record, const std::string &field) {
  // A missing field ranks 3, after numbers (0), texts (1) and any other value such as a boolean
  // (2). Within a rank only its own slot differs, so two numbers compare by value and two texts by
  // their bytes.
  const auto it = record.find(field);
  if (it == record.end()) return {3, 0, {}};
  if (it->is_number()) return {0, it->get<double>(), {}};
  if (it->is_string()) return {1, 0, it->get<std::string>()};
  return {2, 0, {}};
}

} // namespace

bool matchesFilter(const Json &record, const Filter &filter) {
  const auto it = record.find(filter.field);
  if (it == record.end()) return false;
  return std::ranges::any_of(filter.values, [&](const std::string &text) { return equalsText(*it, text); });
}

Json selectFields(const Json &record, const std::vector<std::string> &select, const std::vector<std::string> &populated) {
  if (select.empty() || !record.is_object()) return record;
  Json out = Json::object();
  for (const auto &[key, value] : record.items())
    if (std::ranges::find(select, key) != select.end() || std::ranges::find(populated, key) != populated.end())
      out[key] = value;
  return out;
}

std::vector<std::size_t> matchingRecords(const Records &records, const PageQuery &query) {
  std::vector<std::size_t> matching;
  matching.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i)
    if (std::ranges::all_of(query.filters, [&](const Filter &f) { return matchesFilter(records[i], f); }))
      matching.push_back(i);
  if (!query.sort) return matching;
  const auto &[field, direction] = *query.sort;
  // Keys are computed once per matching record, indexed by record position, instead of in every
  // comparison. stable_sort keeps record order among equal keys, and direction -1 reverses the
  // whole order, so records missing the field come first.
  std::vector<std::tuple<int, double, std::string>> keys(records.size());
  for (auto i : matching) keys[i] = sortKey(records[i], field);
  std::ranges::stable_sort(matching, [&](std::size_t a, std::size_t b) {
    return direction > 0 ? keys[a] < keys[b] : keys[b] < keys[a];
  });
  return matching;
}

std::string selectionKey(const PageQuery &query) {
  Json key = Json::array();
  for (const auto &f : query.filters) key.push_back({f.field, f.op == Filter::Op::In ? "in" : "eq", f.values});
  if (query.sort) key.push_back({query.sort->first, query.sort->second});
  return key.dump();
}

Json pageOf(const Records &records, const std::vector<std::size_t> &matching, const PageQuery &query,
           const std::vector<std::string> &populated) {
  // An absent $limit means 10 and any larger one is cut to 50, e.g. $limit=200 gives at most 50
  // items. total still counts every match, and a skip past it gives empty data.
  const auto limit = std::min(query.limit.value_or(kDefaultLimit), kMaxLimit);
  const auto total = static_cast<std::int64_t>(matching.size());
  Json data = Json::array();
  for (auto i = query.skip; i < total && i < query.skip + limit; ++i)
    data.push_back(selectFields(records[matching[static_cast<std::size_t>(i)]], query.select, populated));
  return Json{{"total", total}, {"limit", limit}, {"skip", query.skip}, {"data", std::move(data)}};
}

Json answerPage(const Records &records, const PageQuery &query, const std::vector<std::string> &populated) {
  return pageOf(records, matchingRecords(records, query), query, populated);
}

} // namespace sim
