#include "platform/bitmap.h"

#include <QImageReader>
#include <QPainter>
#include <QSaveFile>

#include "platform/exception.h"

TBitmap::TBitmap(int width, int height) { SetSize(width, height); }

void TBitmap::SetSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    FImage = QImage();
    return;
  }
  FImage = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
  FImage.fill(Qt::transparent);
}

void TBitmap::SetImage(const QImage& image) {
  FImage = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void TBitmap::CopyFromBitmap(const TBitmap& source) { FImage = source.FImage.copy(); }

void TBitmap::CopyFromBitmap(const TBitmap& source, const QRect& sourceRect,
                             const QPoint& destPoint) {
  QPainter painter(&FImage);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(destPoint, source.FImage, sourceRect);
}

void TBitmap::Resize(int width, int height) {
  const QImage old = FImage;
  SetSize(width, height);
  if (old.isNull() || FImage.isNull()) return;
  QImage scaled = old.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QPainter painter(&FImage);
  painter.drawImage((width - scaled.width()) / 2, (height - scaled.height()) / 2, scaled);
}

void TBitmap::SaveToFile(const QString& fileName) const {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    throw EFCreateError(Format(QStringLiteral("Cannot create file \"%s\". %s"),
                               {fileName, file.errorString()}));
  if (!FImage.save(&file, "PNG") || !file.commit())
    throw EInvalidGraphic(QStringLiteral("Saving bitmap failed."));
}

void TBitmap::LoadFromFile(const QString& fileName) {
  QImageReader reader(fileName);
  QImage image = reader.read();
  if (image.isNull())
    throw EInvalidGraphic(Format(QStringLiteral("Loading bitmap failed (%s)."), {fileName}));
  SetImage(image);
}
