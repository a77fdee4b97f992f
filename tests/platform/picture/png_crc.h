#pragma once

#include <QByteArray>

// The CRC-32 that PNG chunks carry over their type and data, for tests that build chunks.
inline quint32 Crc32(const QByteArray& data) {
  quint32 crc = 0xFFFFFFFF;
  for (char ch : data) {
    crc ^= quint8(ch);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}
