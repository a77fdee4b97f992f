#pragma once

#include <QByteArray>
#include <QImage>

// Row filters of the PNG format. Adaptive leaves a picture that deflates smaller so (drawings,
// icons) unfiltered, and otherwise picks, row by row, the filter whose output has the smallest
// sum of absolute byte values (the usual predictor of how well a row compresses).
enum class TPngFilter { None, Sub, Up, Average, Paeth, Adaptive };

struct TPngOptions {
  // Deflate effort, 1 (fastest) to 12 (smallest), or 0 for the effort chosen by the picture's
  // size (kSmallPictureLevel up to kSmallPicturePixels pixels, else kLevel).
  int Level = 0;
  TPngFilter Filter = TPngFilter::Adaptive;
  // Write RGBA even when every pixel is opaque (which is otherwise written as RGB), for
  // containers whose entries must be 32-bit.
  bool AlwaysRgba = false;
};

// Chosen by measuring real photos, icons and drawings against the common tools' smallest
// settings (bench/README.md). Large pictures: level 5 writes drawings 3 to 8 % smaller than 4 for
// 7 % more time (6 to 9 write them larger again, at up to three times the time). Icons: level 9
// takes 5 % off for a few milliseconds a set, which at their size is little.
constexpr int kLevel = 5;
constexpr int kSmallPictureLevel = 9;
constexpr int kSmallPicturePixels = 256 * 256;

// Encodes a picture as an 8-bit PNG: RGB when every pixel is opaque, else RGBA with straight
// alpha. Either way it reads back as the same pixels. A premultiplied picture reads
// back as exactly the premultiplied pixels it holds wherever any straight colour gives them;
// elsewhere, as QImage's own conversion gives them. Returns an empty array for a null picture.
QByteArray EncodePng(const QImage& image, const TPngOptions& options = {});
// The same, releasing the picture once its rows are filtered, before they are deflated: a
// picture handed over this way is not held beside its filtered rows for the longer half of the
// work (when nothing else shares it).
QByteArray EncodePng(QImage&& image, const TPngOptions& options = {});
