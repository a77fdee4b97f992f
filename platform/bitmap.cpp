#include "platform/bitmap.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "platform/exception.h"
#include "platform/picture_check.h"
#include "platform/png_decoder.h"
#include "platform/png_encoder.h"
#include "platform/sysutils.h"

namespace {

// Decoding a picture larger than the canvas limit may need the full-size image first (for
// decoders that cannot scale while reading); beyond this many megabytes a file is refused
// rather than allocated. Twice the canvas (16384 x 8192 pixels) still loads; a few bytes of
// GIF promising more cost no more than this and a second or two. PNG is read scaled, without
// that allocation, so its bombs are weighed by their data first (picture_check.h).
constexpr int kDecodeAllocationLimitMb = 512;

// The largest side of a PNG decoded by our own decoder (64 MB of RGBA); larger ones go to the
// general reader, as they always have.
constexpr int kFastPngSide = 4096;

// The source pixels that make up each destination pixel along one axis, with their weights
// (summing to 1). Taps are contiguous and their windows move forward monotonically, which
// lets the second pass keep only a few first-pass rows.
struct TAxisFilter {
  std::vector<int> First;
  std::vector<int> Count;
  std::vector<int> Offset;
  std::vector<float> Weights;
  int MaxCount = 0;
};

double CatmullRom(double d) {
  d = std::abs(d);
  if (d < 1) return (1.5 * d - 2.5) * d * d + 1;
  if (d < 2) return ((-0.5 * d + 2.5) * d - 4) * d + 2;
  return 0;
}

// The whole pixels that a scaled side of `length` touches: its last one may be partly covered.
int CoveredPixels(double length) {
  return std::max(1, static_cast<int>(std::ceil(length)));
}

// Reductions (and equal sizes) average the exact area each destination pixel covers, so every
// source pixel counts and fine patterns turn into their mean instead of aliasing. Enlargements
// interpolate with a Catmull-Rom cubic, clamped at the edges. The scaled length need not be
// whole: the last pixel's weights are scaled by the part of it that the picture covers.
TAxisFilter MakeAxisFilter(int inLen, double outLen) {
  TAxisFilter f;
  const int pixels = CoveredPixels(outLen);
  f.First.resize(static_cast<size_t>(pixels));
  f.Count.resize(static_cast<size_t>(pixels));
  f.Offset.resize(static_cast<size_t>(pixels));
  const double step = inLen / outLen;  // source pixels per destination pixel
  std::vector<double> w;
  for (int i = 0; i < pixels; ++i) {
    int first, last;
    w.clear();
    if (outLen <= inLen) {
      const double a = i * step, b = (i + 1) * step;
      first = std::clamp(static_cast<int>(std::floor(a)), 0, inLen - 1);
      last = std::clamp(static_cast<int>(std::ceil(b)) - 1, first, inLen - 1);
      for (int j = first; j <= last; ++j)
        w.push_back(std::max(0.0, std::min(b, j + 1.0) - std::max(a, double(j))));
    } else {
      const double x = (i + 0.5) * step - 0.5;
      const int base = static_cast<int>(std::floor(x));
      first = std::clamp(base - 1, 0, inLen - 1);
      last = std::clamp(base + 2, 0, inLen - 1);
      w.assign(static_cast<size_t>(last - first + 1), 0.0);
      for (int j = base - 1; j <= base + 2; ++j)
        w[static_cast<size_t>(std::clamp(j, 0, inLen - 1) - first)] += CatmullRom(x - j);
    }
    double sum = 0;
    for (double v : w) sum += v;
    const double coverage = std::min(1.0, outLen - i);
    const auto idx = static_cast<size_t>(i);
    f.First[idx] = first;
    f.Count[idx] = static_cast<int>(w.size());
    f.Offset[idx] = static_cast<int>(f.Weights.size());
    for (double v : w) f.Weights.push_back(static_cast<float>(sum != 0 ? v / sum * coverage : 0));
    f.MaxCount = std::max(f.MaxCount, f.Count[idx]);
  }
  return f;
}

// std::lround's result (halves away from zero) without its library call, which cost as much
// as the resampling arithmetic itself. Exact for |v| < 2^23, where v minus its truncation is
// exact; resampled channels stay within a few hundred.
inline int RoundHalfAway(float v) {
  const int t = static_cast<int>(v);
  const float rest = v - static_cast<float>(t);
  return t + (rest >= 0.5f) - (rest <= -0.5f);
}

// Premultiplied pixels are weighted channel by channel; channel c is bits 8c..8c+7 of the
// 32-bit pixel value (blue, green, red, alpha).
struct TPixelF {
  float C[4];
};

// One resampled pixel from its channel sums: the cubic may overshoot, and a premultiplied
// colour channel must not exceed its alpha.
inline quint32 PackPixel(const float* a) {
  const int alpha = std::clamp(RoundHalfAway(a[3]), 0, 255);
  quint32 v = quint32(alpha) << 24;
  for (int c = 0; c < 3; ++c) v |= quint32(std::clamp(RoundHalfAway(a[c]), 0, alpha)) << (8 * c);
  return v;
}

// The three steps of resampling a row, written plainly (with SSE2 where there is) and again for
// processors with AVX2, which take two pixels per instruction. Both do the same multiplications
// and additions in the same order, lane by lane, and never fuse them, so their pixels are
// identical.
struct TRowSteps {
  // Resamples the source row `src` horizontally into dst[0, width): pixel x from the taps of
  // filter pixel x0 + x.
  void (*Horizontal)(const quint32* src, const TAxisFilter& fx, int x0, int width, TPixelF* dst);
  // acc[0, 4 * width) += weight * row.
  void (*Accumulate)(float* acc, const TPixelF* row, float weight, int width);
  // dst[0, width) from the sums.
  void (*Pack)(const float* acc, quint32* dst, int width);
};

void HorizontalPixel(const quint32* src, const TAxisFilter& fx, size_t xi, TPixelF& dst) {
  const float* w = &fx.Weights[static_cast<size_t>(fx.Offset[xi])];
  const quint32* p = src + fx.First[xi];
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  __m128 sum = _mm_setzero_ps();
  for (int k = 0; k < fx.Count[xi]; ++k) {
    __m128i v = _mm_cvtsi32_si128(static_cast<int>(p[k]));
    v = _mm_unpacklo_epi16(_mm_unpacklo_epi8(v, zero), zero);
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(w[k]), _mm_cvtepi32_ps(v)));
  }
  _mm_storeu_ps(dst.C, sum);
#else
  float c0 = 0, c1 = 0, c2 = 0, c3 = 0;
  for (int k = 0; k < fx.Count[xi]; ++k) {
    const quint32 v = p[k];
    c0 += w[k] * float(v & 0xff);
    c1 += w[k] * float((v >> 8) & 0xff);
    c2 += w[k] * float((v >> 16) & 0xff);
    c3 += w[k] * float(v >> 24);
  }
  dst = {{c0, c1, c2, c3}};
#endif
}

void HorizontalPlain(const quint32* src, const TAxisFilter& fx, int x0, int width, TPixelF* dst) {
  for (int x = 0; x < width; ++x) HorizontalPixel(src, fx, static_cast<size_t>(x0 + x), dst[x]);
}

void AccumulatePlain(float* acc, const TPixelF* row, float weight, int width) {
#ifdef __SSE2__
  const __m128 w = _mm_set1_ps(weight);
  for (int x = 0; x < width; ++x) {
    float* a = acc + static_cast<size_t>(x) * 4;
    _mm_storeu_ps(a, _mm_add_ps(_mm_loadu_ps(a), _mm_mul_ps(w, _mm_loadu_ps(row[x].C))));
  }
#else
  for (int x = 0; x < width; ++x)
    for (int c = 0; c < 4; ++c) acc[static_cast<size_t>(x) * 4 + c] += weight * row[x].C[c];
#endif
}

void PackPlain(const float* acc, quint32* dst, int width) {
  for (int x = 0; x < width; ++x) dst[x] = PackPixel(acc + static_cast<size_t>(x) * 4);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Two neighbouring pixels at once, each taking as many taps as the wider of the two: the other's
// extra taps weigh nothing and add an exact zero to its sums, after all of its own.
__attribute__((target("avx2"))) void HorizontalAvx2(const quint32* src, const TAxisFilter& fx,
                                                    int x0, int width, TPixelF* dst) {
  int x = 0;
  for (; x + 1 < width; x += 2) {
    const auto a = static_cast<size_t>(x0 + x), b = a + 1;
    const float* wa = &fx.Weights[static_cast<size_t>(fx.Offset[a])];
    const float* wb = &fx.Weights[static_cast<size_t>(fx.Offset[b])];
    const quint32* pa = src + fx.First[a];
    const quint32* pb = src + fx.First[b];
    const int na = fx.Count[a], nb = fx.Count[b];
    __m256 sum = _mm256_setzero_ps();
    for (int k = 0; k < std::max(na, nb); ++k) {
      // A missing tap repeats the pixel's last one, at no weight.
      const quint64 va = pa[std::min(k, na - 1)], vb = pb[std::min(k, nb - 1)];
      const __m256i v =
          _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(vb << 32 | va)));
      const __m256 weight =
          _mm256_set_m128(_mm_set1_ps(k < nb ? wb[k] : 0.0f), _mm_set1_ps(k < na ? wa[k] : 0.0f));
      sum = _mm256_add_ps(sum, _mm256_mul_ps(weight, _mm256_cvtepi32_ps(v)));
    }
    _mm256_storeu_ps(dst[x].C, sum);
  }
  if (x < width) HorizontalPixel(src, fx, static_cast<size_t>(x0 + x), dst[x]);
}

__attribute__((target("avx2"))) void AccumulateAvx2(float* acc, const TPixelF* row, float weight,
                                                    int width) {
  const __m256 w = _mm256_set1_ps(weight);
  const float* r = row[0].C;
  const size_t n = static_cast<size_t>(width) * 4;
  size_t i = 0;
  for (; i + 8 <= n; i += 8)
    _mm256_storeu_ps(
        acc + i, _mm256_add_ps(_mm256_loadu_ps(acc + i), _mm256_mul_ps(w, _mm256_loadu_ps(r + i))));
  if (i < n)
    _mm_storeu_ps(acc + i, _mm_add_ps(_mm_loadu_ps(acc + i),
                                      _mm_mul_ps(_mm256_castps256_ps128(w), _mm_loadu_ps(r + i))));
}

// RoundHalfAway and the clamps of PackPixel, two pixels at a time.
__attribute__((target("avx2"))) void PackAvx2(const float* acc, quint32* dst, int width) {
  const __m256 half = _mm256_set1_ps(0.5f), minusHalf = _mm256_set1_ps(-0.5f);
  const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi32(255);
  int x = 0;
  for (; x + 1 < width; x += 2) {
    const __m256 a = _mm256_loadu_ps(acc + static_cast<size_t>(x) * 4);
    const __m256i t = _mm256_cvttps_epi32(a);
    const __m256 rest = _mm256_sub_ps(a, _mm256_cvtepi32_ps(t));
    // A true comparison is all ones, -1 as an integer.
    const __m256i up = _mm256_castps_si256(_mm256_cmp_ps(rest, half, _CMP_GE_OQ));
    const __m256i down = _mm256_castps_si256(_mm256_cmp_ps(rest, minusHalf, _CMP_LE_OQ));
    const __m256i rounded = _mm256_add_epi32(_mm256_sub_epi32(t, up), down);
    const __m256i alpha =
        _mm256_min_epi32(_mm256_max_epi32(_mm256_shuffle_epi32(rounded, 0xFF), zero), top);
    const __m256i channels = _mm256_min_epi32(_mm256_max_epi32(rounded, zero), alpha);
    const __m256i words = _mm256_packus_epi32(channels, channels);
    const __m256i bytes = _mm256_packus_epi16(words, words);
    dst[x] = static_cast<quint32>(_mm256_extract_epi32(bytes, 0));
    dst[x + 1] = static_cast<quint32>(_mm256_extract_epi32(bytes, 4));
  }
  if (x < width) dst[x] = PackPixel(acc + static_cast<size_t>(x) * 4);
}
#endif

std::atomic<bool> gWideResampling{true};

const TRowSteps& RowSteps() {
  static const TRowSteps plain{HorizontalPlain, AccumulatePlain, PackPlain};
#if defined(__x86_64__) && defined(__GNUC__)
  static const TRowSteps wide{HorizontalAvx2, AccumulateAvx2, PackAvx2};
  static const bool hasWide = __builtin_cpu_supports("avx2");
  if (hasWide && gWideResampling.load(std::memory_order_relaxed)) return wide;
#endif
  return plain;
}

// Resamples premultiplied ARGB32 pixels from `in` (inW x inH) to an outW x outH picture (sides
// that need not be whole), of which only the window [x0, x1) x [y0, y1) is computed and stored
// at `out` (the window's top-left pixel). Each pixel is computed the same way whatever the
// window, so a window gives exactly the pixels of the whole picture there.
void Resample(const quint32* in, int inW, int inH, qsizetype inStride, quint32* out, double outW,
              double outH, qsizetype outStride, const QRect& window) {
  const TAxisFilter fx = MakeAxisFilter(inW, outW);
  const TAxisFilter fy = MakeAxisFilter(inH, outH);
  const TRowSteps& steps = RowSteps();
  const int x0 = window.left(), width = window.width();
  // Ring of horizontally resampled source rows; row r lives in slot r % ring.
  const int ring = fy.MaxCount;
  std::vector<TPixelF> rows(static_cast<size_t>(ring) * static_cast<size_t>(width));
  int nextRow = fy.First[static_cast<size_t>(window.top())];
  std::vector<float> acc(static_cast<size_t>(width) * 4);
  for (int y = window.top(); y <= window.bottom(); ++y) {
    const int first = fy.First[static_cast<size_t>(y)];
    const int count = fy.Count[static_cast<size_t>(y)];
    for (; nextRow < first + count; ++nextRow)
      steps.Horizontal(in + nextRow * inStride, fx, x0, width,
                       &rows[static_cast<size_t>(nextRow % ring) * static_cast<size_t>(width)]);
    std::fill(acc.begin(), acc.end(), 0.0f);
    const float* w = &fy.Weights[static_cast<size_t>(fy.Offset[static_cast<size_t>(y)])];
    for (int k = 0; k < count; ++k)
      steps.Accumulate(acc.data(),
                       &rows[static_cast<size_t>((first + k) % ring) * static_cast<size_t>(width)],
                       w[k], width);
    steps.Pack(acc.data(), out + (y - window.top()) * outStride, width);
  }
}

// The largest size within the canvas limit with the proportions of `size`.
QSize WithinCanvas(const QSize& size) {
  const int side = TBitmap::MaxCanvasSide;
  const double factor = std::min(double(side) / size.width(), double(side) / size.height());
  return QSize(std::clamp(Round(size.width() * factor), 1, side),
               std::clamp(Round(size.height() * factor), 1, side));
}

[[noreturn]] void LoadFailed(const QString& fileName) {
  RaiseLoadingBitmapFailed(fileName);
}

// Whether encoded bytes are worth handing to a decoder: not cut short, and not a picture that
// would inflate past the canvas.
bool PictureLooksSound(const QByteArray& format, QByteArrayView bytes) {
  const qint64 canvasPixels = qint64(TBitmap::MaxCanvasSide) * TBitmap::MaxCanvasSide;
  return PictureLooksWhole(format, bytes) && !PictureIsDecompressionBomb(bytes, canvasPixels);
}

[[noreturn]] void SaveFailed() {
  throw EInvalidGraphic(QStringLiteral("Saving bitmap failed."));
}

// The file's bytes of `image` for the extension of fileName; the picture is handed over, so
// that the PNG encoder can let it go half-way.
QByteArray EncodeImage(QImage image, const QString& fileName) {
  const QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
  if (image.isNull() || format.isEmpty()) SaveFailed();
  // PNG, the format every export writes, has its own encoder: several times faster than the
  // generic writer at the same size (bench/README.md).
  if (format == "png") {
    QByteArray bytes = EncodePng(std::move(image));
    if (bytes.isEmpty()) SaveFailed();
    return bytes;
  }
  if (!QImageWriter::supportedImageFormats().contains(format)) SaveFailed();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Straight alpha on disk.
  QImageWriter writer(&buffer, format);
  if (!writer.write(image.convertToFormat(QImage::Format_ARGB32))) SaveFailed();
  return bytes;
}

}  // namespace

TBitmap::TBitmap(int width, int height) {
  SetSize(width, height);
}

void TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  QImage image;
  if (width > 0 && height > 0) {
    image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) throw EInvalidGraphic(QStringLiteral("Bitmap size too big."));
    image.fill(Qt::transparent);
  }
  FImage = std::move(image);
  FWidth = width;
  FHeight = height;
}

void TBitmap::SetImage(const QImage& image) {
  FImage = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  FImage.setDevicePixelRatio(1);
  FWidth = FImage.width();
  FHeight = FImage.height();
}

void TBitmap::CopyFromBitmap(const TBitmap& source) {
  // Shared until either side is written (every writer here detaches first), so that the
  // converter's working copy and each icon's picture cost no memory and no time of their own.
  FImage = source.FImage;
  FWidth = source.FWidth;
  FHeight = source.FHeight;
}

void TBitmap::CopyFromBitmap(const TBitmap& source, const QRect& sourceRect,
                             const QPoint& destPoint) {
  // Clip to the source first, moving the destination along, then to this bitmap.
  const QRect wanted = sourceRect.normalized();
  const QRect fromSource = wanted.intersected(source.FImage.rect());
  const QRect placed(destPoint + (fromSource.topLeft() - wanted.topLeft()), fromSource.size());
  const QRect dst = placed.intersected(FImage.rect());
  if (dst.isEmpty()) return;
  const QPoint src = fromSource.topLeft() + (dst.topLeft() - placed.topLeft());
  for (int y = 0; y < dst.height(); ++y) {
    const auto* from =
        reinterpret_cast<const quint32*>(source.FImage.constScanLine(src.y() + y)) + src.x();
    auto* to = reinterpret_cast<quint32*>(FImage.scanLine(dst.top() + y)) + dst.left();
    std::memmove(to, from, static_cast<size_t>(dst.width()) * sizeof(quint32));
  }
}

void TBitmap::Resize(int width, int height) {
  const QImage old = FImage;
  SetSize(width, height);
  if (old.isNull() || FImage.isNull()) return;
  // Scaled by min(width / w, height / h): the limiting side lands exactly on the new size, the
  // other keeps its exact length (its last pixel partly covered). The edges are placed from the
  // exact lengths, so a rounded side cannot shift the picture by a pixel.
  const double w = old.width(), h = old.height();
  const bool widthLimits = width / w <= height / h;
  const double scaledW = widthLimits ? width : w * height / h;
  const double scaledH = widthLimits ? h * width / w : height;
  DrawScaled(old, QPoint(Round((width - scaledW) / 2), Round((height - scaledH) / 2)), scaledW,
             scaledH);
}

void TBitmap::SetResizedPart(const TBitmap& source, int width, int height, const QRect& keep) {
  const QImage old = source.FImage;  // shared, so that source may be this bitmap
  SetSize(keep.width(), keep.height());
  if (old.isNull() || FImage.isNull() || width <= 0 || height <= 0) return;
  DrawScaled(old, -keep.topLeft(), width, height);
}

void TBitmap::DrawScaled(const QImage& old, const QPoint& at, double scaledW, double scaledH) {
  // The drawn picture, in this bitmap's pixels, then in the scaled picture's own.
  const QRect drawn =
      QRect(at, QSize(CoveredPixels(scaledW), CoveredPixels(scaledH))).intersected(FImage.rect());
  if (drawn.isEmpty()) return;
  const QRect window = drawn.translated(-at);
  const qsizetype inStride = old.bytesPerLine() / 4, outStride = FImage.bytesPerLine() / 4;
  auto* out = reinterpret_cast<quint32*>(FImage.bits()) + drawn.top() * outStride + drawn.left();
  Resample(reinterpret_cast<const quint32*>(old.constBits()), old.width(), old.height(), inStride,
           out, scaledW, scaledH, outStride, window);
}

void TBitmap::SaveToFile(const QString& fileName) const {
  WriteFile(fileName, Encode(fileName));
}

QByteArray TBitmap::Encode(const QString& fileName) const {
  return EncodeImage(QImage(FImage), fileName);
}

QByteArray TBitmap::EncodeAndEmpty(const QString& fileName) {
  QImage image = std::move(FImage);
  FImage = QImage();
  FWidth = FHeight = 0;
  return EncodeImage(std::move(image), fileName);
}

void TBitmap::WriteFile(const QString& fileName, const QByteArray& bytes) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    throw EFCreateError(
        Format(QStringLiteral("Cannot create file \"%s\". %s"), {fileName, file.errorString()}));
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    SaveFailed();
  }
  if (!file.commit()) SaveFailed();  // the temporary file is removed and the target kept
}

void TBitmap::LoadFromFile(const QString& fileName) {
  // The decoder is the one registered for the file's extension.
  const QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) LoadFailed(fileName);
  // Mapped rather than read, so that checking a large file costs no memory of its own.
  const qint64 length = file.size();
  uchar* bytes = length > 0 ? file.map(0, length) : nullptr;
  const QByteArrayView view(bytes, bytes ? length : 0);
  const bool loaded = (!bytes || PictureLooksSound(format, view)) && Decode(file, format, view);
  if (bytes) file.unmap(bytes);
  if (!loaded) LoadFailed(fileName);
}

void TBitmap::LoadFromData(const QByteArray& bytes, const QByteArray& format) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  if (!PictureLooksSound(format, bytes) || !Decode(buffer, format, bytes))
    LoadFailed(QString::fromLatin1(format.toUpper()));
}

bool TBitmap::Decode(QIODevice& device, const QByteArray& format, QByteArrayView bytes) {
  // The common kind of PNG is decoded here, about twice as fast as by the general reader,
  // which still takes every other kind, and without asking for the general reader's list of
  // formats, whose plugins an icon job would otherwise load for nothing.
  QImage image;
  if (format == "png" && !bytes.isEmpty()) image = DecodeCommonPng(bytes, kFastPngSide);
  if (image.isNull()) {
    if (format.isEmpty() || !QImageReader::supportedImageFormats().contains(format)) return false;
    if (QImageReader::allocationLimit() < kDecodeAllocationLimitMb)
      QImageReader::setAllocationLimit(kDecodeAllocationLimitMb);
    QImageReader reader(&device, format);
    // Decoders that scale while reading (JPEG, SVG) are asked for the reduced size up front, so
    // the full size is never held. The others decode in full and are reduced afterwards, from
    // the size actually decoded: a header's size can disagree with the picture (a GIF reports
    // the offset of its first frame when that lies outside the screen).
    if (reader.supportsOption(QImageIOHandler::ScaledSize)) {
      const QSize size = reader.size();
      if (size.width() > MaxCanvasSide || size.height() > MaxCanvasSide)
        reader.setScaledSize(WithinCanvas(size));
    }
    image = reader.read();
    if (image.isNull()) return false;
    if (image.width() > MaxCanvasSide || image.height() > MaxCanvasSide)
      image =
          image.scaled(WithinCanvas(image.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.isNull()) return false;
  }
  // Converted in place where the formats allow, so that a picture at the canvas limit is not
  // held twice.
  image.convertTo(QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(1);
  FImage = std::move(image);
  FWidth = FImage.width();
  FHeight = FImage.height();
  return true;
}

void AllowWideResampling(bool allow) {
  gWideResampling = allow;
}

void RaiseLoadingBitmapFailed(const QString& fileName) {
  throw EInvalidGraphic(Format(QStringLiteral("Loading bitmap failed (%s)."), {fileName}));
}
