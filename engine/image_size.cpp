#include "engine/image_size.h"

#include "platform/core/exception.h"
#include "platform/core/sysutils.h"

TImageSize TImageSize::Create(const QString& imageSizeString) {
  // Only the plain space separates; a tab stays inside its piece and so fails the number.
  const QStringList pieces = Trim(imageSizeString).split(u' ', Qt::SkipEmptyParts);
  if (pieces.size() != 2) throw EConvertError(QStringLiteral("图片尺寸格式不正确"));
  TImageSize size;
  size.Width = StrToInt(pieces[0]);
  size.Height = StrToInt(pieces[1]);
  return size;
}

QString TImageSize::ToString() const {
  return QString::number(Width) + u' ' + QString::number(Height);
}

QString TImageSize::FileName() const {
  return ToString() + QStringLiteral(".png");
}

TImageSizes TImageSizesHelper::Create(const QStringList& texts) {
  TImageSizes sizes;
  sizes.reserve(static_cast<size_t>(texts.size()));
  for (const QString& text : texts) sizes.push_back(TImageSize::Create(text));
  return sizes;
}

const QStringList& IconSizes() {
  static const QStringList kSizes = {
      QStringLiteral("180 180"), QStringLiteral("152 152"), QStringLiteral("144 144"),
      QStringLiteral("120 120"), QStringLiteral("114 114"), QStringLiteral("100 100"),
      QStringLiteral("96 96"),   QStringLiteral("87 87"),   QStringLiteral("80 80"),
      QStringLiteral("76 76"),   QStringLiteral("72 72"),   QStringLiteral("60 60"),
      QStringLiteral("58 58"),   QStringLiteral("57 57"),   QStringLiteral("50 50"),
      QStringLiteral("48 48"),   QStringLiteral("40 40"),   QStringLiteral("36 36"),
      QStringLiteral("29 29"),
  };
  return kSizes;
}

const QStringList& LaunchImageSizes() {
  static const QStringList kSizes = {
      QStringLiteral("320 480"),   QStringLiteral("640 960"),   QStringLiteral("640 1136"),
      QStringLiteral("750 1334"),  QStringLiteral("1242 2208"), QStringLiteral("2208 1242"),
      QStringLiteral("768 1004"),  QStringLiteral("768 1024"),  QStringLiteral("1536 2008"),
      QStringLiteral("1536 2048"), QStringLiteral("426 320"),   QStringLiteral("470 320"),
      QStringLiteral("640 480"),   QStringLiteral("960 720"),   QStringLiteral("1024 748"),
      QStringLiteral("1024 768"),  QStringLiteral("2048 1496"), QStringLiteral("2048 1536"),
  };
  return kSizes;
}
