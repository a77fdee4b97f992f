#include "platform/picture/png_decoder.h"

#include <libdeflate.h>
#include <png.h>
#include <sys/mman.h>

#include <QRgb>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/picture/png_filters.h"

namespace {

// A decoded picture's block, taken from the system in huge pages where it gives them, and
// filled in as it is mapped: written page by page as the rows are inflated, a 4 MB picture
// faults a thousand times, a third of the processor time of an icon set from a 1024 px PNG.
struct TPictureBlock {
  uint8_t* Start;
  size_t Length;
};

constexpr size_t kHugePage = size_t(2) << 20;

void FreePictureBlock(void* info) {
  const auto* block = static_cast<TPictureBlock*>(info);
  munmap(block->Start, block->Length);
  delete block;
}

TPictureBlock* AllocatePictureBlock(size_t bytes) {
  // Whole huge pages at a huge page's boundary: the mapping is cut to them.
  const size_t length = (bytes + kHugePage - 1) & ~(kHugePage - 1);
  void* mapped =
      mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  auto* raw = static_cast<uint8_t*>(mapped);
  auto* start = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(raw) + kHugePage - 1) &
                                           ~uintptr_t(kHugePage - 1));
  if (start > raw) munmap(raw, size_t(start - raw));
  if (const size_t tail = size_t(raw + length + kHugePage - (start + length)))
    munmap(start + length, tail);
  madvise(start, length, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
  madvise(start, length, MADV_POPULATE_WRITE);  // older systems fault the pages in as before
#endif
  return new TPictureBlock{start, length};
}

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

// What libpng reads from and into: the file's bytes, and the picture once its size is known.
struct TPngRead {
  QByteArrayView Bytes;
  qsizetype At = 0;
  qint64 MaxBytes = 0;
  bool Wide = false;  // 16 bits a channel (Format_RGBA64) rather than 8
  QImage Image;
  std::vector<png_bytep> Rows;
};

void ReadPngBytes(png_structp png, png_bytep out, size_t length) {
  auto& read = *static_cast<TPngRead*>(png_get_io_ptr(png));
  if (length > size_t(read.Bytes.size() - read.At)) png_error(png, "cut short");
  std::memcpy(out, read.Bytes.data() + read.At, length);
  read.At += qsizetype(length);
}
// libpng's own handlers would print; a failure only jumps back, and warnings (an ancillary
// chunk that is broken and skipped) are not a failure.
[[noreturn]] void PngFailed(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void PngWarned(png_structp, png_const_charp) {}

bool AllocatePicture(TPngRead& read, png_uint_32 width, png_uint_32 height) {
  if (double(width) * height * 4 > double(read.MaxBytes)) return false;
  read.Image =
      QImage(int(width), int(height), read.Wide ? QImage::Format_RGBA64 : QImage::Format_RGBA8888);
  if (read.Image.isNull()) return false;
  read.Rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) read.Rows[y] = read.Image.scanLine(int(y));
  return true;
}

// Everything libpng does between its jump target and a failure. Nothing in this frame has a
// destructor for the jump to skip; what is made lives in `read`.
bool ReadPng(png_structp png, png_infop info, TPngRead& read) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &read, ReadPngBytes);
  png_read_info(png, info);
  const int colourType = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  // Straight RGBA at 8 bits (or 16), by the transformations in the order libpng's manual gives
  // them. The transparent grey level or colour is turned into alpha before 16-bit samples are
  // rounded to 8, so it is compared at the file's own depth. gAMA is not applied here: the
  // samples are taken as they are.
  if (read.Wide) {
    png_set_expand_16(png);
    if constexpr (std::endian::native == std::endian::little) png_set_swap(png);
  } else {
    png_set_scale_16(png);
  }
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (!(colourType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  png_set_filler(png, read.Wide ? 0xFFFF : 0xFF, PNG_FILLER_AFTER);  // opaque kinds get alpha
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (png_get_rowbytes(png, info) != size_t(width) * (read.Wide ? 8 : 4) ||
      !AllocatePicture(read, width, height))
    return false;
  png_read_image(png, read.Rows.data());
  png_read_end(png, nullptr);
  return true;
}

struct TDecompressorDeleter {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// An ICC profile is a few kilobytes; the largest lookup-table ones run to a few megabytes.
constexpr size_t kMaxProfileBytes = 16 << 20;

// The profile of an iCCP chunk: a name of 1 to 79 bytes ended by a zero, the compression
// method (0, zlib), then the compressed profile. Empty when it cannot be inflated.
QByteArray InflatedProfile(QByteArrayView chunk) {
  const qsizetype nameEnd = chunk.indexOf('\0');
  if (nameEnd < 1 || nameEnd + 2 > chunk.size() || chunk[nameEnd + 1] != 0) return {};
  const QByteArrayView packed = chunk.sliced(nameEnd + 2);
  const std::unique_ptr<libdeflate_decompressor, TDecompressorDeleter> decompressor(
      libdeflate_alloc_decompressor());
  if (!decompressor) return {};
  for (size_t size = 64 << 10; size <= kMaxProfileBytes; size *= 4) {
    QByteArray profile(qsizetype(size), Qt::Uninitialized);
    size_t actual = 0;
    const libdeflate_result result = libdeflate_zlib_decompress(
        decompressor.get(), packed.data(), size_t(packed.size()), profile.data(), size, &actual);
    if (result == LIBDEFLATE_SUCCESS) return profile.left(qsizetype(actual));
    if (result != LIBDEFLATE_INSUFFICIENT_SPACE) return {};
  }
  return {};
}

// What libpng reads of a PNG: straight RGBA, 8 bits a channel (Format_RGBA8888) or 16
// (Format_RGBA64). Null for a file it refuses, or a picture of more than maxBytes as RGBA.
QImage ReadWithLibpng(QByteArrayView bytes, qint64 maxBytes, bool wide) {
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
    return {};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFailed, PngWarned);
  if (!png) return {};
  png_infop info = png_create_info_struct(png);
  TPngRead read;
  read.Bytes = bytes;
  read.MaxBytes = maxBytes;
  read.Wide = wide;
  const bool ok = info && ReadPng(png, info, read);
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  return ok ? read.Image : QImage();
}

// The chunks that say what colour space a PNG's samples are in; they come before the data, and a
// chunk cut short ends the search.
struct TColourChunks {
  bool Srgb = false;
  QByteArrayView Profile, Primaries, Gamma;
};
TColourChunks ColourChunks(QByteArrayView d) {
  TColourChunks chunks;
  for (qsizetype i = 8; i + 12 <= d.size();) {
    const quint32 length = Be32(d, i);
    if (length > quint32(d.size() - i - 12)) break;
    const QByteArrayView type = d.sliced(i + 4, 4), body = d.sliced(i + 8, length);
    if (type == QByteArrayView("IDAT") || type == QByteArrayView("IEND")) break;
    if (type == QByteArrayView("sRGB")) chunks.Srgb = true;
    if (type == QByteArrayView("iCCP")) chunks.Profile = body;
    if (type == QByteArrayView("cHRM") && length == 32) chunks.Primaries = body;
    if (type == QByteArrayView("gAMA") && length == 4) chunks.Gamma = body;
    i += 12 + qsizetype(length);
  }
  return chunks;
}

using TMatrix = std::array<std::array<double, 3>, 3>;

TMatrix Product(const TMatrix& a, const TMatrix& b) {
  TMatrix p{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) p[i][j] += a[i][k] * b[k][j];
  return p;
}

std::optional<TMatrix> Inverse(const TMatrix& m) {
  const auto minor = [&](int r0, int r1, int c0, int c1) {
    return m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0];
  };
  const double det =
      m[0][0] * minor(1, 2, 1, 2) - m[0][1] * minor(1, 2, 0, 2) + m[0][2] * minor(1, 2, 0, 1);
  if (!std::isfinite(det) || std::abs(det) < 1e-12) return {};
  return TMatrix{{{minor(1, 2, 1, 2) / det, -minor(0, 2, 1, 2) / det, minor(0, 1, 1, 2) / det},
                  {-minor(1, 2, 0, 2) / det, minor(0, 2, 0, 2) / det, -minor(0, 1, 0, 2) / det},
                  {minor(1, 2, 0, 1) / det, -minor(0, 2, 0, 1) / det, minor(0, 1, 0, 1) / det}}};
}

std::array<double, 3> Times(const TMatrix& m, const std::array<double, 3>& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
          m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// A chromaticity as XYZ of luminance 1.
std::array<double, 3> Xyz(const std::array<double, 2>& xy) {
  return {xy[0] / xy[1], 1.0, (1.0 - xy[0] - xy[1]) / xy[1]};
}

// Linear RGB of these primaries to XYZ, their white of luminance 1.
std::optional<TMatrix> RgbToXyz(const TPngPrimaries& p) {
  for (const auto& xy : {p.White, p.Red, p.Green, p.Blue})
    if (!(xy[1] > 0)) return {};
  const auto r = Xyz(p.Red), g = Xyz(p.Green), b = Xyz(p.Blue);
  const TMatrix columns{{{r[0], g[0], b[0]}, {r[1], g[1], b[1]}, {r[2], g[2], b[2]}}};
  const std::optional<TMatrix> inverse = Inverse(columns);
  if (!inverse) return {};
  const auto scale = Times(*inverse, Xyz(p.White));
  TMatrix m = columns;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] *= scale[j];
  return m;
}

// sRGB's primaries and white; its curve is applied where levels are found.
constexpr TPngPrimaries kSrgb{{0.3127, 0.3290}, {0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, 1.0};

// Linear RGB of the file's primaries to linear sRGB: to XYZ, its white adapted to sRGB's by
// Bradford's cone responses (as colour-managed viewers do), and into sRGB's primaries. None
// where the primaries span no colour space.
std::optional<TMatrix> SrgbFrom(const TPngPrimaries& p) {
  const std::optional<TMatrix> fromFile = RgbToXyz(p), toSrgb = RgbToXyz(kSrgb);
  if (!fromFile || !toSrgb) return {};
  const std::optional<TMatrix> xyzToSrgb = Inverse(*toSrgb);
  constexpr TMatrix kBradford{
      {{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};
  const auto from = Times(kBradford, Xyz(p.White)), to = Times(kBradford, Xyz(kSrgb.White));
  TMatrix gains{};
  for (int i = 0; i < 3; ++i) gains[i][i] = to[i] / from[i];
  const std::optional<TMatrix> cones = Inverse(kBradford);
  if (!xyzToSrgb || !cones || !std::isfinite(gains[0][0] + gains[1][1] + gains[2][2])) return {};
  return Product(*xyzToSrgb, Product(*cones, Product(gains, Product(kBradford, *fromFile))));
}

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
  // to libpng.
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
  TPictureBlock* const mapped = AllocatePictureBlock(block);
  if (!mapped) return {};
  std::unique_ptr<TPictureBlock, QImageCleanupFunction> owned(mapped, FreePictureBlock);
  uint8_t* const pixels = mapped->Start;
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
               QImage::Format_ARGB32_Premultiplied, FreePictureBlock, mapped);
  if (image.isNull()) return {};
  owned.release();  // the picture frees the block
  return image;
}

QColorSpace PngColourSpace(QByteArrayView d, bool& unusable) {
  const TColourChunks chunks = ColourChunks(d);
  if (chunks.Srgb || chunks.Profile.isNull()) return {};
  const QByteArray inflated = InflatedProfile(chunks.Profile);
  const QColorSpace space =
      inflated.isEmpty() ? QColorSpace() : QColorSpace::fromIccProfile(inflated);
  unusable = !space.isValid();
  return space;
}

std::optional<TPngPrimaries> PngPrimaries(QByteArrayView d) {
  const TColourChunks chunks = ColourChunks(d);
  if (chunks.Srgb || !chunks.Profile.isNull() || chunks.Primaries.isNull() ||
      chunks.Gamma.isNull() || Be32(chunks.Gamma, 0) == 0)
    return {};
  // Chromaticities and the encoding gamma, each in hundred-thousandths.
  const auto point = [&](int k) -> std::array<double, 2> {
    return {Be32(chunks.Primaries, 8 * k) / 100000.0, Be32(chunks.Primaries, 8 * k + 4) / 100000.0};
  };
  const TPngPrimaries primaries{point(0), point(1), point(2), point(3),
                                Be32(chunks.Gamma, 0) / 100000.0};
  // Primaries that span no colour space are taken as not given, as a broken chunk is.
  if (!SrgbFrom(primaries)) return {};
  return primaries;
}

QImage DecodePng(QByteArrayView bytes, qint64 maxBytes) {
  QImage image = ReadWithLibpng(bytes, maxBytes, false);
  image.convertTo(QImage::Format_ARGB32_Premultiplied);
  return image;
}

QImage DecodePngIntoSrgb(QByteArrayView bytes, qint64 maxBytes, const TPngPrimaries& primaries) {
  const std::optional<TMatrix> toSrgb = SrgbFrom(primaries);
  if (!toSrgb) return {};
  const QImage samples = ReadWithLibpng(bytes, maxBytes, true);
  if (samples.isNull()) return {};
  QImage image(samples.size(), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return {};

  // The file's curve for every 16-bit sample, and the linear light at which each sRGB level
  // begins. A value's level is looked up on a grid of 65 536 steps, fine enough that no step
  // holds more than one level's start (the narrowest level, next to black, spans 20 steps),
  // then that start is compared: exactly as rounding the sRGB value would.
  std::vector<float> linear(65536);
  const double exponent = 1.0 / primaries.Gamma;
  for (size_t v = 0; v < linear.size(); ++v) linear[v] = float(std::pow(v / 65535.0, exponent));
  std::array<float, 256> levelStarts;
  for (int k = 0; k < 255; ++k) {
    const double e = (k + 0.5) / 255.0;
    levelStarts[k] = float(e <= 0.04045 ? e / 12.92 : std::pow((e + 0.055) / 1.055, 2.4));
  }
  levelStarts[255] = 2.0f;  // beyond every value
  std::vector<uint8_t> grid(65536);
  for (size_t i = 0, k = 0; i < grid.size(); ++i) {
    while (k < 255 && levelStarts[k] <= float(i / 65535.0)) ++k;
    grid[i] = uint8_t(k);
  }
  const auto level = [&](float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    const int k = grid[size_t(v * 65535.0f)];
    return v >= levelStarts[k] ? k + 1 : k;
  };
  const TMatrix& m = *toSrgb;
  float f[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) f[i][j] = float(m[i][j]);
  for (int y = 0; y < samples.height(); ++y) {
    const auto* in = reinterpret_cast<const quint16*>(samples.constScanLine(y));
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < samples.width(); ++x, in += 4) {
      const float r = linear[in[0]], g = linear[in[1]], b = linear[in[2]];
      const int alpha = (in[3] * 255 + 32767) / 65535;
      out[x] = qPremultiply(qRgba(level(f[0][0] * r + f[0][1] * g + f[0][2] * b),
                                  level(f[1][0] * r + f[1][1] * g + f[1][2] * b),
                                  level(f[2][0] * r + f[2][1] * g + f[2][2] * b), alpha));
    }
  }
  return image;
}
