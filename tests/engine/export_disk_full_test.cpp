// An export whose disk fills part-way: the files written before stay whole, the good picture
// already on disk under the failing name is kept, nothing later is written and no temporary
// file is left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "engine/icon_converter.h"
#include "platform/core/exception.h"
#include "platform/picture/bitmap.h"
#include "tests/engine/written_files.h"

namespace {

TEST(ExportDiskFull, EarlierFilesStayAndTheFailingOneKeepsItsOldPicture) {
  QTemporaryDir dir;
  // Pixels that compress badly, so that the file size follows the picture size.
  QImage image(400, 400, QImage::Format_ARGB32);
  quint32 state = 7;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, 0xFF000000 | (state *= 69069u));
  TBitmap source;
  source.SetImage(image);
  const QString old = dir.filePath(QStringLiteral("300 300.png"));
  QImage(8, 8, QImage::Format_ARGB32).save(old);
  const QByteArray oldBytes = Contents(old);

  TIconConverter converter;
  converter.SetSource(&source);
  converter.SetResizeType(TResizeType::Cut);
  converter.SetOutputResolutions({{30, 30}, {300, 300}, {20, 20}});
  converter.SetOutputDir(dir.path());

  // A file size limit stops writing at 64 KB as a full disk would: the 30 x 30 picture fits,
  // the 300 x 300 one does not.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 64 * 1024;
  const auto oldSignal = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  QString message;
  try {
    ApplySet(converter.OutputDir(), converter.PlanSet({}), {});
  } catch (const Exception& e) {
    message = e.Message();
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldSignal);

  EXPECT_TRUE(message.startsWith(QStringLiteral("Saving bitmap failed.\n")))
      << message.toStdString();
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            QStringList({QStringLiteral("30 30.png"), QStringLiteral("300 300.png")}));
  EXPECT_EQ(QImage(dir.filePath(QStringLiteral("30 30.png"))).size(), QSize(30, 30));
  EXPECT_EQ(Contents(old), oldBytes);
}

}  // namespace
