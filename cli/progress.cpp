#include "cli/progress.h"

#include <unistd.h>

#include <cstdio>

namespace {

// How long a run goes before its progress is shown: shorter runs show none.
constexpr qint64 kQuietMilliseconds = 1000;

}  // namespace

TProgress::TProgress(int total, bool quiet)
    : FOut(stdout),
      FErr(stderr),
      FTotal(total),
      FQuiet(quiet),
      FTerminal(!quiet && isatty(STDERR_FILENO)) {
  FClock.start();
}

TProgress::~TProgress() {
  Clear();
}

void TProgress::FileWritten(const QString& fileName) {
  const std::lock_guard lock(FLock);
  ++FDone;
  if (FQuiet || !FListFiles) return;
  Erase();
  FOut << fileName << Qt::endl;
  if (FShown) Draw();
}

void TProgress::SetTotal(int total) {
  const std::lock_guard lock(FLock);
  FTotal = total;
}

void TProgress::Tick() {
  const std::lock_guard lock(FLock);
  if (FTerminal && FTotal > 0 && FDrawn != FDone && FClock.elapsed() > kQuietMilliseconds) Draw();
}

void TProgress::Clear() {
  const std::lock_guard lock(FLock);
  Erase();
  FShown = false;
  FDrawn = -1;
}

void TProgress::Draw() {
  FErr << "\rvantelo-export: " << FDone << " of " << FTotal << " files\x1b[K" << Qt::flush;
  FShown = true;
  FDrawn = FDone;
}

void TProgress::Erase() {
  if (FShown) FErr << "\r\x1b[K" << Qt::flush;
}
