#include "cli/failure_reasons.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <cerrno>
#include <cstring>

#include "platform/core/exception.h"
#include "platform/picture/bitmap.h"
#include "platform/picture/picture_check.h"
#include "vector/icon_bundle_image.h"
#include "vector/svg_image.h"

QString SourceFailureReason(const QString& fileName, const QString& role, const Exception& e) {
  if (const auto* bundle = dynamic_cast<const EIconBundleRefused*>(&e))
    return QStringLiteral("the %1 is refused as an icon bundle: %2").arg(role, bundle->Reason());
  if (const auto* svg = dynamic_cast<const ESvgRefused*>(&e)) {
    if (svg->Reason().startsWith(u"not "))  // not found or not readable
      return QStringLiteral("the %1 is %2").arg(role, svg->Reason());
    return QStringLiteral("the %1 is refused as an SVG document: %2").arg(role, svg->Reason());
  }
  const QFileInfo info(fileName);
  if (info.isDir()) return QStringLiteral("the %1 is a folder, not a file").arg(role);
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return QStringLiteral("the %1 is %2: %3")
        .arg(role, info.exists() ? QStringLiteral("not readable") : QStringLiteral("not found"),
             file.errorString());
  if (file.size() == 0) return QStringLiteral("the %1 is an empty file").arg(role);
  // The decoder goes by the file's ending, as the loader's does.
  const QByteArray format = info.suffix().toLower().toLatin1();
  if (format.isEmpty() || !QImageReader::supportedImageFormats().contains(format))
    return QStringLiteral(
               "the %1 is not a picture, an SVG document or a drawing: \"%2\" is no picture "
               "format, and the text does not start as a drawing's does (object, inherited or "
               "inline)")
        .arg(role, format.isEmpty() ? QStringLiteral("(no ending)") : u'.' + info.suffix());
  const QByteArray bytes = file.readAll();
  const QString kind = QString::fromLatin1(format.toUpper());
  if (PictureIsDecompressionBomb(bytes, qint64(TBitmap::MaxCanvasSide) * TBitmap::MaxCanvasSide))
    return QStringLiteral(
               "the %1 is refused as a decompression bomb: its %2 header promises more than "
               "%3 x %3 pixels from %4 compressed bytes")
        .arg(role, kind)
        .arg(TBitmap::MaxCanvasSide)
        .arg(bytes.size());
  if (!PictureLooksWhole(format, bytes))
    return QStringLiteral("the %1 is not a whole %2 picture: it is cut short or broken")
        .arg(role, kind);
  file.seek(0);
  QImageReader reader(&file, format);
  if (reader.read().isNull())
    return QStringLiteral("the %1 is not a readable %2 picture: the %2 reader says \"%3\"")
        .arg(role, kind, reader.errorString());
  return QStringLiteral("the %1 could not be decoded as a %2 picture").arg(role, kind);
}

QString DrawingFailureReason(const Exception& e, bool rootIsNoControl) {
  if (rootIsNoControl)
    return QStringLiteral("the drawing's first object is no control, so there is nothing to draw");
  return QStringLiteral("the drawing's reader stopped: %1").arg(e.Message());
}

QString CreateFolder(const QString& path) {
  const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  if (QFileInfo(absolute).isDir()) return {};
  // Each missing folder from the top, so that the reason is the system's own.
  const QStringList parts = absolute.split(u'/', Qt::SkipEmptyParts);
  QString at;
  for (const QString& part : parts) {
    at += u'/' + part;
    if (::mkdir(QFile::encodeName(at).constData(), 0777) == 0) continue;
    const int error = errno;
    if (error == EEXIST && QFileInfo(at).isDir()) continue;
    return QStringLiteral("the output folder %1 cannot be created: %2")
        .arg(at, error == EEXIST ? QStringLiteral("a file of that name is in the way")
                                 : QString::fromLocal8Bit(std::strerror(error)));
  }
  return {};
}

QString ExportFailureReason(const Exception& e) {
  if (const auto* svg = dynamic_cast<const ESvgRefused*>(&e)) return svg->Reason();
  if (dynamic_cast<const EStreamError*>(&e))
    return QStringLiteral(
        "a file could not be written into the output folder (the system's reason ends the line "
        "above): make it writable, free some room or move what is in the way");
  if (dynamic_cast<const EOutOfMemory*>(&e))
    return QStringLiteral("memory ran out while making a picture");
  if (dynamic_cast<const EInvalidGraphic*>(&e))
    return QStringLiteral(
        "a picture could not be encoded or its file not completed; the disk may be full");
  return QStringLiteral("the export stopped at the file after the last one printed");
}
