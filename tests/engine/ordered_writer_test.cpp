// Files are encoded on workers and written there too, each only once every file before it is
// on disk: a failure, whether a file fails to encode or to be written, must keep the files
// before it and write none after it, however fast the later ones are encoded.
#include "engine/ordered_writer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

QStringList FilesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(OrderedWriter, AFailureKeepsTheFilesBeforeItAndWritesNoneAfter) {
  struct TCase {
    const char* Name;
    bool EncodingFails;  // else writing fails: a folder stands where file 2 goes
  };
  for (const TCase& c : {TCase{"encoding", true}, TCase{"writing", false}}) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir dir;
    const auto path = [&](int i) { return dir.filePath(QStringLiteral("f%1").arg(i)); };
    if (!c.EncodingFails) {
      ASSERT_TRUE(QDir().mkpath(path(2)));
    }
    QStringList announced;
    EXPECT_THROW(TOrderedWriter::Run([&](TOrderedWriter& writer) {
                   for (int i = 0; i < 6; ++i) {
                     const bool fails = c.EncodingFails && i == 2;
                     writer.Add(
                         [i, fails] {
                           if (fails) {
                             // Slow to fail, so that the files after it are encoded first.
                             std::this_thread::sleep_for(std::chrono::milliseconds(50));
                             throw std::runtime_error("cannot encode");
                           }
                           return QByteArray::number(i);
                         },
                         1, path(i), [&, i] { announced << QStringLiteral("f%1").arg(i); });
                   }
                 }),
                 std::exception);
    EXPECT_EQ(announced, QStringList({"f0", "f1"}));
    EXPECT_EQ(FilesIn(dir.path()),
              c.EncodingFails ? QStringList({"f0", "f1"}) : QStringList({"f0", "f1", "f2"}));
  }
}

TEST(OrderedWriter, WritesEveryFileAndAnnouncesThemInOrder) {
  QTemporaryDir dir;
  QStringList announced, expected;
  TOrderedWriter::Run([&](TOrderedWriter& writer) {
    for (int i = 0; i < 12; ++i) {
      const QString name = QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0'));
      expected << name;
      // Later files encode faster than earlier ones, and some are large enough to wait for.
      writer.Add(
          [i] {
            std::this_thread::sleep_for(std::chrono::milliseconds(12 - i));
            return QByteArray(1000, char('a' + i));
          },
          i % 3 ? 1 : qint64(5) << 20, dir.filePath(name), [&, name] { announced << name; });
    }
  });
  EXPECT_EQ(announced, expected);
  EXPECT_EQ(FilesIn(dir.path()), expected);
  QFile last(dir.filePath(QStringLiteral("f11")));
  ASSERT_TRUE(last.open(QIODevice::ReadOnly));
  EXPECT_EQ(last.readAll(), QByteArray(1000, 'l'));
}

}  // namespace
