#include "platform/picture/zlib_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace {

using TBytes = std::vector<uint8_t>;

// zlib's inflate of the whole stream, which also checks its header and Adler-32; `expected` is
// the size it should come to (one byte more is asked for, so that a longer stream shows).
TBytes Inflated(const TBytes& stream, size_t expected) {
  TBytes out(expected + 1);
  uLongf length = uLongf(out.size());
  const int result = uncompress(out.data(), &length, stream.data(), uLong(stream.size()));
  EXPECT_EQ(result, Z_OK);
  out.resize(result == Z_OK ? length : 0);
  return out;
}

TBytes Flat(size_t size, TBytes pixel) {
  TBytes row(size);
  for (size_t i = 0; i < size; ++i) row[i] = pixel[i % pixel.size()];
  return row;
}

TBytes Noise(size_t size, uint32_t seed) {
  TBytes row(size);
  for (uint8_t& b : row) b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
  return row;
}

// A row as the encoder writes it: its filter type, then the pixels.
TBytes Line(uint8_t filter, const TBytes& pixels) {
  TBytes line{filter};
  line.insert(line.end(), pixels.begin(), pixels.end());
  return line;
}

// Rows written, then copies of the last one: pieces of each kind in every order, rows of every
// length a copy can or cannot reach back over (the window is 32 768 bytes), flat and not. Each
// inflates to the rows, its checksum right.
TEST(ZlibWriterTest, RunsOfRepeatedRowsInflateToTheRowsWithTheirChecksum) {
  struct TPiece {
    TBytes Row;
    size_t Copies;  // 0: the row written once, deflated
  };
  const TBytes rgb = Line(0, Flat(3 * 1290, {0xF2, 0xF2, 0xF7}));
  const TBytes up = Line(2, TBytes(4 * 300, 0));
  const struct {
    const char* name;
    std::vector<TPiece> pieces;
  } kCases[] = {
      {"nothing", {}},
      {"a run at the end", {{rgb, 0}, {rgb, 2000}}},
      {"runs around rows that differ",
       {{rgb, 0}, {rgb, 50}, {Line(0, Noise(3 * 1290, 1)), 0}, {rgb, 0}, {rgb, 70}}},
      {"runs of different rows one after another", {{up, 0}, {up, 9}, {rgb, 0}, {rgb, 3}}},
      // zlib refers back over the run to the first row only if it is told what the run was.
      {"a row again after a run",
       {{Noise(100, 8), 0}, {Noise(100, 9), 0}, {Noise(100, 9), 3}, {Noise(100, 8), 0}}},
      {"one copy", {{up, 0}, {up, 1}, {Line(1, Noise(40, 2)), 0}}},
      {"one byte", {{{7}, 0}, {{7}, 1000}}},
      {"two bytes", {{{0, 9}, 0}, {{0, 9}, 5}}},
      {"a row of 258 bytes", {{Line(0, Noise(257, 3)), 0}, {Line(0, Noise(257, 3)), 40}}},
      {"a row of 259 bytes", {{Line(0, Noise(258, 4)), 0}, {Line(0, Noise(258, 4)), 40}}},
      {"a row of 32 768 bytes, not flat",
       {{Line(0, Noise(32767, 5)), 0}, {Line(0, Noise(32767, 5)), 6}}},
      {"a row of 32 769 bytes, flat",
       {{Line(0, Flat(32768, {1, 2, 3, 4})), 0}, {Line(0, Flat(32768, {1, 2, 3, 4})), 6}}},
      {"a row of 32 770 bytes, not flat",
       {{Line(0, Noise(32769, 6)), 0}, {Line(0, Noise(32769, 6)), 3}, {up, 0}}},
      {"a row of 40 000 bytes, flat, Up",
       {{Line(2, TBytes(39999, 0)), 0}, {Line(2, TBytes(39999, 0)), 4}, {rgb, 0}}},
      {"many copies", {{up, 0}, {up, 20000}}},
  };
  for (const auto& c : kCases)
    for (const auto& [level, drawing] : {std::pair(1, false), {6, false}, {9, false}, {0, true}}) {
      SCOPED_TRACE(testing::Message()
                   << c.name << ", level " << level << (drawing ? ", drawing" : ""));
      // A drawing's rows as long as the first piece's, whose copies of the row above it finds.
      const std::unique_ptr<TPiecedStream> stream =
          drawing ? std::unique_ptr<TPiecedStream>(std::make_unique<TDrawingDeflater>(
                        c.pieces.empty() ? 1 : c.pieces[0].Row.size()))
                  : std::make_unique<TZlibWriter>(level);
      TPiecedStream& writer = *stream;
      TBytes expected;
      for (const TPiece& piece : c.pieces) {
        if (piece.Copies == 0)
          writer.Write(piece.Row.data(), piece.Row.size());
        else
          writer.Repeat(piece.Row.data(), piece.Row.size(), piece.Copies);
        for (size_t n = 0; n < std::max<size_t>(piece.Copies, 1); ++n)
          expected.insert(expected.end(), piece.Row.begin(), piece.Row.end());
      }
      const TBytes bytes = writer.Finish();
      ASSERT_FALSE(bytes.empty());
      EXPECT_TRUE(Inflated(bytes, expected.size()) == expected);
    }
}

// A run of a flat row costs a few bytes a copy: each 258 bytes a copy of the pixel before, not
// of the row above with its many extra bits.
TEST(ZlibWriterTest, RunsOfAFlatRowCostAFewBytesACopy) {
  const TBytes flat = Line(0, Flat(3 * 1000, {10, 20, 30}));
  TZlibWriter writer(6);
  writer.Write(flat.data(), flat.size());
  writer.Repeat(flat.data(), flat.size(), 2000);
  EXPECT_LT(writer.Finish().size(), 2000u * 8);
}

}  // namespace
