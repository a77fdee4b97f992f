// The Platforms page's redraw: every platform view at the page's preview side after one padding
// change, for a 1024 px picture (through the smaller proxy bitmap the page passes), the
// program's SVG icon and the sample drawing.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>

#include "engine/platform_views.h"
#include "engine/target_exporter.h"
#include "platform/core/object.h"
#include "platform/picture/bitmap.h"
#include "vector/registration.h"
#include "vector/source_file.h"

namespace {

constexpr int kSide = 128;   // a preview's side on the page
constexpr int kProxy = 256;  // the proxy bitmap's side, about twice the preview's

// A 1024 px icon (a rounded tile with a disc) reduced to the proxy, as the page does once.
std::unique_ptr<TBitmap> Proxy() {
  QImage image(1024, 1024, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(40, 120, 200));
  painter.drawRoundedRect(QRectF(64, 64, 896, 896), 180, 180);
  painter.setBrush(QColor(250, 200, 60));
  painter.drawEllipse(QPointF(512, 512), 300, 300);
  painter.end();
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetImage(image);
  bitmap->Resize(kProxy, kProxy);
  return bitmap;
}

void Redraw(benchmark::State& state, TObject* source) {
  TTargetExporter exporter;
  exporter.SetSource(source);
  TTargetOptions options;
  int step = 0;
  for (auto _ : state) {
    options.Padding = (step++ % 30) / 100.0;  // one slider move
    exporter.SetOptions(options);
    for (const TPlatformViewData& view : PlatformViews())
      benchmark::DoNotOptimize(PreviewPlatform(exporter, view.View, kSide));
  }
}

void BM_PreviewsPng(benchmark::State& state) {
  const auto proxy = Proxy();
  Redraw(state, proxy.get());
}
BENCHMARK(BM_PreviewsPng)->Unit(benchmark::kMillisecond);

void BM_PreviewsSvg(benchmark::State& state) {
  const auto svg = LoadSourceFile(QStringLiteral(VANTELO_SOURCE_DIR "/resources/icon/vantelo.svg"));
  Redraw(state, svg.get());
}
BENCHMARK(BM_PreviewsSvg)->Unit(benchmark::kMillisecond);

void BM_PreviewsDrawing(benchmark::State& state) {
  const auto drawing =
      LoadSourceFile(QStringLiteral(VANTELO_SOURCE_DIR "/resources/drawings/sample_drawing.txt"));
  Redraw(state, drawing.get());
}
BENCHMARK(BM_PreviewsDrawing)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  RegisterVectorClasses();
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
