// The drawings' deflater (the zlib writer's own search): rows of a width, runs of copies of the
// last row and pieces of any length, all made from the fuzzer's bytes, are written as the PNG
// encoder writes them. Whatever they are, zlib inflates the stream (its header and checksum
// checked) to exactly the bytes given, and nothing follows its end.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/picture/zlib_writer.h"

namespace {

using TBytes = std::vector<uint8_t>;

// Bytes added in all, at most: rows wider than the window and runs of hundreds of copies fit,
// and an input still runs in a fraction of a second under the sanitizers.
constexpr size_t kMostBytes = size_t(1) << 20;

void Check(bool condition) {
  if (!condition) std::abort();
}

// The fuzzer's bytes, read front to back: numbers for the choices, and runs of them for the
// rows' contents (taken round again where they run short); zeros once there are none.
class TInput {
 public:
  TInput(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
  bool Empty() const { return FAt >= FSize; }
  uint8_t Byte() { return FAt < FSize ? FData[FAt++] : 0; }
  size_t Number(int bytes) {
    size_t n = 0;
    for (int i = 0; i < bytes; ++i) n |= size_t(Byte()) << (8 * i);
    return n;
  }
  // `size` bytes of noise: those that follow, taken round from the start when too few.
  TBytes Noise(size_t size) {
    TBytes out(size, 0);
    if (FSize == 0) return out;
    for (size_t i = 0; i < size; ++i) out[i] = FData[(FAt + i) % FSize];
    FAt += std::min(size, FSize - std::min(FAt, FSize));
    return out;
  }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FAt = 0;
};

// Up to seven bytes of the row changed, where and to what the input says.
void Edit(TInput& in, TBytes& row) {
  if (row.empty()) return;
  for (int n = in.Byte() % 8; n > 0; --n) row[in.Number(3) % row.size()] = in.Byte();
}

// A row repeating a pattern of 1 to 16 bytes (a flat fill of a pixel of any size, or a byte
// pattern the copies of a run are sought in), with a few bytes changed (antialiased edges).
TBytes Patterned(TInput& in, size_t size) {
  const TBytes pattern = in.Noise(1 + in.Byte() % 16);
  TBytes row(size);
  for (size_t i = 0; i < size; ++i) row[i] = pattern[i % pattern.size()];
  Edit(in, row);
  return row;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TInput in(data, size);
  // The rows' width: small ones, and widths up to past twice the window (32 768 bytes).
  const uint8_t kind = in.Byte();
  const size_t width =
      kind < 128 ? 1 + kind : 129 + (in.Number(2) | size_t(kind & 1) << 16) % 70000;

  TDrawingDeflater writer(width);
  TBytes given, last;  // every byte added, and the last piece written (what a run copies)
  const auto write = [&](TBytes piece) {
    piece.resize(std::min(piece.size(), kMostBytes - given.size()));
    writer.Write(piece.data(), piece.size());
    given.insert(given.end(), piece.begin(), piece.end());
    if (!piece.empty()) last = std::move(piece);
  };
  while (!in.Empty() && given.size() < kMostBytes) {
    switch (in.Byte() % 6) {
      case 0:  // a row of noise
        write(in.Noise(width));
        break;
      case 1:  // a row of a pattern, with edits
        write(Patterned(in, width));
        break;
      case 2: {  // the last row again with edits: a drawing's rows differ little
        TBytes row = last.size() == width ? last : Patterned(in, width);
        Edit(in, row);
        write(std::move(row));
        break;
      }
      case 3:  // a piece that is not a row: shorter, longer, or empty
        write(in.Byte() & 1 ? in.Noise(in.Number(3) % (2 * width + 1))
                            : Patterned(in, in.Number(3) % (2 * width + 1)));
        break;
      case 4:    // a run of copies of the last piece, few or many
      case 5: {  // (its copies may be a row or not; none or one are runs too)
        if (last.empty()) break;
        size_t copies = in.Number(1);
        if (in.Byte() & 1) copies <<= in.Byte() % 8;
        copies = std::min(copies, (kMostBytes - given.size()) / last.size());
        writer.Repeat(last.data(), last.size(), copies);
        for (size_t c = 0; c < copies; ++c) given.insert(given.end(), last.begin(), last.end());
        break;
      }
    }
  }
  const TBytes stream = writer.Finish();
  Check(!stream.empty());

  // zlib's inflate, asked for one byte more than was given and told of every byte of the stream.
  z_stream z{};
  Check(inflateInit(&z) == Z_OK);
  TBytes out(given.size() + 1);
  z.next_in = const_cast<uint8_t*>(stream.data());
  z.avail_in = uInt(stream.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  const int result = inflate(&z, Z_FINISH);
  const size_t inflated = z.total_out;
  const bool wholeStream = z.avail_in == 0;
  inflateEnd(&z);
  Check(result == Z_STREAM_END && wholeStream && inflated == given.size());
  Check(given.empty() || std::memcmp(out.data(), given.data(), given.size()) == 0);
  return 0;
}
