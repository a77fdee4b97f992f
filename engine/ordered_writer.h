#pragma once

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

// Encodes files on worker threads and writes them in the order they were added. Only a few
// files are in flight at a time, bounded by their count and by the bytes of their pixels, so
// memory is bounded by them rather than by the whole list, and a few large pictures are not all
// held at once. Each file is written by its worker as soon as every file before it is on disk,
// so the calling thread (which may be busy drawing the next picture) never waits on the disk.
// A failure, in making, encoding or writing, ends the run at that file: the files before it are
// written and none after it.
class TOrderedWriter {
 public:
  // `staging`: where each file replaced gets its short-lived name (WriteWholeFile); empty:
  // beside it.
  explicit TOrderedWriter(QString staging = QString());
  // Waits for files still in flight (their futures do); those after a failure are not written.
  ~TOrderedWriter() = default;
  TOrderedWriter(const TOrderedWriter&) = delete;
  TOrderedWriter& operator=(const TOrderedWriter&) = delete;

  // Takes the next file: `encode` runs on a worker thread and gives the file's bytes, from
  // pictures of `pixels` pixels in all (counted against the bound until the file is written);
  // it must only read what it shares with the calling thread. `written` runs on the calling thread
  // once the file is on disk, in order. May wait for earlier files, raising their failure.
  void Add(std::function<QByteArray()> encode, qint64 pixels, const QString& fileName,
           std::function<void()> written = {});
  // The same with the bytes given to `store` (on a worker thread, one file at a time, in order)
  // instead of written to a file: a plan rendered in memory.
  void Add(std::function<QByteArray()> encode, qint64 pixels,
           std::function<void(QByteArray bytes)> store, std::function<void()> written = {});

  // Waits for every file still pending, in order, raising the first failure.
  void Finish();

  // Runs `produce` with a writer; when it fails, the files before its failure are still
  // written first.
  template <class Produce>
  static void Run(Produce&& produce) {
    Run(QString(), std::forward<Produce>(produce));
  }
  // The same, each file replaced staged in `staging` (WriteWholeFile).
  template <class Produce>
  static void Run(const QString& staging, Produce&& produce) {
    TOrderedWriter writer(staging);
    try {
      produce(writer);
    } catch (...) {
      writer.Finish();
      throw;
    }
    writer.Finish();
  }

 private:
  struct TPending {
    qint64 Bytes;
    std::future<void> Written;
    std::function<void()> OnWritten;
  };
  // Whose turn it is to write, shared with the workers: each writes once every file before it
  // is on disk, and none writes after a failure.
  struct TTurns {
    std::mutex Lock;
    std::condition_variable Changed;
    size_t Next = 0;
    bool Failed = false;
  };

  void WaitForFirst();

  const size_t FDepth;
  const QString FStaging;
  const std::shared_ptr<TTurns> FTurns = std::make_shared<TTurns>();
  size_t FAdded = 0;
  std::deque<TPending> FPending;
  qint64 FBytes = 0;  // of the pictures pending
};
