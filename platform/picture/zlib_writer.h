#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct z_stream_s;
struct TDeflateSymbol;

// A zlib stream written piece by piece, for pictures with bands of identical rows (a flat
// colour above and below a logo, the clear margins of an icon) and for drawings. Bytes that
// differ are deflated, continued from piece to piece: by zlib, or for a drawing by the search
// of its own below; a run of copies of the row just written goes straight into the stream as
// back-references to the row above, a few bits per copy, without being deflated or even read
// again: 2000 flat rows of a launch picture cost one row's work.
class TZlibWriter {
 public:
  // zlib's effort, 1 (fastest) to 9 (smallest).
  explicit TZlibWriter(int level);
  // A drawing's rows of `LineBytes` bytes each (flat fills, antialiased edges): deflated here
  // rather than by zlib, each byte's copy sought only where a drawing's repeats lie (the pixel
  // or byte before, the row above, the last place the same three bytes were seen), the first
  // that reaches far enough taken: smaller than zlib's or libdeflate's level 5 on drawings,
  // several times faster.
  struct TDrawing {
    size_t LineBytes;
  };
  explicit TZlibWriter(TDrawing rows);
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
  struct TBits {  // bits written, least significant first, not yet a whole byte
    uint64_t Bits = 0;
    int Count = 0;
  };
  void Deflate(int flush);
  void Copies(const uint8_t* row, size_t size, size_t copies);
  void KeepHistory(const uint8_t* data, size_t size);
  // Drawings: the symbols of the bytes added, and the block that codes those waiting.
  void Match(const uint8_t* data, size_t size);
  void PutSymbols();

  z_stream_s* FStream = nullptr;
  bool FFailed = false;
  bool FDeflating = false;  // zlib holds bytes not yet ended with a block
  uint32_t FAdler = 1;
  std::vector<uint8_t> FOut;
  // What was added last (its last 32 KiB): for zlib, given to it as the history before its
  // next bytes, so that they may refer back into a run; for a drawing, where copies are sought.
  std::vector<uint8_t> FHistory;
  // A drawing's state: its rows' length, the bits not yet a whole byte, the symbols waiting
  // for their block, and where each hash of three bytes was last seen (in bytes added).
  size_t FLineBytes = 0;
  TBits FBits;
  std::vector<TDeflateSymbol> FSymbols;
  std::vector<uint64_t> FSeen;
  uint64_t FAdded = 0;
};
