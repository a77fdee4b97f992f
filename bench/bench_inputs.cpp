#include "bench/bench_inputs.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <map>
#include <memory>

QString BenchInput(const QString& name) {
  const QByteArray dir = qgetenv("VANTELO_BENCH_INPUTS");
  return (dir.isEmpty() ? QStringLiteral(VANTELO_BENCH_INPUTS) : QString::fromLocal8Bit(dir)) +
         u'/' + name;
}

const TBitmap& BenchPicture(benchmark::State& state, const QString& name) {
  static std::map<QString, std::unique_ptr<TBitmap>> cache;
  auto& bitmap = cache[name];
  if (!bitmap) {
    bitmap = std::make_unique<TBitmap>();
    const QString path = BenchInput(name);
    if (QFileInfo::exists(path)) bitmap->LoadFromFile(path);
  }
  if (bitmap->IsEmpty())
    state.SkipWithError(qPrintable(name + QStringLiteral(" missing: run bench/fetch_inputs.sh")));
  return *bitmap;
}
