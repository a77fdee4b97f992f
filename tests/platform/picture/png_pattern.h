#pragma once

#include <QImage>

// Straight colours with every kind of alpha (none, partial, full) and neighbours that differ,
// so that a wrong row filter, channel order, pixel step or (un)premultiplication shows.
inline QImage PngTestPattern(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      quint32 v = quint32(x) * 2654435761u ^ quint32(y) * 40503u;
      v ^= v >> 13;
      v *= 2246822519u;
      const int alpha = (x + y) % 5 == 0 ? 0 : (x + y) % 5 == 1 ? 255 : int(v >> 24);
      image.setPixel(x, y,
                     qRgba(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff), alpha));
    }
  return image;
}
