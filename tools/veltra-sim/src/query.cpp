/*
 * Parses the query strings of the game-data API. parseQueryString splits and percent-decodes the
 * raw string into ordered pairs. parsePageQuery then reads those pairs as $select, $sort, $limit,
 * $skip and field filters, and fails on the first key it cannot read.
 */
#include "query.hpp"

#include <algorithm>
#include <charconv>

namespace sim {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
  std::int64_t value = 0;
  const auto *end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

// "$sort[id]" → "id"; "typeId[$in][]" → ("typeId", "[$in][]").
std::pair<std::string_view, std::string_view> splitKey(std::string_view key) {
  const auto bracket = key.find('[');
  if (bracket == std::string_view::npos) return {key, {}};
  return {key.substr(0, bracket), key.substr(bracket)};
}

bool isArraySuffix(std::string_view suffix) {
  // "[]" or "[N]": both spell an array element.
  if (suffix.size() < 2 || suffix.front() != '[' || suffix.back() != ']') return false;
  // Anything but digits between the brackets, as in "[a]" or "[-1]", fails the check.
  const auto inside = suffix.substr(1, suffix.size() - 2);
  return std::ranges::all_of(inside, [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::string decodeComponent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

QueryPairs parseQueryString(std::string_view query) {
  if (query.starts_with('?')) query.remove_prefix(1);
  QueryPairs pairs;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const auto part = query.substr(0, amp);
    if (!part.empty()) {
      const auto eq = part.find('=');
      // Splitting on '&' and '=' happens before decoding, so an encoded %26 or %3D stays inside
      // its key or value. A part with no '=' gets an empty value, and empty parts, as in
      // "a=1&&b=2", are skipped.
      pairs.emplace_back(decodeComponent(part.substr(0, eq)),
                         eq == std::string_view::npos ? std::string() : decodeComponent(part.substr(eq + 1)));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return pairs;
}

std::expected<PageQuery, std::string> parsePageQuery(const QueryPairs &pairs) {
  PageQuery q;
  for (const auto &[key, value] : pairs) {
    const auto [name, suffix] = splitKey(key);
    if (name == "$select") {
      if (!isArraySuffix(suffix)) return std::unexpected("bad $select key: " + key);
      q.select.push_back(value);
    } else if (name == "$sort") {
      // The field sits between the brackets, so "$sort[]" is rejected; a later $sort replaces an
      // earlier one.
      if (suffix.size() < 3 || suffix.back() != ']') return std::unexpected("bad $sort key: " + key);
      const auto direction = parseInteger(value);
      if (!direction || (*direction != 1 && *direction != -1)) return std::unexpected("bad $sort value: " + value);
      q.sort = std::pair{std::string(suffix.substr(1, suffix.size() - 2)), static_cast<int>(*direction)};
    } else if (name == "$limit" || name == "$skip") {
      const auto number = parseInteger(value);
      // $limit and $skip take no bracket suffix and must be non-negative whole numbers; $limit=0
      // is accepted.
      if (!suffix.empty() || !number || *number < 0) return std::unexpected("bad " + key + " value: " + value);
      if (name == "$limit") q.limit = *number;
      else q.skip = *number;
    } else if (name.starts_with('$')) {
      return std::unexpected("unknown operator: " + key);
    } else if (suffix.empty()) {
      q.filters.push_back({std::string(name), Filter::Op::Equals, {value}});
    } else if (suffix.starts_with("[$in]") && (suffix.size() == 5 || isArraySuffix(suffix.substr(5)))) {
      // All values for one field's $in keys gather into a single In filter, so
      // typeId[$in][]=1&typeId[$in][]=2 gives values {"1","2"}. Repeated plain keys instead add
      // separate Equals filters that must all hold.
      const auto existing = std::ranges::find_if(
          q.filters, [&](const Filter &f) { return f.field == name && f.op == Filter::Op::In; });
      if (existing != q.filters.end()) existing->values.push_back(value);
      else q.filters.push_back({std::string(name), Filter::Op::In, {value}});
    } else {
      return std::unexpected("unknown filter: " + key);
    }
  }
  return q;
}

} // namespace sim
