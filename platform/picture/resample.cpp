#include "platform/picture/resample.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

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

}  // namespace

int CoveredPixels(double length) {
  return std::max(1, static_cast<int>(std::ceil(length)));
}

namespace {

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

}  // namespace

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

void AllowWideResampling(bool allow) {
  gWideResampling = allow;
}
