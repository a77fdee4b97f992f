#pragma once

#include <QImage>
#include <algorithm>
#include <cstdlib>

// Compares two pictures of the same size channel by channel, in format (straight alpha
// unless asked; premultiplied weighs colours under little alpha little). Returns how many pixels
// differ by more than tolerance in any channel, and marks them red on black in diff when given.
inline int CountDifferingPixels(const QImage& actual, const QImage& expected, int tolerance,
                                QImage* diff = nullptr,
                                QImage::Format format = QImage::Format_ARGB32) {
  const QImage a = actual.convertToFormat(format);
  const QImage e = expected.convertToFormat(format);
  if (diff) {
    *diff = QImage(a.size(), QImage::Format_ARGB32);
    diff->fill(Qt::black);
  }
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = e.pixel(x, y);
      const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
      if (d > tolerance) {
        ++differing;
        if (diff) diff->setPixel(x, y, qRgb(255, 0, 0));
      }
    }
  return differing;
}
