#pragma once

#include <QByteArray>
#include <QImage>
#include <cstddef>
#include <vector>

// Row filters of the PNG format. Adaptive leaves a picture that deflates smaller so (drawings,
// icons) unfiltered, and otherwise picks, row by row, the filter whose output has the smallest
// sum of absolute byte values (the usual predictor of how well a row compresses).
enum class TPngFilter { None, Sub, Up, Average, Paeth, Adaptive };

struct TPngOptions {
  // Deflate effort, 1 (fastest) to 12 (smallest), or 0 for the effort chosen by the picture's
  // kind and size (the levels below).
  int Level = 0;
  TPngFilter Filter = TPngFilter::Adaptive;
  // Write RGBA even when every pixel is opaque (which is otherwise written as RGB), for
  // containers whose entries must be 32-bit.
  bool AlwaysRgba = false;
};

// Chosen by measuring real photos, icons and drawings (the bench inputs' launch, icon and drawing
// sets) against the common tools' smallest settings, for pictures whose rows are filtered
// (photos) and those left unfiltered (drawings, icons), up to kSmallPicturePixels and above.
// Large photos: level 4 takes a quarter off the time of 5 for 2 % more bytes (levels up to 9
// stay larger than the reference tool's files, at up to twenty times the time). Noisy ones (a
// real photo's rows, which deflate to over kNoisyShare of their size) gain little from the
// deeper search: level 1 deflates them in half the time for 5 % more bytes, still smaller than
// the common tools' default files.
// Small photos: level 9 takes 1 to 2 % off 7 (as much as some icon sets are over the reference
// tool's files), which their size makes cheap.
// Large drawings: the zlib writer's own search for drawings (TDrawingDeflater) writes them
// a few per cent smaller than level 5 (which is 7 % smaller than 4; 6 to 9 gain under 2 % for up
// to three times the time), the whole encoding in under half the time.
// Small drawings: level 7 is within 2 % of 9 at a quarter of its time.
constexpr int kLevel = 4;
constexpr int kNoisyLevel = 1;
constexpr double kNoisyShare = 0.15;
constexpr int kSmallPictureLevel = 9;
constexpr int kSmallUnfilteredLevel = 7;
constexpr int kSmallPicturePixels = 256 * 256;
// Rows that repeat the one above, once they add up to this many bytes, are written as a run:
// copies of the row above, a few bits each, instead of being deflated (a run costs about a
// hundred bytes where it begins and ends).
constexpr size_t kMinRunBytes = 64 * 1024;
// In a photo, the runs must hold this many times the bytes of the other rows: zlib deflates
// those at libdeflate's size in four times its time (libdeflate cannot go on with a stream once
// it ends it), which the runs' savings outweigh from about three times.
constexpr size_t kRunShareOfPhoto = 3;

// Encodes a picture as an 8-bit PNG: RGB when every pixel is opaque, else RGBA with straight
// alpha. Either way it reads back as the same pixels. A premultiplied picture reads
// back as exactly the premultiplied pixels it holds wherever any straight colour gives them;
// elsewhere, as QImage's own conversion gives them. Returns an empty array for a null picture.
QByteArray EncodePng(const QImage& image, const TPngOptions& options = {});
// The same, releasing the picture once its rows are filtered, before they are deflated: a
// picture handed over this way is not held beside its filtered rows for the longer half of the
// work (when nothing else shares it).
QByteArray EncodePng(QImage&& image, const TPngOptions& options = {});

// Some of a picture's rows, then `Copies` more copies of the last of them below.
struct TPngBand {
  QImage Rows;
  int Copies = 0;
};
// The same, for the picture that the bands make one under the other, each as wide as the first:
// a logo on a flat colour is the colour's row repeated, the logo's rows, and the colour's row
// again, without the picture's flat rows being made or read. Encodes that picture byte for
// byte as it would be encoded whole; returns an empty array when there is no band or a band is
// null or of another width.
QByteArray EncodePng(std::vector<TPngBand> bands, const TPngOptions& options = {});
