// Component text as the vector page takes it: read into a live tree, then, when the root is a
// control, laid out and painted as an export does (Fit at an icon size, Cut at a launch-image
// proportion), at small sizes so that each run stays quick. Whatever the text, the reader
// either builds a tree or fails with one of its messages, and painting stays bounded.
#include <QGuiApplication>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/icon_converter.h"
#include "platform/controls/control.h"
#include "platform/core/exception.h"
#include "platform/picture/bitmap.h"
#include "vector/component_helper.h"
#include "vector/registration.h"

namespace {

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// With VANTELO_FUZZ_VERBOSE set, says how far an input got, for looking into one.
void Tell(const char* stage, const QString& message) {
  if (qEnvironmentVariableIsSet("VANTELO_FUZZ_VERBOSE"))
    std::fprintf(stderr, "%s: %s\n", stage, message.toUtf8().constData());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!qEnvironmentVariableIsSet("VANTELO_FUZZ_VERBOSE")) qInstallMessageHandler(Quiet);
  // Painting text needs the application's font database; the object lives for the process.
  static QGuiApplication app(*argc, *argv);
  RegisterVectorClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  std::unique_ptr<TComponent> root;
  try {
    root = TComponentHelper::CreateFromDfmString(text);
  } catch (const Exception& e) {
    if (e.Message().isEmpty()) std::abort();
    Tell("reading", e.Message());
    return 0;
  }
  if (!root) std::abort();
  auto* control = dynamic_cast<TControl*>(root.get());
  if (!control) return 0;
  try {
    control->SetAlign(TAlignLayout::None);
    control->SetWidth(29);
    control->SetHeight(29);
    const std::unique_ptr<TBitmap> fit = control->MakeScreenshot();
    if (fit->Width() != 29 || fit->Height() != 29) std::abort();
    const std::unique_ptr<TBitmap> cut = TIconConverter::ResizeAndCut(*control, 32, 48);
    if (cut->Width() != 32 || cut->Height() != 48) std::abort();
    Tell("painted", root->ClassName());
  } catch (const Exception& e) {
    // A drawing may be refused at a size (for example a screenshot beyond the memory limit).
    Tell("painting", e.Message());
  }
  return 0;
}
