#include "platform/picture/bitmap.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/core/exception.h"
#include "platform/core/file_writer.h"
#include "platform/core/sysutils.h"
#include "platform/picture/picture_check.h"
#include "platform/picture/png_decoder.h"
#include "platform/picture/png_encoder.h"
#include "platform/picture/resample.h"

namespace {

// Decoding a picture larger than the canvas limit may need the full-size image first (for
// decoders that cannot scale while reading); beyond this many megabytes a file is refused
// rather than allocated. Twice the canvas (16384 x 8192 pixels) still loads; a few bytes of
// GIF promising more cost no more than this and a second or two. A PNG is held in full too
// before it is reduced, so its bombs are weighed by their data first (picture_check.h).
constexpr int kDecodeAllocationLimitMb = 512;

// The largest side of a PNG decoded by our own decoder (64 MB of RGBA); larger ones go to
// libpng, which does not hold the inflated rows beside the picture.
constexpr int kFastPngSide = 4096;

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

// The picture as it is meant to be seen, from the turn and mirror its reader reports (a camera's
// orientation tag): mirrored first, then turned a quarter clockwise, as the readers define it.
QImage Upright(QImage image, QImageIOHandler::Transformations transformation) {
  if (transformation == QImageIOHandler::TransformationNone) return image;
  image = std::move(image).mirrored(transformation & QImageIOHandler::TransformationMirror,
                                    transformation & QImageIOHandler::TransformationFlip);
  if (transformation & QImageIOHandler::TransformationRotate90)
    image = image.transformed(QTransform().rotate(90));
  return image;
}

// The picture as the reader registered for `format` decodes it, reduced while reading where the
// reader can, and the turn and mirror its orientation tag asks for; null on failure.
QImage ReadWithGeneralReader(QIODevice& device, const QByteArray& format,
                             QImageIOHandler::Transformations& transformation) {
  if (format.isEmpty() || !QImageReader::supportedImageFormats().contains(format)) return {};
  if (QImageReader::allocationLimit() < kDecodeAllocationLimitMb)
    QImageReader::setAllocationLimit(kDecodeAllocationLimitMb);
  QImageReader reader(&device, format);
  // The orientation tag is applied by the caller, after any reduction: the reader's scaled size
  // is one of the stored picture, whose proportions the reduction keeps.
  reader.setAutoTransform(false);
  // Decoders that scale while reading (JPEG, SVG) are asked for the reduced size up front, so
  // the full size is never held. The others decode in full and are reduced afterwards, from
  // the size actually decoded: a header's size can disagree with the picture (a GIF reports
  // the offset of its first frame when that lies outside the screen).
  if (reader.supportsOption(QImageIOHandler::ScaledSize)) {
    const QSize size = reader.size();
    if (size.width() > TBitmap::MaxCanvasSide || size.height() > TBitmap::MaxCanvasSide)
      reader.setScaledSize(WithinCanvas(size));
  }
  QImage image = reader.read();
  transformation = reader.transformation();
  return image;
}

[[noreturn]] void SaveFailed() {
  throw EInvalidGraphic(SaveFailedText());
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
  WriteWholeFile(fileName, Encode(fileName));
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
  // PNG, which nearly every source is, never goes to the general reader: its common kind is
  // decoded here, about twice as fast, and every other kind by libpng, which reads them all
  // right (a 16-bit transparent colour among them). Neither asks for the general reader's list
  // of formats, whose plugins an icon job would otherwise load for nothing.
  QImage image;
  QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone;
  QColorSpace space;
  bool profileIgnored = false;
  if (format == "png" && !bytes.isEmpty()) {
    const qint64 limit = qint64(kDecodeAllocationLimitMb) << 20;
    // Primaries with a gamma are converted while decoding, from the file's own depth.
    if (const std::optional<TPngPrimaries> primaries = PngPrimaries(bytes)) {
      image = DecodePngIntoSrgb(bytes, limit, *primaries);
    } else {
      image = DecodeCommonPng(bytes, kFastPngSide);
      if (image.isNull()) image = DecodePng(bytes, limit);
      if (!image.isNull()) space = PngColourSpace(bytes, profileIgnored);
    }
  } else {
    image = ReadWithGeneralReader(device, format, transformation);
    space = image.colorSpace();
    profileIgnored =
        !space.isValid() && (format == "jpg" || format == "jpeg") && JpegCarriesProfile(bytes);
  }
  if (image.isNull()) return false;
  if (image.width() > MaxCanvasSide || image.height() > MaxCanvasSide)
    image =
        image.scaled(WithinCanvas(image.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  image = Upright(std::move(image), transformation);
  if (image.isNull()) return false;
  // Converted in place where the formats allow, so that a picture at the canvas limit is not
  // held twice.
  image.convertTo(QImage::Format_ARGB32_Premultiplied);
  // Into sRGB once, here, so that the boxes show what is written. An sRGB picture, nearly
  // every one, is left as it is, at no cost.
  if (space.isValid() && space != QColorSpace(QColorSpace::SRgb)) {
    image.setColorSpace(space);
    image.convertToColorSpace(QColorSpace::SRgb);
  }
  image.setDevicePixelRatio(1);
  FImage = std::move(image);
  FWidth = FImage.width();
  FHeight = FImage.height();
  FColourProfileIgnored = profileIgnored;
  return true;
}

void RaiseLoadingBitmapFailed(const QString& fileName) {
  throw EInvalidGraphic(Format(QStringLiteral("Loading bitmap failed (%s)."), {fileName}));
}
