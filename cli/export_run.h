#pragma once

#include <QCoreApplication>
#include <QString>
#include <QTextStream>
#include <functional>
#include <memory>
#include <optional>

#include "engine/preview_sheet.h"
#include "engine/write_plan.h"

// What every run of vantelo-export shares, whichever command it is.

// Starts Qt: the core alone for pictures, or the (off-screen) GUI platform when a drawing is
// painted or a preview sheet has text, which need it for their fonts. Qt's own notes (a
// missing runtime folder, a picture's odd colour profile) are no concern of a script; failures
// reach standard error as the program's messages.
std::unique_ptr<QCoreApplication> StartQt(int& argc, char** argv, bool gui);

// Large pictures are made and let go once per size, in turn: the allocator keeps such blocks
// for the next picture instead of giving them back to the system, which would fault in fresh
// pages for each (a tenth of the processor time of a drawing's launch set). Runs of small
// pictures keep the allocator's defaults, which hold less memory.
void KeepLargeBlocks();

// Runs the export on a thread of Qt's global pool and returns its status. Qt splits a large
// fill or conversion across that pool unless it is called from one of its threads; the export
// keeps both cores busy by itself (painting on this thread, encoding on workers), so that
// splitting would only add hand-offs. A failure it raises is printed as the program's message
// after what was printed before it, and gives 1. `tick`, when given, is called every tenth of a
// second while the export runs (the progress line).
int RunOnPool(QTextStream& out, QTextStream& err, const std::function<int()>& run,
              const std::function<void()>& tick = {});

// Has the sheet, when there is one, show every set and picture that `events` says (launch
// screens, full-screen pictures, reduced).
void ShowOnSheet(std::optional<TPreviewSheet>& sheet, TWriteEvents& events);

// Renders the sheet and writes it as a PNG file, letting its pictures go first.
void WriteSheet(std::optional<TPreviewSheet>& sheet, const QString& fileName);
