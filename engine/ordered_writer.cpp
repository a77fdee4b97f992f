#include "engine/ordered_writer.h"

#include <QThread>
#include <algorithm>
#include <utility>

#include "platform/core/file_writer.h"

namespace {

// Files in flight: one per core, but never so many that memory grows with a large machine's
// core count.
constexpr int kMaxDepth = 4;
// The pixels of files in flight: two of the largest pictures (a 2064 x 2752 startup image, 23 MB)
// at once keep two cores busy; a third would only wait for its turn to be written. A bound that
// holds only one of them writes a whole launch set on one core.
constexpr qint64 kMaxBytes = qint64(48) << 20;

}  // namespace

TOrderedWriter::TOrderedWriter(QString staging)
    : FDepth(size_t(std::clamp(QThread::idealThreadCount(), 2, kMaxDepth))),
      FStaging(std::move(staging)) {}

void TOrderedWriter::Add(std::function<QByteArray()> encode, qint64 pixels, const QString& fileName,
                         std::function<void()> written) {
  Add(
      std::move(encode), pixels,
      [fileName, staging = FStaging](QByteArray bytes) {
        WriteWholeFile(fileName, bytes, staging);
      },
      std::move(written));
}

void TOrderedWriter::Add(std::function<QByteArray()> encode, qint64 pixels,
                         std::function<void(QByteArray bytes)> store,
                         std::function<void()> written) {
  const qint64 bytes = pixels * 4;
  while (!FPending.empty() && (FPending.size() >= FDepth || FBytes + bytes > kMaxBytes))
    WaitForFirst();
  auto write = [encode = std::move(encode), turns = FTurns, turn = FAdded++,
                store = std::move(store)]() mutable {
    std::exception_ptr failure;
    QByteArray file;
    try {
      file = std::exchange(encode, nullptr)();  // what it holds goes once the file is encoded
    } catch (...) {
      failure = std::current_exception();
    }
    std::unique_lock lock(turns->Lock);
    turns->Changed.wait(lock, [&] { return turns->Next == turn; });
    if (!failure && !turns->Failed) {
      lock.unlock();  // the files after this one are still encoded meanwhile
      try {
        store(std::move(file));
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
  FPending.push_back({bytes, std::async(std::launch::async, std::move(write)), std::move(written)});
  FBytes += bytes;
}

void TOrderedWriter::WaitForFirst() {
  TPending first = std::move(FPending.front());
  FPending.pop_front();
  FBytes -= first.Bytes;
  try {
    first.Written.get();
  } catch (...) {
    FPending.clear();  // the files after a failed one are waited for and write nothing
    FBytes = 0;
    throw;
  }
  if (first.OnWritten) first.OnWritten();
}

void TOrderedWriter::Finish() {
  while (!FPending.empty()) WaitForFirst();
}
