#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QStringList>
#include <QtEndian>

// The entries of an .icns file, walked by hand: "type:side" for each, its side read from the
// PNG it holds. A header that is not "icns" with the file's length, or an entry that is no
// PNG, fails the test and ends the list there.
inline QStringList IcnsEntries(const QByteArray& icns) {
  QStringList entries;
  EXPECT_EQ(icns.left(4), QByteArray("icns"));
  if (icns.size() < 8) return entries;
  EXPECT_EQ(qFromBigEndian<quint32>(icns.constData() + 4), quint32(icns.size()));
  for (qsizetype at = 8; at + 8 <= icns.size();) {
    const quint32 length = qFromBigEndian<quint32>(icns.constData() + at + 4);
    QImage image;
    if (length < 8 || !image.loadFromData(icns.mid(at + 8, qsizetype(length) - 8), "PNG")) {
      ADD_FAILURE() << "entry " << icns.mid(at, 4).toStdString() << " at " << at << " holds no PNG";
      break;
    }
    entries << QStringLiteral("%1:%2").arg(QString::fromLatin1(icns.mid(at, 4))).arg(image.width());
    at += qsizetype(length);
  }
  return entries;
}
