// Reading component text and rendering drawings: a large drawing of a few thousand paths, and
// screenshots of the converted SVG icon at an icon size and a launch size.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <cstring>

#include "bench/bench_inputs.h"
#include "platform/controls/control.h"
#include "vector/component_helper.h"
#include "vector/registration.h"

namespace {

// A drawing like the ones the program exports, with `paths` closed outlines of cubic segments
// (eight records each), each with its own position, size and colour.
QString LargeDrawing(int paths) {
  QString text = QStringLiteral(
      "object Root: TLayout\n  Size.Width = 1000\n  Size.Height = 1000\n"
      "  Size.PlatformDefault = False\n  object ViewBox: TLayout\n    Align = Fit\n"
      "    Size.Width = 1000\n    Size.Height = 1000\n    Size.PlatformDefault = False\n");
  for (int i = 0; i < paths; ++i) {
    const float cx = float(i % 50) * 20 + 10, cy = float(i / 50 % 50) * 20 + 10;
    const float pts[8][3] = {{0, cx - 8, cy}, {2, cx - 8, cy - 8}, {2, cx + 8, cy - 8},
                             {2, cx + 8, cy}, {2, cx + 8, cy + 8}, {2, cx - 8, cy + 8},
                             {2, cx - 8, cy}, {3, cx - 8, cy}};
    QByteArray blob(4 + 8 * 12, Qt::Uninitialized);
    const qint32 count = 8;
    std::memcpy(blob.data(), &count, 4);
    for (int k = 0; k < 8; ++k) {
      const quint32 kind = quint32(pts[k][0]);
      std::memcpy(blob.data() + 4 + k * 12, &kind, 4);
      std::memcpy(blob.data() + 8 + k * 12, &pts[k][1], 4);
      std::memcpy(blob.data() + 12 + k * 12, &pts[k][2], 4);
    }
    text += QStringLiteral(
                "    object TPath\n      Align = Scale\n      Data.Path = {%1}\n"
                "      Fill.Color = x%2\n      HitTest = False\n      Position.X = %3\n"
                "      Position.Y = %4\n      Size.Width = 16\n      Size.Height = 16\n"
                "      Size.PlatformDefault = False\n      Stroke.Kind = None\n"
                "      WrapMode = Stretch\n    end\n")
                .arg(QString::fromLatin1(blob.toHex().toUpper()))
                .arg(0xFF000000u | (quint32(i) * 2654435761u >> 8), 8, 16, QLatin1Char('0'))
                .arg(cx - 8)
                .arg(cy - 8);
  }
  return text + QStringLiteral("  end\nend\n");
}

void BM_ReadDrawing(benchmark::State& state) {
  const QString text = LargeDrawing(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(TComponentHelper::CreateFromDfmString(text));
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ReadDrawing)->Arg(3000)->Unit(benchmark::kMillisecond);

// The converted SVG icon (bench/fetch_inputs.sh and compare.sh make it), or the large drawing.
std::unique_ptr<TComponent> LoadDrawing(benchmark::State& state, bool large) {
  if (large) return TComponentHelper::CreateFromDfmString(LargeDrawing(3000));
  QFile file(BenchInput(QStringLiteral("icon_drawing.txt")));
  if (!file.open(QIODevice::ReadOnly)) {
    state.SkipWithError("icon_drawing.txt missing: run bench/compare.sh once");
    return nullptr;
  }
  return TComponentHelper::CreateFromDfmString(QString::fromUtf8(file.readAll()));
}

// Argument 0: side in pixels; 1: the large drawing (1) or the icon (0).
void BM_Screenshot(benchmark::State& state) {
  const auto root = LoadDrawing(state, state.range(1) == 1);
  auto* control = dynamic_cast<TControl*>(root.get());
  if (!control) return;
  const float side = float(state.range(0));
  control->SetWidth(side);
  control->SetHeight(side);
  for (auto _ : state) benchmark::DoNotOptimize(control->MakeScreenshot());
}
BENCHMARK(BM_Screenshot)->ArgsProduct({{180, 2048}, {0, 1}})->Unit(benchmark::kMillisecond);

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
