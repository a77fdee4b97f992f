// SVG bytes through the loading path of the image boxes and vantelo-export (TSvgImage), then
// drawn as the exports draw them: fitted at an icon size and covered and cut at a launch size.
// Whatever the bytes, loading either gives a document that draws at both, or fails with the
// loading message and keeps the old document.
#include <QByteArray>
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/icon_converter.h"
#include "platform/core/exception.h"
#include "vector/svg_image.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (!qEnvironmentVariableIsSet("VANTELO_FUZZ_VERBOSE")) qInstallMessageHandler(Quiet);
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  static const QByteArray kOld =
      "<svg xmlns='http://www.w3.org/2000/svg' width='3' height='2'><rect width='3' height='2'/>"
      "</svg>";
  TSvgImage svg;
  svg.LoadFromData(kOld, QStringLiteral("old.svg"));
  try {
    svg.LoadFromData(bytes, QStringLiteral("fuzz.svg"));
  } catch (const EInvalidGraphic& e) {
    Check(e.Message() == QStringLiteral("Loading bitmap failed (fuzz.svg)."));
    Check(svg.NaturalSize() == QSizeF(3, 2));
    return 0;
  }
  const QSizeF natural = svg.NaturalSize();
  Check(natural.width() > 0 && natural.height() > 0);
  Check(svg.Width() <= TBitmap::MaxCanvasSide && svg.Height() <= TBitmap::MaxCanvasSide);
  // Odd, small targets keep the run fast and still cross the fitting and cutting branches.
  svg.SetBounds(0, 0, 29, 17);
  // A document the renderer fails on at a size is reported as the loader reports it.
  try {
    Check(svg.MakeScreenshot()->Width() == 29);
    Check(TIconConverter::ResizeAndCut(svg, 20, 30)->Height() == 30);
  } catch (const EInvalidGraphic& e) {
    Check(e.Message() == QStringLiteral("Loading bitmap failed (fuzz.svg)."));
  }
  return 0;
}
