#include "platform/png_encoder.h"

#include <libdeflate.h>

#include <QRgb>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/png_filters.h"

namespace {

constexpr int kChannels = 4;
// Rows converted to straight RGBA at a time: large enough for Qt's converter to run at full
// speed, small enough that the copy stays in cache.
constexpr int kStripRows = 32;

void PutBigEndian(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v >> 24));
  out.push_back(uint8_t(v >> 16));
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
  PutBigEndian(out, static_cast<uint32_t>(size));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (size) out.insert(out.end(), data, data + size);
  PutBigEndian(out, libdeflate_crc32(0, out.data() + start, size + 4));
}

#ifdef __SSE2__
inline __m128i Load16(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
#endif

// Writes filter type f of `row` (with `prev` the unfiltered row above, zeros for the first)
// to out, n bytes. Plain element-wise loops, which the compiler turns into vector code.
void FilterRow(int f, const uint8_t* __restrict row, const uint8_t* __restrict prev,
               uint8_t* __restrict out, size_t n) {
  switch (f) {
    case 0:
      std::memcpy(out, row, n);
      break;
    case 1:
      for (size_t i = 0; i < kChannels; ++i) out[i] = row[i];
      for (size_t i = kChannels; i < n; ++i) out[i] = uint8_t(row[i] - row[i - 4]);
      break;
    case 2:
      for (size_t i = 0; i < n; ++i) out[i] = uint8_t(row[i] - prev[i]);
      break;
    case 3:
      for (size_t i = 0; i < kChannels; ++i) out[i] = uint8_t(row[i] - (prev[i] >> 1));
      for (size_t i = kChannels; i < n; ++i)
        out[i] = uint8_t(row[i] - ((row[i - 4] + prev[i]) >> 1));
      break;
    default: {
      size_t i = 0;
      for (; i < std::min<size_t>(kChannels, n); ++i) out[i] = uint8_t(row[i] - prev[i]);
#ifdef __SSE2__
      // The compiler leaves this loop scalar; sixteen bytes at a time it is several times faster.
      for (; i + 16 <= n; i += 16)
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out + i),
            _mm_sub_epi8(Load16(row + i),
                         PaethBytes(Load16(row + i - 4), Load16(prev + i), Load16(prev + i - 4))));
#endif
      for (; i < n; ++i)
        out[i] = uint8_t(row[i] - PaethPredictor(row[i - 4], prev[i], prev[i - 4]));
      break;
    }
  }
}

// A filtered byte's cost: its value read as signed, made positive. The sum over a row is the
// usual predictor of how well the row compresses.
inline uint32_t ByteCost(int v) {
  const auto u = uint8_t(v);
  return std::min<uint8_t>(u, uint8_t(-u));
}

// Adds byte i's cost under each filter, x being the byte, a the one to its left, b the one
// above and c the one above left.
inline void AddCosts(int x, int a, int b, int c, uint32_t costs[5]) {
  costs[0] += ByteCost(x);
  costs[1] += ByteCost(x - a);
  costs[2] += ByteCost(x - b);
  costs[3] += ByteCost(x - ((a + b) >> 1));
  costs[4] += ByteCost(x - PaethPredictor(a, b, c));
}

#ifdef __SSE2__
// Sixteen bytes' costs, summed into two 64-bit lanes.
inline __m128i SumOfCosts(__m128i v) {
  const __m128i zero = _mm_setzero_si128();
  return _mm_sad_epu8(_mm_min_epu8(v, _mm_sub_epi8(zero, v)), zero);
}

#endif

// The cost of each of the five filters on `row` (with `prev` the row above), in one pass that
// writes nothing: choosing a row's filter reads the row once instead of filtering it five
// times. The same sums as filtering and adding up.
void FilterCosts(const uint8_t* row, const uint8_t* prev, size_t n, uint32_t costs[5]) {
  std::fill(costs, costs + 5, 0u);
  size_t i = 0;
  for (; i < std::min<size_t>(kChannels, n); ++i) AddCosts(row[i], 0, prev[i], 0, costs);
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi8(1);
  __m128i sums[5] = {zero, zero, zero, zero, zero};
  for (; i + 16 <= n; i += 16) {
    const __m128i x = Load16(row + i), a = Load16(row + i - 4);
    const __m128i b = Load16(prev + i), c = Load16(prev + i - 4);
    sums[0] = _mm_add_epi64(sums[0], SumOfCosts(x));
    sums[1] = _mm_add_epi64(sums[1], SumOfCosts(_mm_sub_epi8(x, a)));
    sums[2] = _mm_add_epi64(sums[2], SumOfCosts(_mm_sub_epi8(x, b)));
    // The rounded-up mean less the bit it rounded up by: (a + b) >> 1.
    const __m128i mean = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
    sums[3] = _mm_add_epi64(sums[3], SumOfCosts(_mm_sub_epi8(x, mean)));
    sums[4] = _mm_add_epi64(sums[4], SumOfCosts(_mm_sub_epi8(x, PaethBytes(a, b, c))));
  }
  for (int f = 0; f < 5; ++f)
    costs[f] += uint32_t(_mm_cvtsi128_si32(sums[f])) +
                uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(sums[f], 8)));
#endif
  for (; i < n; ++i) AddCosts(row[i], row[i - 4], prev[i], prev[i - 4], costs);
}

// For each alpha a and premultiplied channel value p, the straight values c that premultiply
// back to p (as Qt premultiplies when it reads the file): [Low, High], empty when Low > High.
struct TStraightRanges {
  uint8_t Low[256][256];
  uint8_t High[256][256];
  TStraightRanges() {
    std::memset(Low, 255, sizeof Low);
    std::memset(High, 0, sizeof High);
    for (int a = 1; a < 255; ++a)
      for (int c = 0; c < 256; ++c) {
        const int p = qRed(qPremultiply(qRgba(c, 0, 0, a)));
        Low[a][p] = uint8_t(std::min<int>(Low[a][p], c));
        High[a][p] = uint8_t(std::max<int>(High[a][p], c));
      }
  }
};

// A partly transparent pixel's straight colour is not fixed by its premultiplied one: every
// value in the channel's range reads back as the same premultiplied pixel. Taking the value
// nearest to the neighbour's (left, else above) turns the noise of divided-out rounding into
// runs that compress, without changing what the file shows by a single premultiplied level.
void SmoothStraightColours(uint8_t* row, const uint8_t* above, const QRgb* premultiplied,
                           int width) {
  static const TStraightRanges ranges;
  for (int x = 0; x < width; ++x) {
    uint8_t* px = row + 4 * x;
    const int a = px[3];
    if (a == 0 || a == 255) continue;
    const uint8_t* neighbour =
        x > 0 && px[-1] != 0 ? px - 4 : (above && above[4 * x + 3] ? above + 4 * x : nullptr);
    if (!neighbour) continue;
    const QRgb p = premultiplied[x];
    const int channels[3] = {qRed(p), qGreen(p), qBlue(p)};
    for (int c = 0; c < 3; ++c) {
      const int low = ranges.Low[a][channels[c]], high = ranges.High[a][channels[c]];
      if (low <= high) px[c] = uint8_t(std::clamp<int>(neighbour[c], low, high));
    }
  }
}

struct TCompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

}  // namespace

QByteArray EncodePng(const QImage& image, const TPngOptions& options) {
  return EncodePng(QImage(image), options);
}

QByteArray EncodePng(QImage&& image, const TPngOptions& options) {
  if (image.isNull()) return {};
  const int width = image.width(), height = image.height();
  const size_t rowBytes = size_t(width) * kChannels;

  // The filtered picture: each row is its filter type followed by the filtered bytes.
  std::vector<uint8_t> filtered((rowBytes + 1) * size_t(height));
  std::vector<uint8_t> zeros(rowBytes, 0);
  std::vector<uint8_t> previous(rowBytes, 0);
  const QImage::Format source = image.format();

  for (int y0 = 0; y0 < height; y0 += kStripRows) {
    const int rows = std::min(kStripRows, height - y0);
    // A view of the strip without copying; the conversion gives straight RGBA bytes.
    const QImage view(image.constScanLine(y0), width, rows, image.bytesPerLine(), source);
    QImage strip = view.convertToFormat(QImage::Format_RGBA8888);
    for (int r = 0; r < rows; ++r) {
      uint8_t* row = strip.scanLine(r);
      if (source == QImage::Format_ARGB32_Premultiplied)
        SmoothStraightColours(row, y0 + r == 0 ? nullptr : previous.data(),
                              reinterpret_cast<const QRgb*>(image.constScanLine(y0 + r)), width);
      const uint8_t* prev = (y0 + r == 0) ? zeros.data() : previous.data();
      uint8_t* out = &filtered[(rowBytes + 1) * size_t(y0 + r)];
      int type;
      if (options.Filter == TPngFilter::Adaptive) {
        if (std::memcmp(row, prev, rowBytes) == 0) {
          // The row repeats the one above (often a transparent band): Up gives all zeros.
          type = 2;
          std::memset(out + 1, 0, rowBytes);
        } else {
          uint32_t costs[5];
          FilterCosts(row, prev, rowBytes, costs);
          type = int(std::min_element(costs, costs + 5) - costs);  // the first of equals
          FilterRow(type, row, prev, out + 1, rowBytes);
        }
      } else {
        type = static_cast<int>(options.Filter);
        FilterRow(type, row, prev, out + 1, rowBytes);
      }
      out[0] = uint8_t(type);
      std::memcpy(previous.data(), row, rowBytes);
    }
  }
  image = QImage();  // the rows are all filtered; deflating them is the longer half

  const int level = options.Level > 0                               ? options.Level
                    : qint64(width) * height <= kSmallPicturePixels ? kSmallPictureLevel
                                                                    : kLevel;
  const std::unique_ptr<libdeflate_compressor, TCompressorDeleter> compressor(
      libdeflate_alloc_compressor(std::clamp(level, 1, 12)));
  if (!compressor) return {};

  // Signature, header chunk, then one data chunk compressed straight into place.
  std::vector<uint8_t> head = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  PutBigEndian(header, uint32_t(width));
  PutBigEndian(header, uint32_t(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive, no interlace
  PutChunk(head, "IHDR", header.data(), header.size());
  const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), filtered.size());
  QByteArray png(qsizetype(head.size() + 8 + bound + 4 + 12), Qt::Uninitialized);
  auto* p = reinterpret_cast<uint8_t*>(png.data());
  std::memcpy(p, head.data(), head.size());
  uint8_t* chunk = p + head.size();
  const size_t size = libdeflate_zlib_compress(compressor.get(), filtered.data(), filtered.size(),
                                               chunk + 8, bound);
  if (size == 0) return {};
  const auto put32 = [](uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v >> 24), at[1] = uint8_t(v >> 16), at[2] = uint8_t(v >> 8), at[3] = uint8_t(v);
  };
  put32(chunk, uint32_t(size));
  std::memcpy(chunk + 4, "IDAT", 4);
  put32(chunk + 8 + size, libdeflate_crc32(0, chunk + 4, size + 4));
  uint8_t* end = chunk + 8 + size + 4;
  static constexpr uint8_t kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
  std::memcpy(end, kEnd, sizeof kEnd);
  png.resize(qsizetype(end + sizeof kEnd - p));
  png.squeeze();  // the bound is about the raw size; keep only what the file needs
  return png;
}
