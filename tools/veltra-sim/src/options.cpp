/*
 * Turns the command line into Options. Plain flags set fields directly, while every fault-related
 * flag writes one key of a JSON fault document. parseFaults checks that document at the end, so
 * the command line and POST /__admin/faults share one parser. Flags are read left to right, and
 * each later write to a key replaces the earlier one.
 */
#include "options.hpp"

#include <charconv>

namespace sim {

const std::string_view kUsage = R"(usage: veltra-sim [options]
  --host HOST           address to listen on (default 127.0.0.1)
  --port PORT           port (default 47801; 0 picks a free one)
  --seed N              data set seed (default fixed)
  --data-version TEXT   answer of the version endpoint (default 1.0.3)
  --latency-ms N        delay every answer by N ms
  --fail-status S       answer S instead (with --fail-next / --fail-rate / --fail-path)
  --fail-next N         only the next N matching requests fail
  --fail-rate R         each matching request fails with chance R (0..1)
  --fail-path PREFIX    only requests whose path starts with PREFIX fail
  --huge-totals         announce page totals past the client's page cap
  --faults JSON         a whole fault document, as for POST /__admin/faults
The first line written to stdout is "listening on http://HOST:PORT".
)";

namespace {

// Accepts only text that from_chars consumes entirely: "12" gives 12, while "", "12ms" and
// out-of-range values give the error. from_chars also rejects a leading '+', and a '-' when T is
// unsigned.
template <typename T> std::expected<T, std::string> number(std::string_view flag, std::string_view text) {
  T value{};
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || ptr != text.data() + text.size())
    return std::unexpected(std::string(flag) + " needs a number, got \"" + std::string(text) + "\"");
  return value;
}

} // namespace

std::expected<Options, std::string> parseOptions(std::span<const std::string_view> args) {
  Options options;
  // Starts as an empty object, so with no fault flags parseFaults is given {}.
  Json faultDocument = Json::object();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const auto flag = args[i];
    if (flag == "--help" || flag == "-h") {
      options.help = true;
      continue;
    }
    // --huge-totals and --help are the only flags without a value; every other flag, known or not,
    // consumes the next argument.
    if (flag == "--huge-totals") {
      faultDocument["hugeTotals"] = true;
      continue;
    }
    if (i + 1 >= args.size()) return std::unexpected(std::string(flag) + " needs a value (see --help)");
    const auto value = args[++i];
    if (flag == "--host") {
      options.host = std::string(value);
    } else if (flag == "--port") {
      const auto port = number<int>(flag, value);
      if (!port || *port < 0 || *port > 65535) return std::unexpected("--port needs a port from 0 to 65535");
      options.port = *port;
    } else if (flag == "--seed") {
      const auto seed = number<std::uint64_t>(flag, value);
      if (!seed) return std::unexpected(seed.error());
      options.seed = *seed;
    } else if (flag == "--data-version") {
      options.dataVersion = std::string(value);
    } else if (flag == "--latency-ms" || flag == "--fail-status" || flag == "--fail-next") {
      const auto n = number<std::int64_t>(flag, value);
      if (!n) return std::unexpected(n.error());
      // The three integer flags share one parse and differ only in the key they set, e.g.
      // --fail-next 3 sets "failNext": 3.
      faultDocument[flag == "--latency-ms" ? "latencyMs" : flag == "--fail-status" ? "failStatus" : "failNext"] = *n;
    } else if (flag == "--fail-rate") {
      const auto rate = number<double>(flag, value);
      if (!rate) return std::unexpected(rate.error());
      faultDocument["failRate"] = *rate;
    } else if (flag == "--fail-path") {
      faultDocument["failPathPrefix"] = std::string(value);
    } else if (flag == "--faults") {
      const auto parsed = Json::parse(value, nullptr, false);
      if (parsed.is_discarded() || !parsed.is_object()) return std::unexpected("--faults needs a JSON object");
      // update merges the object's top-level keys, so --faults overrides single flags given before
      // it and is overridden by those given after it.
      faultDocument.update(parsed);
    } else {
      return std::unexpected("unknown option " + std::string(flag) + " (see --help)");
    }
  }
  // A rate, count or path alone still means failing with the default status.
  auto faults = parseFaults(faultDocument);
  if (!faults) return std::unexpected(faults.error());
  options.faults = std::move(*faults);
  return options;
}

} // namespace sim
