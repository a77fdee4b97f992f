#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTextStream>
#include <mutex>

// What a run prints as it goes: each file written on standard output (unless quiet) and, on a
// terminal, once the run has taken more than a second, one line of progress on standard error
// ("12 of 37 files"), kept below the files printed and cleared at the end. Files are reported
// from the thread that exports, the line redrawn from the one that waits.
class TProgress {
 public:
  // A total of 0 shows no line until SetTotal gives one.
  TProgress(int total, bool quiet);
  // A run whose files were listed before it began (a plan) shows the line alone.
  void SetListFiles(bool value) { FListFiles = value; }
  ~TProgress();  // clears the line

  void FileWritten(const QString& fileName);
  // The number of files, once the run knows it.
  void SetTotal(int total);
  // Draws the line when it is due; called now and then while the run goes on.
  void Tick();
  // Clears the line, before a failure is printed.
  void Clear();

 private:
  void Draw();
  void Erase();

  QTextStream FOut;
  QTextStream FErr;
  int FTotal;
  const bool FQuiet;
  const bool FTerminal;
  bool FListFiles = true;
  int FDone = 0;
  int FDrawn = -1;  // the count the line shows
  bool FShown = false;
  QElapsedTimer FClock;
  std::mutex FLock;
};
