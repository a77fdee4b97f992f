#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct z_stream_s;

// A zlib stream written piece by piece, for pictures with bands of identical rows (a flat
// colour above and below a logo, the clear margins of an icon). Bytes that differ go through
// zlib's deflate, continued from piece to piece; a run of copies of the row just written goes
// straight into the stream as back-references to the row above, a few bits per copy, without
// being deflated or even read again: 2000 flat rows of a launch picture cost one row's work.
class TZlibWriter {
 public:
  // zlib's effort, 1 (fastest) to 9 (smallest). Nearest asks instead for the nearest match
  // alone at each byte, every byte recorded: for drawings (flat fills, antialiased edges, the
  // row above), whose best match is nearly always the nearest, as small as level 5 in half the
  // time.
  explicit TZlibWriter(int level, bool nearest = false);
  ~TZlibWriter();
  TZlibWriter(const TZlibWriter&) = delete;
  TZlibWriter& operator=(const TZlibWriter&) = delete;

  // Adds bytes, deflated.
  void Write(const uint8_t* data, size_t size);
  // Adds `copies` more copies of the `size` bytes at `row`, which are the last bytes added.
  void Repeat(const uint8_t* row, size_t size, size_t copies);
  // The whole stream, its header and checksum included; empty when zlib failed.
  std::vector<uint8_t> Finish();

 private:
  void Deflate(int flush);
  void Copies(const uint8_t* row, size_t size, size_t copies);

  z_stream_s* FStream = nullptr;
  bool FFailed = false;
  bool FDeflating = false;  // zlib holds bytes not yet ended with a block
  uint32_t FAdler = 1;
  std::vector<uint8_t> FOut;
  // What was added since zlib last saw the stream (its last 32 KiB), given to it as the
  // history before its next bytes, so that they may refer back into the run.
  std::vector<uint8_t> FHistory;
};
