// Decoding, each resampling route, Cut and PNG encoding, on the real inputs.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

#include "bench/bench_inputs.h"
#include "engine/icon_converter.h"
#include "platform/picture/bitmap.h"
#include "platform/picture/png_encoder.h"

namespace {

const QString kPhoto = QStringLiteral("photo.jpg");  // 2560 x 1600
const QString kIcon = QStringLiteral("icon.png");    // 1024 x 1024 with transparency

void BM_Decode(benchmark::State& state, const QString& name) {
  const QString path = BenchInput(name);
  if (BenchPicture(state, name).IsEmpty()) return;
  for (auto _ : state) {
    TBitmap bitmap;
    bitmap.LoadFromFile(path);
    benchmark::DoNotOptimize(bitmap.Image().constBits());
  }
}
BENCHMARK_CAPTURE(BM_Decode, photo, kPhoto)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, icon, kIcon)->Unit(benchmark::kMillisecond);

// A 1024 px RGBA picture (smooth ramps and edges, as an icon is) as a PNG file of our encoder:
// plain, as nearly every source is, and tagged with a gamma and primaries (cHRM, gAMA), which
// are converted to sRGB while decoding. Made here, so it needs no input.
QByteArray GeneratedPng(bool tagged) {
  QImage image(1024, 1024, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y,
                     qPremultiply(qRgba(x / 4, y / 4, (x ^ y) & 0xFF, (x + y) < 1800 ? 255 : 96)));
  const QByteArray png = EncodePng(image);
  if (!tagged) return png;
  const auto chunk = [](const QByteArray& type, const QByteArray& body) {
    QByteArray bytes(4, '\0');
    qToBigEndian(quint32(body.size()), bytes.data());
    bytes += type + body;
    QByteArray crc(4, '\0');
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData() + 4),
                               uInt(bytes.size() - 4))),
                 crc.data());
    return bytes + crc;
  };
  QByteArray chromaticities, gamma(4, '\0');
  for (quint32 v : {31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u}) {
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    chromaticities += b;
  }
  qToBigEndian(quint32(45455), gamma.data());
  return png.left(33) + chunk("cHRM", chromaticities) + chunk("gAMA", gamma) + png.mid(33);
}
void BM_DecodeGenerated(benchmark::State& state) {
  const QByteArray png = GeneratedPng(state.range(0) == 1);
  for (auto _ : state) {
    TBitmap bitmap;
    bitmap.LoadFromData(png, "png");
    benchmark::DoNotOptimize(bitmap.Image().constBits());
  }
}
// 0: plain, 1: tagged.
BENCHMARK(BM_DecodeGenerated)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reduction by area averaging: the photo to the width of the widest launch image.
void BM_ResizeReduce(benchmark::State& state) {
  const TBitmap& photo = BenchPicture(state, kPhoto);
  if (photo.IsEmpty()) return;
  for (auto _ : state) {
    TBitmap work;
    work.CopyFromBitmap(photo);
    work.Resize(2208, 1380);
  }
}
BENCHMARK(BM_ResizeReduce)->Unit(benchmark::kMillisecond);

// Enlargement by cubic interpolation: the photo to cover the tallest launch image.
void BM_ResizeEnlarge(benchmark::State& state) {
  const TBitmap& photo = BenchPicture(state, kPhoto);
  if (photo.IsEmpty()) return;
  for (auto _ : state) {
    TBitmap work;
    work.CopyFromBitmap(photo);
    work.Resize(3277, 2048);
  }
}
BENCHMARK(BM_ResizeEnlarge)->Unit(benchmark::kMillisecond);

// The icon list's Fit cascade: each size made from the one before, from the 1024 px icon.
void BM_FitCascade(benchmark::State& state) {
  const TBitmap& icon = BenchPicture(state, kIcon);
  if (icon.IsEmpty()) return;
  const TImageSizes sizes = TImageSizesHelper::Create(IconSizes());
  for (auto _ : state) {
    TBitmap work;
    work.CopyFromBitmap(icon);
    for (const TImageSize& size : sizes) work.Resize(size.Width, size.Height);
  }
}
BENCHMARK(BM_FitCascade)->Unit(benchmark::kMillisecond);

// Cut of the photo for one launch size (argument: index in the list).
void BM_Cut(benchmark::State& state) {
  const TBitmap& photo = BenchPicture(state, kPhoto);
  if (photo.IsEmpty()) return;
  const TImageSize size = TImageSize::Create(LaunchImageSizes()[int(state.range(0))]);
  state.SetLabel(size.ToString().toStdString());
  for (auto _ : state)
    benchmark::DoNotOptimize(TIconConverter::ResizeAndCut(photo, size.Width, size.Height));
}
BENCHMARK(BM_Cut)->DenseRange(0, 17)->Unit(benchmark::kMillisecond);

// All 18 Cut pictures of the photo, without saving.
void BM_CutAll(benchmark::State& state) {
  const TBitmap& photo = BenchPicture(state, kPhoto);
  if (photo.IsEmpty()) return;
  const TImageSizes sizes = TImageSizesHelper::Create(LaunchImageSizes());
  for (auto _ : state)
    for (const TImageSize& size : sizes)
      benchmark::DoNotOptimize(TIconConverter::ResizeAndCut(photo, size.Width, size.Height));
}
BENCHMARK(BM_CutAll)->Unit(benchmark::kMillisecond);

// The pictures that the encoder sees: a large launch image of the photo and the largest icon.
const TBitmap& EncodeInput(benchmark::State& state, bool photo) {
  static TBitmap photoCut, iconFit;
  TBitmap& target = photo ? photoCut : iconFit;
  if (target.IsEmpty()) {
    const TBitmap& source = BenchPicture(state, photo ? kPhoto : kIcon);
    if (source.IsEmpty()) return target;
    if (photo) {
      target.CopyFromBitmap(*TIconConverter::ResizeAndCut(source, 2208, 1242));
    } else {
      target.CopyFromBitmap(source);
      target.Resize(180, 180);
    }
  }
  return target;
}

// Argument 0: photo (1) or icon (0); 1: level (0: the encoder's own choice by the picture's kind
// and size); 2: filter (TPngFilter).
void BM_EncodePng(benchmark::State& state) {
  const TBitmap& input = EncodeInput(state, state.range(0) == 1);
  if (input.IsEmpty()) return;
  const TPngOptions options{int(state.range(1)), TPngFilter(state.range(2))};
  qsizetype bytes = 0;
  for (auto _ : state) bytes = EncodePng(input.Image(), options).size();
  state.counters["bytes"] = double(bytes);
  state.counters["MB/s"] = benchmark::Counter(double(input.Width()) * input.Height() * 4,
                                              benchmark::Counter::kIsIterationInvariantRate,
                                              benchmark::Counter::kIs1000);
}
BENCHMARK(BM_EncodePng)
    ->ArgsProduct({{1, 0}, {0, 1, 3, 4, 5, 6, 7, 9, 12}, {int(TPngFilter::Adaptive)}})
    ->ArgsProduct({{1, 0}, {4}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMillisecond);

// A launch screen of a flat colour with the icon in the middle (as the web startup images of
// an iPhone 16 Pro Max: 1320 x 2868, the logo 576 px): most of its rows repeat the one above.
void BM_EncodeFlatBands(benchmark::State& state) {
  static QImage screen;
  if (screen.isNull()) {
    const TBitmap& icon = BenchPicture(state, kIcon);
    if (icon.IsEmpty()) return;
    screen = QImage(1320, 2868, QImage::Format_ARGB32_Premultiplied);
    screen.fill(QColor(0xF2, 0xF2, 0xF7));
    QPainter(&screen).drawImage(QRect((1320 - 576) / 2, (2868 - 576) / 2, 576, 576), icon.Image());
  }
  qsizetype bytes = 0;
  for (auto _ : state) bytes = EncodePng(screen).size();
  state.counters["bytes"] = double(bytes);
  state.counters["MB/s"] = benchmark::Counter(double(screen.width()) * screen.height() * 4,
                                              benchmark::Counter::kIsIterationInvariantRate,
                                              benchmark::Counter::kIs1000);
}
BENCHMARK(BM_EncodeFlatBands)->Unit(benchmark::kMillisecond);

// The same launch screen given as its bands (the colour's row repeated, the logo's rows, the
// colour's row again), as the web startup images are made: its flat rows are neither made nor
// read.
void BM_EncodeFlatBandsGivenAsBands(benchmark::State& state) {
  const TBitmap& icon = BenchPicture(state, kIcon);
  if (icon.IsEmpty()) return;
  QImage colour(1320, 1, QImage::Format_ARGB32_Premultiplied);
  colour.fill(QColor(0xF2, 0xF2, 0xF7));
  QImage logo(1320, 576, QImage::Format_ARGB32_Premultiplied);
  logo.fill(QColor(0xF2, 0xF2, 0xF7));
  QPainter(&logo).drawImage(QRect((1320 - 576) / 2, 0, 576, 576), icon.Image());
  const int above = (2868 - 576) / 2, below = 2868 - 576 - above;
  qsizetype bytes = 0;
  for (auto _ : state)
    bytes = EncodePng({{colour, above - 1}, {logo, 0}, {colour, below - 1}}).size();
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_EncodeFlatBandsGivenAsBands)->Unit(benchmark::kMillisecond);

// A large drawing without flat bands: the icon at 1024 px, as the store icons and the launch
// sets cut from a drawing are.
void BM_EncodeLargeDrawing(benchmark::State& state) {
  const TBitmap& icon = BenchPicture(state, kIcon);
  if (icon.IsEmpty()) return;
  qsizetype bytes = 0;
  for (auto _ : state) bytes = EncodePng(icon.Image()).size();
  state.counters["bytes"] = double(bytes);
  state.counters["MB/s"] = benchmark::Counter(double(icon.Width()) * icon.Height() * 4,
                                              benchmark::Counter::kIsIterationInvariantRate,
                                              benchmark::Counter::kIs1000);
}
BENCHMARK(BM_EncodeLargeDrawing)->Unit(benchmark::kMillisecond);

// Qt's own PNG writer at its default settings, for comparison.
void BM_EncodeQt(benchmark::State& state) {
  const TBitmap& input = EncodeInput(state, state.range(0) == 1);
  if (input.IsEmpty()) return;
  qsizetype bytes = 0;
  for (auto _ : state) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(input.Image().convertToFormat(QImage::Format_ARGB32));
    bytes = buffer.size();
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_EncodeQt)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Saving one large launch image to disk, end to end.
void BM_SaveToFile(benchmark::State& state) {
  const TBitmap& input = EncodeInput(state, true);
  if (input.IsEmpty()) return;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("2208 1242.png"));
  for (auto _ : state) input.SaveToFile(file);
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
