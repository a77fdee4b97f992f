#pragma once

#include <QByteArray>
#include <QtEndian>
#include <cstring>
#include <vector>

#include "platform/controls/graphics.h"

// Path data in its stored form, for tests that write drawings: a little-endian count, then
// each point as kind, X and Y, with a four-byte (recordSize 12) or one-byte (9) kind.

inline QByteArray Int32Bytes(qint32 v) {
  QByteArray b(4, 0);
  qToLittleEndian(v, b.data());
  return b;
}

inline QByteArray PathBlock(const std::vector<TPathData::TPathPoint>& points, int recordSize) {
  auto float32 = [](double v) {
    const float f = static_cast<float>(v);
    qint32 bits;
    std::memcpy(&bits, &f, 4);
    return Int32Bytes(bits);
  };
  QByteArray block = Int32Bytes(static_cast<qint32>(points.size()));
  for (const auto& p : points) {
    block += recordSize == 9 ? QByteArray(1, static_cast<char>(p.Kind))
                             : Int32Bytes(static_cast<qint32>(p.Kind));
    block += float32(p.Point.x()) + float32(p.Point.y());
  }
  return block;
}
