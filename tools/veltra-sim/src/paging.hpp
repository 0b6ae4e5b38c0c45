#pragma once

#include "dataset.hpp"
#include "query.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

inline constexpr std::int64_t kDefaultLimit = 10;
inline constexpr std::int64_t kMaxLimit = 50;

// Whether a record's field equals one of the filter's texts, reading the
// text as the field's JSON type (a number for a numeric field).
bool matchesFilter(const Json &record, const Filter &filter);

// The record restricted to the selected fields and the populated ones, in
// the record's own order; the whole record when nothing is selected.
Json selectFields(const Json &record, const std::vector<std::string> &select,
                  const std::vector<std::string> &populated = {});

// Positions of the records that pass the query's filters, in its sort order.
std::vector<std::size_t> matchingRecords(const Records &records, const PageQuery &query);

// A text that is equal for two queries exactly when their filters and sort
// are, so the matching positions can be reused across pages.
std::string selectionKey(const PageQuery &query);

// The API's page answer {"total","limit","skip","data"} over the matching positions.
Json pageOf(const Records &records, const std::vector<std::size_t> &matching, const PageQuery &query,
           const std::vector<std::string> &populated = {});

Json answerPage(const Records &records, const PageQuery &query, const std::vector<std::string> &populated = {});

} // namespace sim
