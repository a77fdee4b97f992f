#pragma once

#include <QString>

#include "platform/picture/bitmap.h"

namespace benchmark {
class State;
}

// The folder that bench/fetch_inputs.sh fills; VANTELO_BENCH_INPUTS overrides it.
QString BenchInput(const QString& name);

// Loads an input picture once per process; on a missing file the benchmark is skipped with
// a note saying how to fetch it, and an empty bitmap is returned.
const TBitmap& BenchPicture(benchmark::State& state, const QString& name);
