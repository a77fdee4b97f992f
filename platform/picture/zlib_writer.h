#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct z_stream_s;
struct TDeflateSymbol;

// A zlib stream written piece by piece, for pictures with bands of identical rows (a flat
// colour above and below a logo, the clear margins of an icon) and for drawings. Bytes that
// differ are deflated, continued from piece to piece (by zlib, TZlibWriter, or by the search
// for drawings, TDrawingDeflater); a run of copies of the row just written goes straight into
// the stream as back-references to the row above, a few bits per copy, without being deflated
// or even read again: 2000 flat rows of a launch picture cost one row's work.
class TPiecedStream {
 public:
  virtual ~TPiecedStream() = default;
  TPiecedStream(const TPiecedStream&) = delete;
  TPiecedStream& operator=(const TPiecedStream&) = delete;

  // Adds bytes, deflated.
  void Write(const uint8_t* data, size_t size);
  // Adds `copies` more copies of the `size` bytes at `row`, which are the last bytes added.
  void Repeat(const uint8_t* row, size_t size, size_t copies);
  // The whole stream, its header and checksum included; empty when deflating failed.
  std::vector<uint8_t> Finish();

 protected:
  // `level` is the effort the stream's header names.
  explicit TPiecedStream(int level);
  // Deflates bytes that differ, going on from those before.
  virtual void Deflate(const uint8_t* data, size_t size) = 0;
  // Writes the blocks of a run: `row`'s symbols, of `size` bytes, `copies` times.
  virtual void PutRun(const std::vector<TDeflateSymbol>& row, size_t size, size_t copies) = 0;
  // Ends the last block.
  virtual void End() = 0;
  // Keeps the last 32 KiB added, where the next bytes may refer back to.
  void KeepHistory(const uint8_t* data, size_t size);

  bool FFailed = false;
  std::vector<uint8_t> FOut;
  std::vector<uint8_t> FHistory;

 private:
  uint32_t FAdler = 1;
};

// The rows between runs deflated by zlib, told what the run before them was.
class TZlibWriter final : public TPiecedStream {
 public:
  // zlib's effort, 1 (fastest) to 9 (smallest).
  explicit TZlibWriter(int level);
  ~TZlibWriter() override;

 private:
  void Deflate(const uint8_t* data, size_t size) override;
  void PutRun(const std::vector<TDeflateSymbol>& row, size_t size, size_t copies) override;
  void End() override;
  void Pump(int flush);  // runs zlib over what it was given

  z_stream_s* FStream = nullptr;
  bool FDeflating = false;  // zlib holds bytes not yet ended with a block
};

// A drawing's rows of `lineBytes` bytes each (flat fills, antialiased edges) deflated by a
// search of its own: each byte's copy sought only where a drawing's repeats lie (the pixel or
// byte before, the row above, the last place the same three bytes were seen), the first that
// reaches far enough taken: smaller than zlib's or libdeflate's level 5 on drawings, several
// times faster.
class TDrawingDeflater final : public TPiecedStream {
 public:
  explicit TDrawingDeflater(size_t lineBytes);
  ~TDrawingDeflater() override;

 private:
  void Deflate(const uint8_t* data, size_t size) override;
  void PutRun(const std::vector<TDeflateSymbol>& row, size_t size, size_t copies) override;
  void End() override;
  // The symbols of the bytes added, and the block that codes those waiting.
  void Match(const uint8_t* data, size_t size);
  void PutSymbols();

  // Its rows' length, the bits not yet a whole byte, the symbols waiting for their block, and
  // where each hash of three bytes was last seen (in bytes added).
  size_t FLineBytes = 0;
  uint64_t FBits = 0;
  int FBitCount = 0;
  std::vector<TDeflateSymbol> FSymbols;
  std::vector<uint64_t> FSeen;
  uint64_t FAdded = 0;
};
