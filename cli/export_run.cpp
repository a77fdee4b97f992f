#include "cli/export_run.h"

#include <malloc.h>

#include <QGuiApplication>
#include <QThreadPool>

#include "engine/export_targets.h"
#include "platform/core/exception.h"
#include "platform/core/file_writer.h"
#include "platform/picture/bitmap.h"

std::unique_ptr<QCoreApplication> StartQt(int& argc, char** argv, bool gui) {
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) QTextStream(stderr) << message << Qt::endl;
  });
  if (!gui) return std::make_unique<QCoreApplication>(argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  return std::make_unique<QGuiApplication>(argc, argv);
}

void KeepLargeBlocks() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

int RunOnPool(QTextStream& out, QTextStream& err, const std::function<int()>& run,
              const std::function<void()>& tick) {
  const auto guarded = [&]() -> int {
    try {
      return run();
    } catch (const Exception& e) {
      out.flush();
      err << "vantelo-export: " << ErrorBoxText(e.Message()) << Qt::endl;
    } catch (const std::exception& e) {  // such as memory running out
      out.flush();
      err << "vantelo-export: " << ErrorBoxText(QString::fromUtf8(e.what())) << Qt::endl;
    }
    return 1;
  };
  int status = 1;
  QThreadPool::globalInstance()->start([&] { status = guarded(); });
  while (!QThreadPool::globalInstance()->waitForDone(100))
    if (tick) tick();
  return status;
}

void WriteSheet(std::optional<TPreviewSheet>& sheet, const QString& fileName) {
  TBitmap picture;
  picture.SetImage(sheet->Render());
  // The pictures it shows are let go, and given back to the system (the allocator would keep
  // them for pictures to come), before the sheet is encoded; the encoder lets go of the sheet
  // itself once it is filtered, before the file is compressed.
  sheet.reset();
  malloc_trim(0);
  WriteWholeFile(fileName, picture.EncodeAndEmpty(fileName));
}

void ShowOnSheet(std::optional<TPreviewSheet>& sheet, TWriteEvents& events) {
  if (!sheet) return;
  events.OnSetBegins = [&sheet](const TPlannedSet& set) {
    sheet->AddSection(
        set.Name, set.Name == TargetName(TExportTarget::Splash) ? TPreviewSheet::ReducedSide : 0);
  };
  events.OnPicture = [&sheet](const QString& label, const QImage& picture) {
    sheet->Add(label, picture);
  };
}
