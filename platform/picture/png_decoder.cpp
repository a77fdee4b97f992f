#include "platform/picture/png_decoder.h"

#include <libdeflate.h>

#include <QRgb>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/picture/png_filters.h"

namespace {

quint32 Be32(QByteArrayView d, qsizetype at) {
  return quint32(quint8(d[at])) << 24 | quint32(quint8(d[at + 1])) << 16 |
         quint32(quint8(d[at + 2])) << 8 | quint32(quint8(d[at + 3]));
}

// A chunk's stored checksum against the one of its type and data.
bool ChecksumHolds(QByteArrayView d, qsizetype at, quint32 length) {
  const auto* p = reinterpret_cast<const uint8_t*>(d.data()) + at + 4;
  return libdeflate_crc32(0, p, size_t(length) + 4) == Be32(d, at + 8 + length);
}

#ifdef __SSE2__
// Four bytes at p as the low lanes of a vector of 16-bit lanes, and back.
inline __m128i Load4(const uint8_t* p) {
  int v;
  std::memcpy(&v, p, 4);
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), _mm_setzero_si128());
}
inline void Store4(uint8_t* p, __m128i v) {
  const int packed = _mm_cvtsi128_si32(_mm_packus_epi16(v, v));
  std::memcpy(p, &packed, 4);
}

// The filters whose prediction runs along the row, one RGBA pixel at a time (each needs the
// pixel just undone); the same sums as the byte loop below.
bool UnfilterRgba(int type, uint8_t* row, const uint8_t* prev, size_t n) {
  const __m128i mask = _mm_set1_epi16(0xFF);
  __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
  for (size_t i = 0; i < n; i += 4) {
    const __m128i x = Load4(row + i), b = Load4(prev + i);
    __m128i predictor;
    if (type == 1) {
      predictor = a;
    } else if (type == 3) {
      predictor = _mm_srli_epi16(_mm_add_epi16(a, b), 1);
    } else {
      predictor = Paeth16(a, b, c);
      c = b;
    }
    a = _mm_and_si128(_mm_add_epi16(x, predictor), mask);
    Store4(row + i, a);
  }
  return true;
}
#endif

// Undoes row filter `type` in place: `row` holds the filtered bytes of one row, `prev` the
// unfiltered row above (zeros for the first), bpp bytes a pixel.
bool Unfilter(int type, uint8_t* row, const uint8_t* prev, size_t n, size_t bpp) {
#ifdef __SSE2__
  if (bpp == 4 && (type == 1 || type == 3 || type == 4)) return UnfilterRgba(type, row, prev, n);
#endif
  switch (type) {
    case 0:
      return true;
    case 1:
      for (size_t i = bpp; i < n; ++i) row[i] = uint8_t(row[i] + row[i - bpp]);
      return true;
    case 2:
      for (size_t i = 0; i < n; ++i) row[i] = uint8_t(row[i] + prev[i]);
      return true;
    case 3:
      for (size_t i = 0; i < bpp; ++i) row[i] = uint8_t(row[i] + (prev[i] >> 1));
      for (size_t i = bpp; i < n; ++i) row[i] = uint8_t(row[i] + ((row[i - bpp] + prev[i]) >> 1));
      return true;
    case 4:
      for (size_t i = 0; i < bpp; ++i) row[i] = uint8_t(row[i] + prev[i]);
      for (size_t i = bpp; i < n; ++i)
        row[i] = uint8_t(row[i] + PaethPredictor(row[i - bpp], prev[i], prev[i - bpp]));
      return true;
    default:
      return false;
  }
}

struct TDecompressorDeleter {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

}  // namespace

QImage DecodeCommonPng(QByteArrayView d, int maxSide) {
  const qsizetype n = d.size();
  if (n < 33 || !d.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8)) || Be32(d, 8) != 13 ||
      d.sliced(12, 4) != QByteArrayView("IHDR") || !ChecksumHolds(d, 8, 13))
    return {};
  const quint32 width = Be32(d, 16), height = Be32(d, 20);
  const int depth = quint8(d[24]), colourType = quint8(d[25]);
  if (width == 0 || height == 0 || width > quint32(maxSide) || height > quint32(maxSide) ||
      depth != 8 || (colourType != 2 && colourType != 6) || d[26] != 0 || d[27] != 0 || d[28] != 0)
    return {};
  const size_t bpp = colourType == 6 ? 4 : 3;

  // The data chunks, joined; a colour key, an unknown critical chunk or a broken one is left
  // to the general reader.
  std::vector<uint8_t> data;
  bool ended = false;
  for (qsizetype i = 33; !ended;) {
    if (i + 12 > n) return {};
    const quint32 length = Be32(d, i);
    if (length > quint32(n - i - 12)) return {};
    const QByteArrayView type = d.sliced(i + 4, 4);
    if (type == QByteArrayView("IDAT")) {
      if (!ChecksumHolds(d, i, length)) return {};
      const auto* p = reinterpret_cast<const uint8_t*>(d.data()) + i + 8;
      data.insert(data.end(), p, p + length);
    } else if (type == QByteArrayView("IEND")) {
      ended = true;
    } else if (type == QByteArrayView("tRNS") || type == QByteArrayView("eXIf") ||
               (type[0] >= 'A' && type[0] <= 'Z' && type != QByteArrayView("PLTE"))) {
      return {};
    }
    i += 12 + qsizetype(length);
  }

  // One block holds the inflated rows at its end and takes the finished picture from its start:
  // a finished row never reaches rows not yet read, since a pixel of the picture takes as many
  // bytes as one of the file or one more, and a file's row has a filter byte besides. The
  // picture is never held beside all of its rows.
  const size_t rowBytes = size_t(width) * bpp, pictureRow = size_t(width) * 4;
  const size_t inflated = (rowBytes + 1) * height;
  const size_t block = std::max(inflated, pictureRow * height);
  auto* pixels = static_cast<uint8_t*>(std::malloc(block));
  if (!pixels) return {};
  const QImageCleanupFunction freeBlock = [](void* p) { std::free(p); };
  std::unique_ptr<uint8_t, QImageCleanupFunction> owned(pixels, freeBlock);
  uint8_t* const rows = pixels + (block - inflated);
  const std::unique_ptr<libdeflate_decompressor, TDecompressorDeleter> decompressor(
      libdeflate_alloc_decompressor());
  if (!decompressor || libdeflate_zlib_decompress(decompressor.get(), data.data(), data.size(),
                                                  rows, inflated, nullptr) != LIBDEFLATE_SUCCESS)
    return {};
  data = {};

  // Each row is undone in a row of its own, then premultiplied into place, as TBitmap holds it.
  std::vector<uint8_t> row(rowBytes), prev(rowBytes, 0);
  for (quint32 y = 0; y < height; ++y) {
    const uint8_t* filtered = rows + (rowBytes + 1) * y;
    std::memcpy(row.data(), filtered + 1, rowBytes);
    if (!Unfilter(filtered[0], row.data(), prev.data(), rowBytes, bpp)) return {};
    auto* out = reinterpret_cast<QRgb*>(pixels + pictureRow * y);
    const uint8_t* p = row.data();
    if (bpp == 4) {
      for (quint32 x = 0; x < width; ++x, p += 4)
        out[x] = qPremultiply(qRgba(p[0], p[1], p[2], p[3]));
    } else {
      for (quint32 x = 0; x < width; ++x, p += 3) out[x] = qRgb(p[0], p[1], p[2]);
    }
    row.swap(prev);
  }
  QImage image(pixels, int(width), int(height), qsizetype(pictureRow),
               QImage::Format_ARGB32_Premultiplied, freeBlock, pixels);
  if (image.isNull()) return {};
  owned.release();  // the picture frees the block
  return image;
}
