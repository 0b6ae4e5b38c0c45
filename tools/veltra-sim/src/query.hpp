#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim {

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// Percent-decodes one query component ('+' stands for a space).
std::string decodeComponent(std::string_view text);

// Splits a raw query string ("a=1&b[]=2", with or without the leading '?')
// into decoded key/value pairs, in order.
QueryPairs parseQueryString(std::string_view query);

// A field filter: `gfx=410` (one value) or `typeId[$in][]=1&...` (any value).
// Several filters all have to hold.
struct Filter {
  enum class Op { Equals, In };
  std::string field;
  Op op = Op::Equals;
  std::vector<std::string> values;
};

struct PageQuery {
  std::vector<std::string> select; // empty: every field
  std::optional<std::pair<std::string, int>> sort; // field and 1 or -1
  std::optional<std::int64_t> limit;
  std::int64_t skip = 0;
  std::vector<Filter> filters;
};

// Reads the paging language of the game-data API. Unknown `$` operators
// and malformed numbers are errors, as the real service answers 400.
std::expected<PageQuery, std::string> parsePageQuery(const QueryPairs &pairs);

} // namespace sim
