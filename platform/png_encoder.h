#pragma once

#include <QByteArray>
#include <QImage>

// Row filters of the PNG format; Adaptive picks, row by row, the one whose output has the
// smallest sum of absolute byte values (the usual predictor of how well a row compresses).
enum class TPngFilter { None, Sub, Up, Average, Paeth, Adaptive };

struct TPngOptions {
  // Deflate effort, 1 (fastest) to 12 (smallest). 6 was chosen by measuring photos and icons
  // (bench/README.md): higher levels cost far more time than the bytes they save.
  int Level = 6;
  TPngFilter Filter = TPngFilter::Adaptive;
};

// Encodes a picture as an 8-bit RGBA PNG with straight alpha. A premultiplied picture is
// unpremultiplied exactly as QImage converts it, so the file holds the same pixels as Qt's
// own writer would produce. Returns an empty array for a null picture.
QByteArray EncodePng(const QImage& image, const TPngOptions& options = {});
