#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

// The JPEG file of `image` at the best quality, as Qt's writer makes it.
inline QByteArray JpegOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpg");
  writer.setQuality(100);
  writer.write(image.convertToFormat(QImage::Format_RGB32));
  return bytes;
}

// The same JPEG with a camera's orientation tag (1 to 8) and nothing else in an EXIF segment
// right after the start of the file: a big-endian TIFF header and one directory of one entry,
// Orientation (0x0112), a SHORT.
inline QByteArray WithOrientation(const QByteArray& jpeg, int orientation) {
  QByteArray exif("Exif\0\0", 6);
  exif += QByteArray("MM\0\x2A\0\0\0\x08", 8);        // header, directory at offset 8
  exif += QByteArray("\0\x01", 2);                    // one entry
  exif += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);  // Orientation, SHORT, one value
  exif += char(0), exif += char(orientation), exif += QByteArray(2, 0);
  exif += QByteArray(4, 0);  // no next directory
  const int length = int(exif.size()) + 2;
  QByteArray segment("\xFF\xE1", 2);
  segment += char(length >> 8), segment += char(length & 0xFF);
  return jpeg.left(2) + segment + exif + jpeg.mid(2);
}
