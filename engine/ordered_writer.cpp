#include "engine/ordered_writer.h"

#include <QThread>
#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/bitmap.h"

namespace {

// Files in flight, encoding or encoded and waiting for their turn: two per core, so that a file
// waiting behind a slow one does not hold a core idle, but never so many that threads grow with
// a large machine's core count.
constexpr int kMaxDepth = 8;
// The pixels of the pictures being encoded: two of the largest launch images (12 MB each) at
// once keep two cores busy; a third would only wait for its turn to be written.
constexpr qint64 kMaxBytes = qint64(26) << 20;

}  // namespace

TOrderedWriter::TOrderedWriter()
    : FDepth(size_t(std::clamp(2 * QThread::idealThreadCount(), 4, kMaxDepth))) {}

void TOrderedWriter::Add(std::function<QByteArray()> encode, qint64 pixels, const QString& fileName,
                         std::function<void()> written) {
  const qint64 bytes = pixels * 4;
  bool failed;
  {
    // Waits for room: fewer files than the depth not yet written, and the picture's bytes
    // within the bound (or nothing else being encoded). A failure ends the wait.
    std::unique_lock lock(FTurns->Lock);
    FTurns->Changed.wait(lock, [&] {
      const bool fits = FTurns->Encoding == 0 || FTurns->Encoding + bytes <= kMaxBytes;
      return FTurns->Failed || (FAdded - FTurns->Next < FDepth && fits);
    });
    failed = FTurns->Failed;
    if (!failed) FTurns->Encoding += bytes;
  }
  // The files already written are announced, in order; a failure is raised from its file.
  while (!FPending.empty() && (failed || FPending.front().Written.wait_for(
                                             std::chrono::seconds(0)) == std::future_status::ready))
    WaitForFirst();
  auto write = [encode = std::move(encode), turns = FTurns, turn = FAdded++, fileName,
                bytes]() mutable {
    std::exception_ptr failure;
    QByteArray file;
    try {
      file = std::exchange(encode, nullptr)();  // what it holds goes once the file is encoded
    } catch (...) {
      failure = std::current_exception();
    }
    std::unique_lock lock(turns->Lock);
    turns->Encoding -= bytes;
    turns->Changed.notify_all();
    turns->Changed.wait(lock, [&] { return turns->Next == turn; });
    if (!failure && !turns->Failed) {
      lock.unlock();  // the files after this one are still encoded meanwhile
      try {
        TBitmap::WriteFile(fileName, file);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
    }
    turns->Failed = turns->Failed || failure;
    ++turns->Next;
    turns->Changed.notify_all();
    if (failure) std::rethrow_exception(failure);
  };
  FPending.push_back({std::async(std::launch::async, std::move(write)), std::move(written)});
}

void TOrderedWriter::WaitForFirst() {
  TPending first = std::move(FPending.front());
  FPending.pop_front();
  try {
    first.Written.get();
  } catch (...) {
    FPending.clear();  // the files after a failed one are waited for and write nothing
    throw;
  }
  if (first.OnWritten) first.OnWritten();
}

void TOrderedWriter::Finish() {
  while (!FPending.empty()) WaitForFirst();
}
