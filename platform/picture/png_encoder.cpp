#include "platform/picture/png_encoder.h"

#include <libdeflate.h>

#include <QRgb>
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "platform/picture/png_filters.h"
#include "platform/picture/zlib_writer.h"

namespace {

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
// to out, n bytes of Bpp-byte pixels. Plain element-wise loops, which the compiler turns into
// vector code.
template <size_t Bpp>
void FilterRow(int f, const uint8_t* __restrict row, const uint8_t* __restrict prev,
               uint8_t* __restrict out, size_t n) {
  switch (f) {
    case 0:
      std::memcpy(out, row, n);
      break;
    case 1:
      for (size_t i = 0; i < Bpp; ++i) out[i] = row[i];
      for (size_t i = Bpp; i < n; ++i) out[i] = uint8_t(row[i] - row[i - Bpp]);
      break;
    case 2:
      for (size_t i = 0; i < n; ++i) out[i] = uint8_t(row[i] - prev[i]);
      break;
    case 3:
      for (size_t i = 0; i < Bpp; ++i) out[i] = uint8_t(row[i] - (prev[i] >> 1));
      for (size_t i = Bpp; i < n; ++i) out[i] = uint8_t(row[i] - ((row[i - Bpp] + prev[i]) >> 1));
      break;
    default: {
      size_t i = 0;
      for (; i < std::min(Bpp, n); ++i) out[i] = uint8_t(row[i] - prev[i]);
#ifdef __SSE2__
      // The compiler leaves this loop scalar; sixteen bytes at a time it is several times faster.
      for (; i + 16 <= n; i += 16)
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out + i),
            _mm_sub_epi8(Load16(row + i), PaethBytes(Load16(row + i - Bpp), Load16(prev + i),
                                                     Load16(prev + i - Bpp))));
#endif
      for (; i < n; ++i)
        out[i] = uint8_t(row[i] - PaethPredictor(row[i - Bpp], prev[i], prev[i - Bpp]));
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
template <size_t Bpp>
void FilterCosts(const uint8_t* row, const uint8_t* prev, size_t n, uint32_t costs[5]) {
  std::fill(costs, costs + 5, 0u);
  size_t i = 0;
  for (; i < std::min(Bpp, n); ++i) AddCosts(row[i], 0, prev[i], 0, costs);
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi8(1);
  __m128i sums[5] = {zero, zero, zero, zero, zero};
  for (; i + 16 <= n; i += 16) {
    const __m128i x = Load16(row + i), a = Load16(row + i - Bpp);
    const __m128i b = Load16(prev + i), c = Load16(prev + i - Bpp);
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
  for (; i < n; ++i) AddCosts(row[i], row[i - Bpp], prev[i], prev[i - Bpp], costs);
}

// Filters one row into out: its filter type, then the n filtered bytes; `prev` is the unfiltered
// row above (zeros for the first).
template <size_t Bpp>
void FilterLine(TPngFilter filter, const uint8_t* row, const uint8_t* prev, uint8_t* out,
                size_t n) {
  int type;
  if (filter == TPngFilter::Adaptive) {
    if (std::memcmp(row, prev, n) == 0) {
      // The row repeats the one above (often a transparent band): Up gives all zeros.
      type = 2;
      std::memset(out + 1, 0, n);
    } else {
      uint32_t costs[5];
      FilterCosts<Bpp>(row, prev, n, costs);
      type = int(std::min_element(costs, costs + 5) - costs);  // the first of equals
      FilterRow<Bpp>(type, row, prev, out + 1, n);
    }
  } else {
    type = static_cast<int>(filter);
    FilterRow<Bpp>(type, row, prev, out + 1, n);
  }
  out[0] = uint8_t(type);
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

// Calls each(x) for every pixel x of the RGBA row, left to right, whose alpha is neither 0 nor
// 255 (each may change the pixel's colour, not its alpha). In a drawing nearly every pixel is
// clear or opaque: sixteen are passed over at a time.
template <class Each>
void ForEachPartlyTransparent(const uint8_t* row, int width, Each&& each) {
  int x = 0;
#ifdef __SSE2__
  // Alpha + 1 is 0 or 1 just for clear and opaque pixels, which leaves nothing when 1 is taken
  // off without going below zero.
  const __m128i one = _mm_set1_epi8(1), alphas = _mm_set1_epi32(int(0xFF000000u));
  const auto partly = [&](int at) {
    return _mm_subs_epu8(_mm_add_epi8(Load16(row + 4 * at), one), one);
  };
  // One bit for each byte of v that is not zero among the alpha bytes.
  const auto alphaBits = [&](__m128i v) {
    return ~unsigned(
               _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, alphas), _mm_setzero_si128()))) &
           0xFFFFu;
  };
  const auto eachOfFour = [&](int at) {
    for (unsigned bits = alphaBits(partly(at)); bits; bits &= bits - 1)
      each(at + std::countr_zero(bits) / 4);
  };
  for (; x + 16 <= width; x += 16) {
    if (!alphaBits(_mm_or_si128(_mm_or_si128(partly(x), partly(x + 4)),
                                _mm_or_si128(partly(x + 8), partly(x + 12)))))
      continue;
    for (int i = 0; i < 16; i += 4) eachOfFour(x + i);
  }
  for (; x + 4 <= width; x += 4) eachOfFour(x);
#endif
  for (; x < width; ++x)
    if (uint8_t(row[4 * x + 3] + 1) > 1) each(x);
}

// A partly transparent pixel's straight colour is not fixed by its premultiplied one: every
// value in the channel's range reads back as the same premultiplied pixel. Taking the value
// nearest to the neighbour's (left, else above) turns the noise of divided-out rounding into
// runs that compress, without changing what the file shows by a single premultiplied level.
void SmoothStraightColours(uint8_t* row, const uint8_t* above, const QRgb* premultiplied,
                           int width) {
  static const TStraightRanges ranges;
  ForEachPartlyTransparent(row, width, [&](int x) {
    uint8_t* px = row + 4 * x;
    const int a = px[3];
    const uint8_t* neighbour =
        x > 0 && px[-1] != 0 ? px - 4 : (above && above[4 * x + 3] ? above + 4 * x : nullptr);
    if (!neighbour) return;
    const QRgb p = premultiplied[x];
    const int channels[3] = {qRed(p), qGreen(p), qBlue(p)};
    for (int c = 0; c < 3; ++c) {
      const int low = ranges.Low[a][channels[c]], high = ranges.High[a][channels[c]];
      if (low <= high) px[c] = uint8_t(std::clamp<int>(neighbour[c], low, high));
    }
  });
}

struct TCompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// Whether every pixel is opaque, so that the picture can be written as RGB: a quarter less to
// filter and deflate, read back as the same pixels. The common 32-bit formats are read until
// the first pixel that is not; other formats with alpha are taken as not opaque.
bool EveryPixelOpaque(const QImage& image) {
  if (!image.hasAlphaChannel()) return true;
  const QImage::Format format = image.format();
  const bool argb =
      format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_ARGB32;
  const bool rgba =
      format == QImage::Format_RGBA8888_Premultiplied || format == QImage::Format_RGBA8888;
  if (!argb && !rgba) return false;
  const int width = image.width();
  for (int y = 0; y < image.height(); ++y) {
    // The pixels' bits and-ed together: their alphas' and is the alpha byte's.
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    uint32_t all = 0xFFFFFFFFu;
    for (int x = 0; x < width; ++x) all &= row[x];
    const uint8_t alpha = argb ? uint8_t(all >> 24) : reinterpret_cast<const uint8_t*>(&all)[3];
    if (alpha != 0xFF) return false;
  }
  return true;
}

bool EveryPixelOpaque(const std::vector<TPngBand>& bands) {
  return std::all_of(bands.begin(), bands.end(),
                     [](const TPngBand& band) { return EveryPixelOpaque(band.Rows); });
}

// An opaque row of 0xAARRGGBB pixels as RGB bytes: with alpha 255 the premultiplied colour is
// the straight one, so the bytes are only picked out.
void OpaqueRowToRgb(const QRgb* in, uint8_t* out, int width) {
  int x = 0;
  if constexpr (std::endian::native == std::endian::little)
    // One store a pixel: red, green, blue and a zero that the next pixel's red overwrites.
    for (; x + 1 < width; ++x) {
      const uint32_t rgb = __builtin_bswap32(in[x]) >> 8;
      std::memcpy(out + 3 * x, &rgb, 4);
    }
  for (; x < width; ++x) {
    out[3 * x] = uint8_t(qRed(in[x]));
    out[3 * x + 1] = uint8_t(qGreen(in[x]));
    out[3 * x + 2] = uint8_t(qBlue(in[x]));
  }
}

// Hands each(y, row, prev) the straight RGB (opaque) or RGBA bytes of rows y0 .. y1 - 1 of the
// picture that the bands make, in turn, with prev the row above (zeros for y0, which is taken as
// a top row); row and prev may be the same bytes, for a row that repeats the one above. Once a
// band's repeated row has come out as the same bytes as the row above it, its other copies are
// not made again: same(y, n) says that rows y .. y + n - 1 each are that row once more.
template <class Each, class Same>
void ForEachStraightRow(const std::vector<TPngBand>& bands, int y0, int y1, bool opaque,
                        Each&& each, Same&& same) {
  const int width = bands.front().Rows.width();
  const size_t rowBytes = size_t(width) * (opaque ? 3 : 4);
  // The row handed on last lies in `above`, which is `previous` or a row of the strip at hand.
  std::vector<uint8_t> previous(rowBytes, 0), converted(rowBytes);
  const uint8_t* above = previous.data();
  bool repeated = false;  // the row handed on last was the row above it again
  const auto handOn = [&](int y, const uint8_t* row) {
    repeated = y > y0 && std::memcmp(row, above, rowBytes) == 0;
    each(y, row, above);
    above = row;
  };
  const auto keepAbove = [&] {
    if (above != previous.data()) std::memcpy(previous.data(), above, rowBytes);
    above = previous.data();
  };
  int top = 0;  // the band's first row in the picture
  for (const TPngBand& band : bands) {
    const QImage& image = band.Rows;
    const QImage::Format source = image.format();
    const bool rgb32 = source == QImage::Format_ARGB32_Premultiplied ||
                       source == QImage::Format_ARGB32 || source == QImage::Format_RGB32;
    const int rows = image.height();
    const int from = std::max(y0 - top, 0), to = std::min(y1 - top, rows);
    if (opaque && rgb32) {
      // Photos: a row at a time, in under half the instructions of Qt's conversion.
      for (int r = from; r < to; ++r) {
        // A row the same as the one above (a flat band) is compared rather than converted again.
        if (r > from && std::memcmp(image.constScanLine(r), image.constScanLine(r - 1),
                                    size_t(width) * sizeof(QRgb)) == 0) {
          handOn(top + r, above);
          continue;
        }
        OpaqueRowToRgb(reinterpret_cast<const QRgb*>(image.constScanLine(r)), converted.data(),
                       width);
        handOn(top + r, converted.data());
        converted.swap(previous);  // what was handed on is kept as the row above
        above = previous.data();
      }
    } else {
      const QImage::Format target = opaque ? QImage::Format_RGB888 : QImage::Format_RGBA8888;
      for (int s = from; s < to; s += kStripRows) {
        const int count = std::min(kStripRows, to - s);
        // A view of the strip without copying; the conversion gives straight RGB or RGBA bytes.
        const QImage view(image.constScanLine(s), width, count, image.bytesPerLine(), source);
        QImage strip = view.convertToFormat(target);
        for (int r = 0; r < count; ++r) {
          uint8_t* row = strip.scanLine(r);
          if (!opaque && source == QImage::Format_ARGB32_Premultiplied)
            SmoothStraightColours(row, top + s + r == y0 ? nullptr : above,
                                  reinterpret_cast<const QRgb*>(image.constScanLine(s + r)), width);
          handOn(top + s + r, row);
        }
        keepAbove();  // the strip goes; its last row stays the row above
      }
    }
    top += rows;
    // The band's last row again, as many times as it repeats; made anew until it comes out the
    // same as the row above it (smoothing may take a row or two to settle), then only counted.
    const int first = std::max(y0, top), last = std::min(y1, top + band.Copies);
    for (int y = first; y < last; ++y) {
      if (repeated && y > y0) {
        same(y, last - y);
        break;
      }
      if (opaque && rgb32) {
        OpaqueRowToRgb(reinterpret_cast<const QRgb*>(image.constScanLine(rows - 1)),
                       converted.data(), width);
      } else {
        const QImage view(image.constScanLine(rows - 1), width, 1, image.bytesPerLine(), source);
        const QImage row =
            view.convertToFormat(opaque ? QImage::Format_RGB888 : QImage::Format_RGBA8888);
        std::memcpy(converted.data(), row.constScanLine(0), rowBytes);
      }
      if (!opaque && source == QImage::Format_ARGB32_Premultiplied)
        SmoothStraightColours(converted.data(), y == y0 ? nullptr : above,
                              reinterpret_cast<const QRgb*>(image.constScanLine(rows - 1)), width);
      handOn(y, converted.data());
      converted.swap(previous);
      above = previous.data();
    }
    top += band.Copies;
  }
}

// Drawings and icons (flat fills, and antialiased edges whose colours recur all over) deflate
// smaller with their rows left unfiltered, by 10 to 25 %; photos, a half larger. A few bands of
// rows, deflated both ways, tell which kind a picture is, for a few per cent of its time. They
// are deflated at kLevel whatever the picture's own level: it tells the kinds apart as level 9
// does (of 130 pictures measured, one small icon went the other way, by 84 bytes) at a
// fraction of the time. The filtered bands' share also tells a noisy photo from a smooth one.
struct TKind {
  bool Unfiltered = false;
  bool Noisy = false;
};
TKind SampleKind(const std::vector<TPngBand>& bands, int height, bool opaque) {
  constexpr int kBands = 3, kBandRows = 8;
  const size_t rowBytes = size_t(bands.front().Rows.width()) * (opaque ? 3 : 4);
  const auto filterLine = opaque ? FilterLine<3> : FilterLine<4>;
  std::vector<uint8_t> filtered, unfiltered;
  const auto sample = [&](int y0, int y1) {
    const auto each = [&](int, const uint8_t* row, const uint8_t* prev) {
      const size_t at = filtered.size();
      filtered.resize(at + rowBytes + 1);
      filterLine(TPngFilter::Adaptive, row, prev, &filtered[at], rowBytes);
      unfiltered.push_back(0);
      unfiltered.insert(unfiltered.end(), row, row + rowBytes);
    };
    const auto same = [&](int, int n) {
      for (std::vector<uint8_t>* rows : {&filtered, &unfiltered})
        for (int i = 0; i < n; ++i) {
          const size_t at = rows->size();
          rows->resize(at + rowBytes + 1);
          std::memcpy(rows->data() + at, rows->data() + at - (rowBytes + 1), rowBytes + 1);
        }
    };
    ForEachStraightRow(bands, y0, y1, opaque, each, same);
  };
  if (height <= kBands * kBandRows) {
    sample(0, height);
  } else {
    for (int band = 1; band <= kBands; ++band) {
      const int y0 = height * band / (kBands + 1) - kBandRows / 2;
      sample(y0, y0 + kBandRows);
    }
  }
  const std::unique_ptr<libdeflate_compressor, TCompressorDeleter> compressor(
      libdeflate_alloc_compressor(kLevel));
  if (!compressor) return {};
  std::vector<uint8_t> out(libdeflate_zlib_compress_bound(compressor.get(), filtered.size()));
  const auto deflated = [&](const std::vector<uint8_t>& rows) {
    const size_t size = libdeflate_zlib_compress(compressor.get(), rows.data(), rows.size(),
                                                 out.data(), out.size());
    return size ? size : out.size();
  };
  const size_t filteredBytes = deflated(filtered);
  return {deflated(unfiltered) < filteredBytes,
          double(filteredBytes) > kNoisyShare * double(filtered.size())};
}

}  // namespace

QByteArray EncodePng(const QImage& image, const TPngOptions& options) {
  return EncodePng(QImage(image), options);
}

QByteArray EncodePng(QImage&& image, const TPngOptions& options) {
  if (image.isNull()) return {};
  std::vector<TPngBand> bands;
  bands.push_back({std::move(image), 0});
  return EncodePng(std::move(bands), options);
}

QByteArray EncodePng(std::vector<TPngBand> bands, const TPngOptions& options) {
  if (bands.empty()) return {};
  const int width = bands.front().Rows.width();
  qint64 rows = 0;
  for (const TPngBand& band : bands) {
    if (band.Rows.isNull() || band.Rows.width() != width || band.Copies < 0) return {};
    rows += band.Rows.height() + qint64(band.Copies);
  }
  if (rows > std::numeric_limits<int>::max()) return {};
  const int height = int(rows);
  const bool opaque = !options.AlwaysRgba && EveryPixelOpaque(bands);
  const size_t rowBytes = size_t(width) * (opaque ? 3 : 4);
  const auto filterLine = opaque ? FilterLine<3> : FilterLine<4>;
  const bool small = qint64(width) * height <= kSmallPicturePixels;
  const TKind kind =
      options.Filter == TPngFilter::Adaptive ? SampleKind(bands, height, opaque) : TKind();
  const int level = options.Level > 0 ? std::min(options.Level, 12)
                    : kind.Unfiltered ? kSmallUnfilteredLevel  // large ones: the writer's search
                    : small           ? kSmallPictureLevel
                    : kind.Noisy      ? kNoisyLevel
                                      : kLevel;
  const TPngFilter filter = kind.Unfiltered ? TPngFilter::None : options.Filter;

  // The filtered picture: each row is its filter type followed by the filtered bytes. Every
  // byte is written below, so none is zeroed first; the rows a run leaves out are filtered into
  // the place after the run's row and never kept.
  const size_t lineBytes = rowBytes + 1;
  const size_t filteredSize = lineBytes * size_t(height);
  const std::unique_ptr<uint8_t[]> filtered(new uint8_t[filteredSize]);
  // Runs of a filtered row repeated, kept as a count instead of the rows: each is the copies of
  // the row ending at `End` in `filtered`, which holds the other rows one after another.
  struct TRun {
    size_t End;
    size_t Copies;
  };
  std::vector<TRun> runs;
  size_t kept = 0, same = 0;  // bytes kept; rows in a row the same as the one before
  const size_t runRows = std::max<size_t>(2, (kMinRunBytes + lineBytes - 1) / lineBytes);
  const auto each = [&](int y, const uint8_t* row, const uint8_t* prev) {
    uint8_t* line = &filtered[kept];
    filterLine(filter, row, prev, line, rowBytes);
    if (y == 0 || std::memcmp(line, line - lineBytes, lineBytes) != 0) {
      same = 0;
      kept += lineBytes;
    } else if (++same < runRows) {
      kept += lineBytes;  // too few yet to be worth a run of their own
    } else if (same == runRows) {
      kept -= (runRows - 1) * lineBytes;  // a run now: the copies kept so far are let go
      runs.push_back({kept, runRows});
    } else {
      ++runs.back().Copies;
    }
  };
  // Rows that are the row above over itself again filter to the line before, which is kept
  // like any copy until a run begins; the run then takes the rest at once.
  const auto again = [&](int, int n) {
    for (; n > 0 && same + 1 < runRows; --n, ++same, kept += lineBytes)
      std::memcpy(&filtered[kept], &filtered[kept - lineBytes], lineBytes);
    if (n == 0) return;
    if (same + 1 == runRows) {
      ++same;
      kept -= (runRows - 1) * lineBytes;
      runs.push_back({kept, runRows});
      --n;
    }
    same += size_t(n);
    runs.back().Copies += size_t(n);
  };
  ForEachStraightRow(bands, 0, height, opaque, each, again);
  bands.clear();  // the rows are all filtered; deflating them is the longer half
  // zlib, which deflates what lies between runs, is as fast as libdeflate on a drawing's rows
  // but several times slower on a photo's: there the runs must make up most of the picture.
  size_t runBytes = 0;
  for (const TRun& run : runs) runBytes += run.Copies * lineBytes;
  if (!kind.Unfiltered && runBytes < kRunShareOfPhoto * kept) {
    // The runs' rows put back in place, from the last run to the first, for libdeflate.
    size_t to = filteredSize, from = kept;
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
      to -= from - run->End;
      std::memmove(&filtered[to], &filtered[run->End], from - run->End);
      for (size_t c = 0; c < run->Copies; ++c, to -= lineBytes)
        std::memcpy(&filtered[to - lineBytes], &filtered[run->End - lineBytes], lineBytes);
      from = run->End;
    }
    kept = filteredSize;
    runs.clear();
  }

  // Signature, header chunk, then one data chunk compressed straight into place.
  std::vector<uint8_t> head = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  PutBigEndian(header, uint32_t(width));
  PutBigEndian(header, uint32_t(height));
  // 8 bits, RGB or RGBA, deflate, adaptive filters, no interlace
  header.insert(header.end(), {8, uint8_t(opaque ? 2 : 6), 0, 0, 0});
  PutChunk(head, "IHDR", header.data(), header.size());
  // Without runs, libdeflate deflates the rows in one go; with them, the writer deflates what
  // lies between the runs (libdeflate cannot go on with a stream once it ends it). A drawing at
  // the effort chosen for it goes to the writer's search for drawings, which is faster than
  // either on its rows; a small one is left to libdeflate's deeper search, which its size makes
  // cheap. Other rows between runs go to zlib (whose levels end at 9).
  std::vector<uint8_t> pieces;
  const bool drawing = kind.Unfiltered && options.Level == 0;
  const bool pieced = !runs.empty() || (drawing && !small);
  if (pieced) {
    const std::unique_ptr<TPiecedStream> writer =
        drawing ? std::unique_ptr<TPiecedStream>(std::make_unique<TDrawingDeflater>(lineBytes))
                : std::make_unique<TZlibWriter>(std::min(level, 9));
    size_t at = 0;
    for (const TRun& run : runs) {
      writer->Write(&filtered[at], run.End - at);
      writer->Repeat(&filtered[run.End - lineBytes], lineBytes, run.Copies);
      at = run.End;
    }
    writer->Write(&filtered[at], kept - at);
    pieces = writer->Finish();
    if (pieces.empty()) return {};
  }
  // Otherwise libdeflate, at the level chosen above.
  std::unique_ptr<libdeflate_compressor, TCompressorDeleter> compressor;
  if (!pieced) {
    compressor.reset(libdeflate_alloc_compressor(level));
    if (!compressor) return {};
  }
  const size_t bound =
      !pieced ? libdeflate_zlib_compress_bound(compressor.get(), kept) : pieces.size();
  QByteArray png(qsizetype(head.size() + 8 + bound + 4 + 12), Qt::Uninitialized);
  auto* p = reinterpret_cast<uint8_t*>(png.data());
  std::memcpy(p, head.data(), head.size());
  uint8_t* chunk = p + head.size();
  const size_t size =
      !pieced ? libdeflate_zlib_compress(compressor.get(), filtered.get(), kept, chunk + 8, bound)
              : pieces.size();
  if (size == 0) return {};
  if (pieced) std::memcpy(chunk + 8, pieces.data(), size);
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
