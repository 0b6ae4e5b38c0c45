#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace sim {

// A gzip stream of `paddingBytes` spaces followed by `tail`, made a piece at a time: a
// body that is small on the wire and huge once decoded, held whole neither way. The
// spaces keep it valid JSON when `tail` is, so only its decoded size gives it away.
class PaddedGzip {
public:
  PaddedGzip(std::uint64_t paddingBytes, std::string tail);
  ~PaddedGzip();
  PaddedGzip(const PaddedGzip &) = delete;
  PaddedGzip &operator=(const PaddedGzip &) = delete;

  // The next compressed bytes; empty once the stream has ended.
  std::string next();
  bool finished() const { return finished_; }

private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
  std::uint64_t paddingLeft_;
  std::string tail_;
  bool tailGiven_ = false;
  bool finished_ = false;
};

} // namespace sim
