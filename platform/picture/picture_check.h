#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Some decoders fill in what a cut or broken file lacks (grey blocks, transparent rows) and
// report success. This walks the structure of those formats and tells whether the file holds
// the whole picture its header promises. Formats it does not know are left to their decoder.
bool PictureLooksWhole(const QByteArray& format, QByteArrayView bytes);

// A decompression bomb: a PNG whose few kilobytes of deflated rows inflate to hundreds of
// megabytes. A picture beyond the canvas is inflated in full and then reduced, seconds of work
// for the decoder, so such a file is recognised from its header's size and its compressed
// data's length before anything is inflated. True when the picture has more than
// `canvasPixels` pixels and its rows inflate to more than kMaxInflationRatio bytes per byte of
// compressed data. Recognised by its signature, whatever the file is called.
bool PictureIsDecompressionBomb(QByteArrayView bytes, qint64 canvasPixels);
// A photo's rows deflate to a third or so, a drawing with flat areas to a tenth or a fiftieth;
// only pictures that are almost wholly one colour reach a hundred (deflate's ceiling is 1032).
constexpr int kMaxInflationRatio = 100;

// Whether a JPEG embeds an ICC colour profile (APP2 segments named ICC_PROFILE), read or not.
bool JpegCarriesProfile(QByteArrayView bytes);
