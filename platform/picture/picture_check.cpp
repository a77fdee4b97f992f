#include "platform/picture/picture_check.h"

#include <QList>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <optional>

namespace {

quint32 Byte(QByteArrayView d, qsizetype at) {
  return quint8(d[at]);
}
quint32 Le16(QByteArrayView d, qsizetype at) {
  return Byte(d, at) | Byte(d, at + 1) << 8;
}
quint32 Le32(QByteArrayView d, qsizetype at) {
  return Le16(d, at) | Le16(d, at + 2) << 16;
}
quint32 Be32(QByteArrayView d, qsizetype at) {
  return Byte(d, at) << 24 | Byte(d, at + 1) << 16 | Byte(d, at + 2) << 8 | Byte(d, at + 3);
}

// Segments up to the end-of-image marker, which a whole file must reach. Entropy-coded data
// after a start-of-scan holds 0xFF only as a stuffed 0xFF00 or as a restart marker, so the
// next other marker ends it.
bool JpegWhole(QByteArrayView d) {
  const qsizetype n = d.size();
  if (n < 4 || Byte(d, 0) != 0xFF || Byte(d, 1) != 0xD8) return false;
  qsizetype i = 2;
  while (true) {
    while (i < n && Byte(d, i) != 0xFF) ++i;  // stray bytes between segments are tolerated
    while (i < n && Byte(d, i) == 0xFF) ++i;
    if (i >= n) return false;
    const quint32 marker = Byte(d, i++);
    if (marker == 0xD9) return true;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
    if (i + 2 > n) return false;
    const qsizetype length = Byte(d, i) << 8 | Byte(d, i + 1);
    if (length < 2 || i + length > n) return false;
    i += length;
    if (marker != 0xDA) continue;
    while (true) {
      while (i < n && Byte(d, i) != 0xFF) ++i;
      qsizetype k = i + 1;
      while (k < n && Byte(d, k) == 0xFF) ++k;
      if (k >= n) return false;
      const quint32 next = Byte(d, k);
      if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
        i = k + 1;
        continue;
      }
      break;  // i stands on the 0xFF of the next marker
    }
  }
}

// Header, colour tables and blocks; every chain of data sub-blocks must end with its empty
// block inside the file, and at least one image must be there. The trailer may be missing.
bool GifWhole(QByteArrayView d) {
  const qsizetype n = d.size();
  if (n < 13 || !(d.startsWith("GIF87a") || d.startsWith("GIF89a"))) return false;
  qsizetype i = 13;
  if (Byte(d, 10) & 0x80) i += 3 * (qsizetype(2) << (Byte(d, 10) & 7));
  const auto skipSubBlocks = [&] {
    while (i < n) {
      const qsizetype length = Byte(d, i++);
      if (length == 0) return true;
      i += length;
    }
    return false;
  };
  int images = 0;
  while (i < n) {
    const quint32 introducer = Byte(d, i++);
    if (introducer == 0x3B) break;
    if (introducer == 0x21) {
      if (++i > n || !skipSubBlocks()) return false;
    } else if (introducer == 0x2C) {
      if (i + 9 > n) return false;
      const quint32 flags = Byte(d, i + 8);
      i += 9;
      if (flags & 0x80) i += 3 * (qsizetype(2) << (flags & 7));
      if (++i > n || !skipSubBlocks()) return false;  // the code size, then the data
      ++images;
    } else {
      return false;
    }
  }
  return images > 0;
}

// Uncompressed rows must all be in the file; compressed ones are left to the decoder.
bool BmpWhole(QByteArrayView d) {
  const qsizetype n = d.size();
  if (n < 26 || !d.startsWith("BM")) return false;
  const qint64 offset = Le32(d, 10);
  const quint32 headerSize = Le32(d, 14);
  qint64 width, height;
  quint32 bitsPerPixel, compression = 0;
  if (headerSize == 12) {
    width = Le16(d, 18);
    height = qint16(Le16(d, 20));
    bitsPerPixel = Le16(d, 24);
  } else {
    if (n < 34) return false;
    width = qint32(Le32(d, 18));
    height = qint32(Le32(d, 22));
    bitsPerPixel = Le16(d, 28);
    compression = Le32(d, 30);
  }
  if (compression != 0 && compression != 3 && compression != 6) return true;
  if (width <= 0 || height == 0 || bitsPerPixel == 0 || bitsPerPixel > 64) return true;
  const qint64 stride = (width * bitsPerPixel + 31) / 32 * 4;
  return offset <= n && qAbs(height) <= (n - offset) / stride;
}

// Blocks of a type and a length (header included) that tile the file exactly. The decoder
// reads each block by the length its table of contents gives, so that table must list the
// blocks that follow it as they are.
bool IcnsWhole(QByteArrayView d) {
  const qsizetype n = d.size();
  if (n < 8 || !d.startsWith("icns")) return false;
  const qsizetype total = Be32(d, 4);
  if (total < 8 || total > n) return false;
  struct Block {
    quint32 Type, Length;
    qsizetype At;
  };
  QList<Block> blocks;
  for (qsizetype i = 8; i < total;) {
    if (i + 8 > total) return false;
    const quint32 length = Be32(d, i + 4);
    if (length < 8 || length > total - i) return false;
    blocks.append({Be32(d, i), length, i});
    i += length;
  }
  if (blocks.isEmpty() || blocks[0].Type != Be32("TOC ", 0)) return true;
  const qsizetype listed = (blocks[0].Length - 8) / 8;
  if (listed > blocks.size() - 1) return false;
  for (qsizetype k = 0; k < listed; ++k) {
    const qsizetype entry = blocks[0].At + 8 + 8 * k;
    if (Be32(d, entry) != blocks[k + 1].Type || Be32(d, entry + 4) != blocks[k + 1].Length)
      return false;
  }
  return true;
}

// What a PNG's header declares and what its compressed rows weigh: the pixels, the bytes that
// the rows inflate to (a filter byte and the packed samples each, in every pass when
// interlaced) and the bytes of all the data chunks. Nothing when the header is not a PNG's;
// large sizes are held as doubles, which only ever get compared.
struct TPngSizes {
  double Pixels, Inflated, Compressed;
};

std::optional<TPngSizes> PngSizes(QByteArrayView d) {
  const qsizetype n = d.size();
  if (n < 33 || !d.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8)) || Be32(d, 8) != 13 ||
      d.sliced(12, 4) != QByteArrayView("IHDR"))
    return {};
  const double width = Be32(d, 16), height = Be32(d, 20);
  const quint32 depth = Byte(d, 24), colourType = Byte(d, 25), interlaced = Byte(d, 28);
  static constexpr int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
  const int channels = colourType < 7 ? kChannels[colourType] : 0;
  if (width == 0 || height == 0 || channels == 0 || depth == 0 || depth > 16) return {};
  const double bitsPerPixel = channels * depth;
  const auto passBytes = [&](int x0, int y0, int dx, int dy) {
    const double columns = width > x0 ? std::ceil((width - x0) / dx) : 0;
    const double rows = height > y0 ? std::ceil((height - y0) / dy) : 0;
    return columns > 0 ? rows * (1 + std::ceil(columns * bitsPerPixel / 8)) : 0;
  };
  double inflated = 0;
  if (interlaced == 0) {
    inflated = passBytes(0, 0, 1, 1);
  } else {
    static constexpr int kAdam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                         {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& p : kAdam7) inflated += passBytes(p[0], p[1], p[2], p[3]);
  }
  double compressed = 0;
  for (qsizetype i = 8; i + 8 <= n;) {
    const qint64 length = Be32(d, i);
    const QByteArrayView type = d.sliced(i + 4, 4);
    if (type == QByteArrayView("IDAT")) compressed += double(std::min<qint64>(length, n - i - 8));
    if (type == QByteArrayView("IEND")) break;
    i += 12 + length;
  }
  return TPngSizes{width * height, inflated, compressed};
}

// Deflate spends at least two bits on a run of 258 bytes, so no byte of data inflates to more
// than 1032: a file with less data than that for its rows has lost some.
bool PngWhole(QByteArrayView d) {
  const std::optional<TPngSizes> sizes = PngSizes(d);
  return !sizes || sizes->Inflated <= 1032 * sizes->Compressed;
}

}  // namespace

bool PictureLooksWhole(const QByteArray& format, QByteArrayView bytes) {
  if (format == "jpg" || format == "jpeg") return JpegWhole(bytes);
  if (format == "gif") return GifWhole(bytes);
  if (format == "bmp" || format == "dib") return BmpWhole(bytes);
  if (format == "icns") return IcnsWhole(bytes);
  if (format == "png") return PngWhole(bytes);
  return true;
}

bool PictureIsDecompressionBomb(QByteArrayView bytes, qint64 canvasPixels) {
  const std::optional<TPngSizes> sizes = PngSizes(bytes);
  return sizes && sizes->Pixels > double(canvasPixels) &&
         sizes->Inflated > kMaxInflationRatio * sizes->Compressed;
}

// Segments up to the first scan, looking for an APP2 that holds a piece of a profile.
bool JpegCarriesProfile(QByteArrayView d) {
  static constexpr char kName[] = "ICC_PROFILE";  // with its ending zero
  const qsizetype n = d.size();
  if (n < 4 || Byte(d, 0) != 0xFF || Byte(d, 1) != 0xD8) return false;
  for (qsizetype i = 2; i + 4 <= n && Byte(d, i) == 0xFF;) {
    const quint32 marker = Byte(d, i + 1);
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return false;
    const qsizetype length = Byte(d, i + 2) << 8 | Byte(d, i + 3);
    if (length < 2) return false;
    if (marker == 0xE2 && length >= 2 + qsizetype(sizeof kName) &&
        i + 4 + qsizetype(sizeof kName) <= n &&
        d.sliced(i + 4, sizeof kName) == QByteArrayView(kName, sizeof kName))
      return true;
    i += 2 + length;
  }
  return false;
}
