#include "platform/picture/zlib_writer.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <functional>
#include <queue>
#include <utility>

// A literal byte (Length 0), or a copy of Length bytes from Distance back.
struct TDeflateSymbol {
  uint16_t Length = 0;
  uint16_t Distance = 0;  // at most the window's 32 768
  uint8_t Literal = 0;
};

namespace {

constexpr size_t kWindow = 32768;  // how far back a copy may reach
constexpr size_t kMinCopy = 3, kMaxCopy = 258;
constexpr int kEndOfBlock = 256;
// A drawing's stream says it was made with zlib's fast levels, which it resembles.
constexpr int kDrawingLevel = 3;
// The symbols of a drawing coded in one block: enough that the block's codes cost little beside
// them, few enough that the codes follow the picture's changes (as zlib's blocks do).
constexpr size_t kBlockSymbols = 1 << 15;
// Where each hash of three bytes was last seen: 2^kHashBits places.
constexpr int kHashBits = 15;
constexpr int kLongestCode = 15, kLongestCodeLengthCode = 7;

// Deflate's length and distance symbols: the first value each stands for, and its extra bits.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which the lengths of the code-length code are written.
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                          11, 4,  12, 3, 13, 2, 14, 1, 15};

template <size_t N>
constexpr int SymbolOf(const uint16_t (&base)[N], size_t value) {
  return int(std::upper_bound(base, base + N, value) - base) - 1;
}

// The symbols of every length and distance, looked up rather than searched for: distances up
// to 256 one by one, those beyond by their 128s (each of their symbols spans whole 128s). Made
// by the compiler.
struct TSymbolTables {
  uint8_t Length[kMaxCopy + 1] = {};
  uint8_t Distance[512] = {};
  constexpr TSymbolTables() {
    for (size_t l = kMinCopy; l <= kMaxCopy; ++l) Length[l] = uint8_t(SymbolOf(kLengthBase, l));
    for (size_t d = 1; d <= kWindow; d += d <= 256 ? 1 : 128)
      Distance[d <= 256 ? d - 1 : 256 + ((d - 1) >> 7)] = uint8_t(SymbolOf(kDistanceBase, d));
  }
};
constexpr TSymbolTables kSymbols;

int LengthSymbol(size_t length) {
  return kSymbols.Length[length];
}
int DistanceSymbol(size_t distance) {
  return kSymbols.Distance[distance <= 256 ? distance - 1 : 256 + ((distance - 1) >> 7)];
}

using TSymbol = TDeflateSymbol;

// Bits packed least significant first, as deflate packs them, into `out`; those not yet a
// whole byte are kept in `bits` and `count`, where the next writer goes on from them.
class TBitWriter {
 public:
  TBitWriter(std::vector<uint8_t>& out, uint64_t& bits, int& count)
      : FOut(out), FBits(bits), FCount(count) {}
  void Put(uint32_t bits, int count) {  // count up to 32
    FBits |= uint64_t(bits) << FCount;
    FCount += count;
    if (FCount < 32) return;
    const uint8_t word[4] = {uint8_t(FBits), uint8_t(FBits >> 8), uint8_t(FBits >> 16),
                             uint8_t(FBits >> 24)};
    FOut.insert(FOut.end(), word, word + 4);
    FBits >>= 32;
    FCount -= 32;
  }
  // Writes the whole bytes held; gives the bytes written in all.
  size_t Flush() {
    for (; FCount >= 8; FCount -= 8, FBits >>= 8) FOut.push_back(uint8_t(FBits));
    return FOut.size();
  }
  // Writes the last `size` bytes written `times` more times, the bits held staying after them.
  void RepeatLast(size_t size, size_t times) {
    const size_t from = FOut.size() - size;
    FOut.resize(FOut.size() + size * times);
    for (size_t t = 1; t <= times; ++t) std::memcpy(&FOut[from + t * size], &FOut[from], size);
  }
  // Pads to a whole byte and writes every byte held.
  void Align() {
    for (FCount = (FCount + 7) / 8 * 8; FCount > 0; FCount -= 8, FBits >>= 8)
      FOut.push_back(uint8_t(FBits));
    FBits = 0;
    FCount = 0;
  }

 private:
  std::vector<uint8_t>& FOut;
  uint64_t& FBits;
  int& FCount;
};

// A prefix code: each symbol's length in bits and its code, reversed for the bit writer.
struct TCode {
  std::vector<uint8_t> Lengths;
  std::vector<uint16_t> Codes;
  void Put(TBitWriter& bits, int symbol) const { bits.Put(Codes[symbol], Lengths[symbol]); }
};

// Huffman's code for the counts, none longer than `longest` bits: while one is, the counts are
// halved (rounding up), which evens them out until it fits. Every symbol counted gets a code, and
// at least two are counted, so the code is complete (some decoders refuse one that is not).
TCode HuffmanCode(std::vector<uint64_t> counts, int longest) {
  const int n = int(counts.size());
  TCode code{std::vector<uint8_t>(n, 0), std::vector<uint16_t>(n, 0)};
  for (bool fits = false; !fits;) {
    using TNode = std::pair<uint64_t, int>;  // count, node (symbols first, then joined nodes)
    std::priority_queue<TNode, std::vector<TNode>, std::greater<>> queue;
    std::vector<int> parent(2 * size_t(n), -1);
    for (int s = 0; s < n; ++s)
      if (counts[s]) queue.push({counts[s], s});
    for (int joined = n; queue.size() > 1; ++joined) {
      const TNode a = queue.top();
      queue.pop();
      const TNode b = queue.top();
      queue.pop();
      parent[a.second] = parent[b.second] = joined;
      queue.push({a.first + b.first, joined});
    }
    fits = true;
    for (int s = 0; s < n; ++s) {
      int depth = 0;
      if (counts[s])
        for (int p = s; parent[p] >= 0; p = parent[p]) ++depth;
      code.Lengths[s] = uint8_t(depth);
      fits = fits && depth <= longest;
    }
    if (!fits)
      for (uint64_t& c : counts) c = (c + 1) / 2;
  }
  // The canonical codes of these lengths (shorter codes first, then in symbol order).
  int perLength[kLongestCode + 1] = {}, next[kLongestCode + 1] = {};
  for (uint8_t l : code.Lengths) ++perLength[l];
  perLength[0] = 0;
  for (int bits = 1, c = 0; bits <= kLongestCode; ++bits)
    next[bits] = c = (c + perLength[bits - 1]) << 1;
  for (int s = 0; s < n; ++s) {
    const int l = code.Lengths[s];
    if (!l) continue;
    const int c = next[l]++;
    for (int b = 0; b < l; ++b) code.Codes[s] |= uint16_t(((c >> b) & 1) << (l - 1 - b));
  }
  return code;
}

// Makes sure at least two symbols are counted, adding the first ones missing.
void AtLeastTwo(std::vector<uint64_t>& counts) {
  auto used = std::count_if(counts.begin(), counts.end(), [](uint64_t c) { return c != 0; });
  for (size_t s = 0; used < 2; ++s)
    if (!counts[s]) counts[s] = 1, ++used;
}

// The symbols of a row that follows a copy of itself: at each byte, the copy that reaches
// furthest from the nearest distance (a flat row repeats its own pixel: 3, 4 or a zero at 1)
// or from the row above, which always reaches to the row's end or 258 bytes when the row is
// within the window. A literal goes first where a near copy then reaches as far, being cheaper
// than a far copy's extra bits.
std::vector<TSymbol> RepeatedRowSymbols(const uint8_t* row, size_t size) {
  std::vector<size_t> near;
  for (size_t d : {1, 2, 3, 4, 6, 8})
    if (d < size) near.push_back(d);
  const size_t far = size <= kWindow ? size : 0;
  const auto reach = [&](size_t i, size_t d) {
    const size_t most = std::min(kMaxCopy, size - i);
    size_t k = 0;
    for (; k < most; ++k) {
      const size_t from = i + k >= d ? i + k - d : i + k + size - d;  // the row above is the row
      if (row[i + k] != row[from]) break;
    }
    return k;
  };
  const auto nearest = [&](size_t i) {
    std::pair<size_t, size_t> best{0, 0};  // length, distance
    for (size_t d : near)
      if (const size_t k = reach(i, d); k > best.first) best = {k, d};
    return best;
  };
  std::vector<TSymbol> symbols;
  for (size_t i = 0; i < size;) {
    auto best = nearest(i);
    if (far && best.first < std::min(kMaxCopy, size - i)) {
      const size_t k = reach(i, far);
      const bool literalFirst = i + 1 < size && nearest(i + 1).first + 1 >= k;
      if (k > best.first && !literalFirst) best = {k, far};
    }
    if (best.first >= kMinCopy) {
      symbols.push_back({uint16_t(best.first), uint16_t(best.second)});
      i += best.first;
    } else {
      symbols.push_back({0, 0, row[i]});
      ++i;
    }
  }
  return symbols;
}

// Code lengths as deflate writes them: runs of zeros and repeats of the length before shortened
// to the code-length symbols 16 (3 to 6 repeats), 17 (3 to 10 zeros) and 18 (11 to 138 zeros).
struct TCodeLengthSymbol {
  int Symbol;
  int Extra;
  int ExtraBits;
};
std::vector<TCodeLengthSymbol> CodeLengthSymbols(const std::vector<uint8_t>& lengths) {
  std::vector<TCodeLengthSymbol> out;
  for (size_t i = 0; i < lengths.size();) {
    const int v = lengths[i];
    size_t run = 1;
    while (i + run < lengths.size() && lengths[i + run] == v) ++run;
    i += run;
    if (v == 0) {
      for (; run >= 11; run -= std::min<size_t>(run, 138))
        out.push_back({18, int(std::min<size_t>(run, 138) - 11), 7});
      if (run >= 3) out.push_back({17, int(run - 3), 3}), run = 0;
    } else {
      out.push_back({v, 0, 0});
      for (--run; run >= 3; run -= std::min<size_t>(run, 6))
        out.push_back({16, int(std::min<size_t>(run, 6) - 3), 2});
    }
    for (; run > 0; --run) out.push_back({v, 0, 0});
  }
  return out;
}

// One block of dynamic codes holding `copies` times the symbols, its code fitted to them: the
// copies of a flat row cost a few bits each.
void PutBlock(TBitWriter& bits, const std::vector<TSymbol>& row, size_t copies) {
  std::vector<uint64_t> litLen(286, 0), distances(30, 0);
  for (const TSymbol& s : row)
    if (s.Length) {
      litLen[257 + LengthSymbol(s.Length)] += copies;
      distances[DistanceSymbol(s.Distance)] += copies;
    } else {
      litLen[s.Literal] += copies;
    }
  litLen[kEndOfBlock] = 1;
  AtLeastTwo(distances);
  const TCode litLenCode = HuffmanCode(litLen, kLongestCode);
  const TCode distanceCode = HuffmanCode(distances, kLongestCode);

  // The two codes' lengths, as few as may be written, shortened by the code-length code.
  const auto used = [](const TCode& code, size_t least) {
    size_t n = code.Lengths.size();
    while (n > least && code.Lengths[n - 1] == 0) --n;
    return n;
  };
  const size_t litLens = used(litLenCode, 257), distanceCount = used(distanceCode, 1);
  std::vector<uint8_t> lengths(litLenCode.Lengths.begin(), litLenCode.Lengths.begin() + litLens);
  lengths.insert(lengths.end(), distanceCode.Lengths.begin(),
                 distanceCode.Lengths.begin() + distanceCount);
  const std::vector<TCodeLengthSymbol> lengthSymbols = CodeLengthSymbols(lengths);
  std::vector<uint64_t> lengthCounts(19, 0);
  for (const TCodeLengthSymbol& s : lengthSymbols) ++lengthCounts[s.Symbol];
  AtLeastTwo(lengthCounts);
  const TCode lengthCode = HuffmanCode(lengthCounts, kLongestCodeLengthCode);
  size_t lengthCodeCount = 19;
  while (lengthCodeCount > 4 && lengthCode.Lengths[kCodeLengthOrder[lengthCodeCount - 1]] == 0)
    --lengthCodeCount;

  bits.Put(0b100, 3);  // not the last block; dynamic codes
  bits.Put(uint32_t(litLens - 257), 5);
  bits.Put(uint32_t(distanceCount - 1), 5);
  bits.Put(uint32_t(lengthCodeCount - 4), 4);
  for (size_t i = 0; i < lengthCodeCount; ++i) bits.Put(lengthCode.Lengths[kCodeLengthOrder[i]], 3);
  for (const TCodeLengthSymbol& s : lengthSymbols) {
    lengthCode.Put(bits, s.Symbol);
    bits.Put(uint32_t(s.Extra), s.ExtraBits);
  }

  // The row's bits, made once and written for every copy.
  std::vector<std::pair<uint32_t, int>> rowBits;
  rowBits.reserve(2 * row.size());
  for (const TSymbol& s : row) {
    if (!s.Length) {
      rowBits.push_back({litLenCode.Codes[s.Literal], litLenCode.Lengths[s.Literal]});
      continue;
    }
    const int l = LengthSymbol(s.Length), d = DistanceSymbol(s.Distance);
    const int lBits = litLenCode.Lengths[257 + l], dBits = distanceCode.Lengths[d];
    rowBits.push_back({litLenCode.Codes[257 + l] | uint32_t(s.Length - kLengthBase[l]) << lBits,
                       lBits + kLengthExtra[l]});
    rowBits.push_back({distanceCode.Codes[d] | uint32_t(s.Distance - kDistanceBase[d]) << dBits,
                       dBits + kDistanceExtra[d]});
  }
  const auto putCopies = [&](size_t n) {
    for (size_t c = 0; c < n; ++c)
      for (const auto& [value, count] : rowBits) bits.Put(value, count);
  };
  // Eight copies come to whole bytes, so from the second eight on, each eight is the same bytes
  // (starting from the same bits left over): those are copied rather than coded again.
  constexpr size_t kGroup = 8;
  if (copies >= 3 * kGroup) {
    putCopies(kGroup);
    const size_t first = bits.Flush();
    putCopies(kGroup);
    const size_t group = bits.Flush() - first;
    bits.RepeatLast(group, copies / kGroup - 2);
    putCopies(copies % kGroup);
  } else {
    putCopies(copies);
  }
  litLenCode.Put(bits, kEndOfBlock);
}

// How far the bytes at a and b are the same, up to `most`: eight at a time.
size_t SameBytes(const uint8_t* a, const uint8_t* b, size_t most) {
  size_t k = 0;
  for (; k + 8 <= most; k += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + k, 8);
    std::memcpy(&y, b + k, 8);
    if (x != y) return k + size_t(std::countr_zero(x ^ y) / 8);
  }
  while (k < most && a[k] == b[k]) ++k;
  return k;
}

// A stream's header: a 32 KiB window, the effort named, and the check that makes it a multiple
// of 31.
std::vector<uint8_t> StreamHeader(int level) {
  return {0x78, level <= 1   ? uint8_t(0x01)
                : level <= 5 ? uint8_t(0x5E)
                : level == 6 ? uint8_t(0x9C)
                             : uint8_t(0xDA)};
}

}  // namespace

TPiecedStream::TPiecedStream(int level) : FOut(StreamHeader(level)) {}

void TPiecedStream::KeepHistory(const uint8_t* data, size_t size) {
  if (size >= kWindow) {
    FHistory.assign(data + size - kWindow, data + size);
    return;
  }
  FHistory.insert(FHistory.end(), data, data + size);
  if (FHistory.size() > kWindow)
    FHistory.erase(FHistory.begin(), FHistory.end() - ptrdiff_t(kWindow));
}

void TPiecedStream::Write(const uint8_t* data, size_t size) {
  if (!size || FFailed) return;
  FAdler = libdeflate_adler32(FAdler, data, size);
  Deflate(data, size);
}

void TPiecedStream::Repeat(const uint8_t* row, size_t size, size_t copies) {
  if (!copies || !size || FFailed) return;
  const std::vector<TSymbol> symbols = RepeatedRowSymbols(row, size);
  // A row too long to refer back to whole, with little repeating inside it, is deflated.
  if (symbols.size() * 16 > size + 32) {
    for (size_t c = 0; c < copies; ++c) Write(row, size);
    return;
  }

  // The checksum of the copies, from the row's by doubling, without reading them.
  const uint32_t rowAdler = libdeflate_adler32(1, row, size);
  uint32_t power = rowAdler;
  z_off_t powerLength = z_off_t(size);
  for (size_t n = copies;; n >>= 1) {
    if (n & 1) FAdler = uint32_t(adler32_combine(FAdler, power, powerLength));
    if (n <= 1) break;
    power = uint32_t(adler32_combine(power, power, powerLength));
    powerLength *= 2;
  }

  PutRun(symbols, size, copies);

  // The run's last 32 KiB, for the next bytes to refer back into.
  const size_t total = size * copies, tail = std::min(total, kWindow);
  std::vector<uint8_t> last;
  last.reserve(tail);
  for (size_t i = 0, at = (total - tail) % size; i < tail; ++i, at = at + 1 == size ? 0 : at + 1)
    last.push_back(row[at]);
  KeepHistory(last.data(), last.size());
}

std::vector<uint8_t> TPiecedStream::Finish() {
  End();
  if (FFailed) return {};
  for (int shift = 24; shift >= 0; shift -= 8) FOut.push_back(uint8_t(FAdler >> shift));
  return std::move(FOut);
}

TZlibWriter::TZlibWriter(int level)
    : TPiecedStream(std::clamp(level, 1, 9)), FStream(new z_stream{}) {
  // Raw deflate: the header and checksum are written here, the runs being added beside zlib.
  FFailed = deflateInit2(FStream, std::clamp(level, 1, 9), Z_DEFLATED, -15, 8,
                         Z_DEFAULT_STRATEGY) != Z_OK;
}

TZlibWriter::~TZlibWriter() {
  if (!FFailed) deflateEnd(FStream);
  delete FStream;
}

void TZlibWriter::Pump(int flush) {
  if (FFailed) return;
  int result;
  do {
    const size_t used = FOut.size();
    const size_t room = std::max<size_t>(64 * 1024, FStream->avail_in / 2);
    FOut.resize(used + room);
    FStream->next_out = FOut.data() + used;
    FStream->avail_out = uInt(room);
    result = deflate(FStream, flush);
    FOut.resize(used + room - FStream->avail_out);
    if (result == Z_STREAM_ERROR) FFailed = true;
  } while (!FFailed && (FStream->avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END)));
}

void TZlibWriter::Deflate(const uint8_t* data, size_t size) {
  if (!FHistory.empty()) {
    if (deflateSetDictionary(FStream, FHistory.data(), uInt(FHistory.size())) != Z_OK)
      FFailed = true;
    FHistory.clear();
  }
  // zlib counts its input in 32 bits.
  for (size_t at = 0; at < size && !FFailed;) {
    const size_t part = std::min<size_t>(size - at, 1u << 30);
    FStream->next_in = const_cast<uint8_t*>(data + at);
    FStream->avail_in = uInt(part);
    Pump(Z_NO_FLUSH);
    at += part;
  }
  FDeflating = true;
}

void TZlibWriter::PutRun(const std::vector<TSymbol>& row, size_t, size_t copies) {
  // zlib ends its block on a byte; the run's block is followed by an empty stored block,
  // which brings the stream back onto a byte for zlib's next.
  if (FDeflating) Pump(Z_SYNC_FLUSH);
  FDeflating = false;
  uint64_t bits = 0;
  int count = 0;
  TBitWriter writer(FOut, bits, count);
  PutBlock(writer, row, copies);
  writer.Put(0, 3);
  writer.Align();
  FOut.insert(FOut.end(), {0x00, 0x00, 0xFF, 0xFF});
}

void TZlibWriter::End() {
  Pump(Z_FINISH);
}

TDrawingDeflater::TDrawingDeflater(size_t lineBytes)
    : TPiecedStream(kDrawingLevel), FLineBytes(lineBytes), FSeen(size_t(1) << kHashBits, 0) {
  FSymbols.reserve(kBlockSymbols);
}

TDrawingDeflater::~TDrawingDeflater() = default;

void TDrawingDeflater::Deflate(const uint8_t* data, size_t size) {
  Match(data, size);
}

void TDrawingDeflater::Match(const uint8_t* data, size_t size) {
  // Symbols for the bytes at[i] from i up to `stop` (a copy may reach on to `end`), at[0]
  // being the `start`th byte added; gives where the last symbol ends.
  const auto symbols = [&](const uint8_t* at, size_t i, size_t stop, size_t end, uint64_t start) {
    const auto copy = [&](size_t distance, size_t most) -> size_t {
      return distance <= i && distance <= kWindow ? SameBytes(at + i, at + i - distance, most) : 0;
    };
    while (i < stop) {
      const size_t most = std::min(kMaxCopy, end - i);
      // The pixel before (RGBA, RGB) or the byte before: a flat fill, nearly free.
      size_t length = 0, distance = 0;
      for (size_t d : {size_t(4), size_t(3), size_t(1)})
        if (const size_t k = copy(d, most); k > length) length = k, distance = d;
      // The row above, whose distance costs extra bits: only where it reaches further.
      if (length < most)
        if (const size_t k = copy(FLineBytes, most); k > length + 2)
          length = k, distance = FLineBytes;
      // The last place these three bytes were seen: an edge's pattern met before.
      if (length < 16 && i + 3 <= end) {
        const uint32_t three =
            uint32_t(at[i]) | uint32_t(at[i + 1]) << 8 | uint32_t(at[i + 2]) << 16;
        uint64_t& seen = FSeen[(three * 2654435761u) >> (32 - kHashBits)];
        if (seen > start) {  // seen within these bytes (0 is never seen)
          const size_t d = size_t(start + i - (seen - 1));
          if (const size_t k = copy(d, most); k >= kMinCopy && k > length + 1)
            length = k, distance = d;
        }
        seen = start + i + 1;
      }
      if (length >= kMinCopy) {
        FSymbols.push_back({uint16_t(length), uint16_t(distance), 0});
        i += length;
      } else {
        FSymbols.push_back({0, 0, at[i]});
        ++i;
      }
      if (FSymbols.size() >= kBlockSymbols) PutSymbols();
    }
    return i;
  };
  // The first bytes' copies may reach back into those added before: they are sought in a copy
  // of both; the others' reach stays within the bytes themselves.
  const size_t before = FHistory.size(), head = std::min(size, kWindow);
  std::vector<uint8_t> joined(FHistory);
  joined.insert(joined.end(), data, data + std::min(size, head + kMaxCopy));
  const size_t next =
      symbols(joined.data(), before, before + head, joined.size(), FAdded - before) - before;
  symbols(data, next, size, size, FAdded);
  FAdded += size;
  KeepHistory(data, size);
}

void TDrawingDeflater::PutSymbols() {
  if (FSymbols.empty()) return;
  TBitWriter bits(FOut, FBits, FBitCount);
  PutBlock(bits, FSymbols, 1);
  FSymbols.clear();
}

void TDrawingDeflater::PutRun(const std::vector<TSymbol>& row, size_t size, size_t copies) {
  PutSymbols();
  TBitWriter writer(FOut, FBits, FBitCount);
  PutBlock(writer, row, copies);
  FAdded += uint64_t(size) * copies;
}

void TDrawingDeflater::End() {
  // The last block: an empty one of the fixed codes (its end is seven zero bits).
  PutSymbols();
  TBitWriter bits(FOut, FBits, FBitCount);
  bits.Put(0b011, 3);
  bits.Put(0, 7);
  bits.Align();
}
