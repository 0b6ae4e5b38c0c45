/*
 * Implements `PaddedGzip` by running zlib's deflate over a shared buffer of spaces, one piece at a
 * time, then over the tail. Each `next` call returns whatever compressed bytes that step produced.
 * `Stream` owns the `z_stream`: it is initialised in the constructor, which throws on failure, and
 * released in the destructor. This keeps zlib's header out of the public class.
 */
#include "gzip_bomb.hpp"

#include <algorithm>
#include <stdexcept>
#include <zlib.h>

namespace sim {
namespace {

constexpr std::size_t kInputPiece = 1 << 20;
constexpr std::size_t kOutputPiece = 64 * 1024;
constexpr int kGzipWindowBits = 15 + 16; // 16 asks zlib for a gzip header and trailer

// A single 1 MiB buffer shared by every stream. Deflate only reads from it, which is why `next`
// can cast away the const.
const std::string &spaces() {
  static const std::string piece(kInputPiece, ' ');
  return piece;
}

} // namespace

struct PaddedGzip::Stream {
  z_stream z{};
  Stream() {
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 9, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::runtime_error("cannot start a gzip stream");
  }
  ~Stream() { deflateEnd(&z); }
};

PaddedGzip::PaddedGzip(std::uint64_t paddingBytes, std::string tail)
    : stream_(std::make_unique<Stream>()), paddingLeft_(paddingBytes), tail_(std::move(tail)) {}

PaddedGzip::~PaddedGzip() = default;

std::string PaddedGzip::next() {
  std::string out;
  auto &z = stream_->z;
  // Feeds input until some output comes: deflate holds back a lot of a repetitive input.
  while (out.empty() && !finished_) {
    int flush = Z_NO_FLUSH;
    if (z.avail_in == 0) {
      if (paddingLeft_ > 0) {
        const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(paddingLeft_, kInputPiece));
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(spaces().data()));
        z.avail_in = static_cast<uInt>(piece);
        paddingLeft_ -= piece;
      } else if (!tailGiven_) {
        z.next_in = reinterpret_cast<Bytef *>(tail_.data());
        z.avail_in = static_cast<uInt>(tail_.size());
        tailGiven_ = true;
      }
    }
    // Z_FINISH is used only once the padding is used up and the tail has been handed over. Later
    // calls keep finishing until deflate reports Z_STREAM_END.
    if (paddingLeft_ == 0 && tailGiven_) flush = Z_FINISH;
    std::string buffer(kOutputPiece, '\0');
    z.next_out = reinterpret_cast<Bytef *>(buffer.data());
    z.avail_out = static_cast<uInt>(buffer.size());
    const int status = deflate(&z, flush);
    if (status == Z_STREAM_ERROR) throw std::runtime_error("gzip stream broke");
    // Keeps only the bytes deflate wrote, i.e. the piece size minus the space it left unused.
    buffer.resize(buffer.size() - z.avail_out);
    out += buffer;
    if (status == Z_STREAM_END) finished_ = true;
  }
  return out;
}

} // namespace sim
