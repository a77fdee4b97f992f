#pragma once

#include <QImage>
#include <memory>

#include "platform/picture/bitmap.h"

// A bitmap of one colour (straight ARGB): it fills every pixel it is given, so that where it
// lands after a resize shows exactly.
inline std::unique_ptr<TBitmap> Solid(int w, int h, QRgb argb) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(argb);
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetImage(image);
  return bitmap;
}
