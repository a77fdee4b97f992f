#pragma once

#include <QByteArray>
#include <QColorSpace>
#include <QImage>

#include "platform/picture/png_encoder.h"
#include "tests/platform/picture/png_crc.h"

// One chunk of a PNG: its length, type, data and checksum.
inline QByteArray PngChunk(const QByteArray& type, const QByteArray& data) {
  const auto bigEndian = [](quint32 v) {
    const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
  };
  return bigEndian(quint32(data.size())) + type + data + bigEndian(Crc32(type + data));
}

// An opaque PNG of `image` with the given chunks right after its header, as colour-managed tools
// write their profiles (iCCP) or primaries and gamma (cHRM, gAMA).
inline QByteArray PngWithChunks(const QImage& image, const QByteArray& chunks) {
  const QByteArray png = EncodePng(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  return png.left(33) + chunks + png.mid(33);
}

// The iCCP chunk of an ICC profile: its name, compression method 0 and the zlib stream.
inline QByteArray IccpChunk(const QByteArray& profile) {
  return PngChunk("iCCP", QByteArray("profile\0\0", 9) + qCompress(profile).mid(4));
}

// A profile no colour transform can use: Adobe RGB's, declaring CMYK data.
inline QByteArray CmykProfile() {
  QByteArray profile = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
  profile.replace(16, 4, "CMYK");
  return profile;
}
