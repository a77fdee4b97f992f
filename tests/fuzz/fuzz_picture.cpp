// Picture bytes through the loading path of the image boxes (TBitmap::LoadFromFile), then
// through the resampling every export starts with. Whatever the bytes, loading either gives a
// picture within the canvas limit or fails with the loading message and keeps the old picture.
#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "platform/core/exception.h"
#include "platform/picture/bitmap.h"

namespace {

// The decoders a user can reach by naming a file; bytes that no decoder claims go to one of
// them chosen by their length, so every decoder sees hostile bytes too.
const char* const kExtensions[] = {"png",  "jpg", "gif", "bmp", "tif",  "ico",  "tga",
                                   "webp", "svg", "ppm", "xpm", "icns", "wbmp", "mng"};

QByteArray ExtensionFor(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  const QByteArray sniffed = QImageReader::imageFormat(&buffer);
  if (!sniffed.isEmpty()) return sniffed == "jpeg" ? QByteArray("jpg") : sniffed;
  return kExtensions[static_cast<size_t>(bytes.size()) % std::size(kExtensions)];
}

void Check(bool condition) {
  if (!condition) std::abort();
}

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

// The decoders' own complaints about broken files would drown the fuzzer's report.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!qEnvironmentVariableIsSet("VANTELO_FUZZ_VERBOSE")) qInstallMessageHandler(Quiet);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString path = QDir::tempPath() + QStringLiteral("/vantelo_fuzz_picture_%1.%2")
                                              .arg(QCoreApplication::applicationPid())
                                              .arg(QString::fromLatin1(ExtensionFor(bytes)));
  {
    QFile file(path);
    Check(file.open(QIODevice::WriteOnly));
    Check(file.write(bytes) == bytes.size());
  }
  TBitmap bitmap(3, 2);
  try {
    bitmap.LoadFromFile(path);
  } catch (const EInvalidGraphic& e) {
    Check(e.Message() == QStringLiteral("Loading bitmap failed (") + path + QStringLiteral(")."));
    Check(bitmap.Width() == 3 && bitmap.Height() == 2);
    QFile::remove(path);
    return 0;
  }
  QFile::remove(path);
  Check(!bitmap.IsEmpty());
  Check(bitmap.Width() <= TBitmap::MaxCanvasSide && bitmap.Height() <= TBitmap::MaxCanvasSide);
  // An odd, small target keeps the run fast and still crosses every resampling branch.
  bitmap.Resize(7, 5);
  Check(bitmap.Width() == 7 && bitmap.Height() == 5);
  return 0;
}
