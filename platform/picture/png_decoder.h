#pragma once

#include <QByteArrayView>
#include <QColorSpace>
#include <QImage>
#include <array>
#include <optional>

// Decodes the kind of PNG that app icons and screenshots almost always are (8-bit RGB or RGBA,
// not interlaced, no transparent colour key, at most maxSide pixels a side) over libdeflate,
// in a fraction of the general reader's time: the same pixels, premultiplied as
// Format_ARGB32_Premultiplied as the general reader's are once converted, and without holding
// the picture and the file's inflated rows side by side. Returns a null image for every other kind,
// and for anything it doubts (a checksum that disagrees, data that inflates to more or less than
// the rows, an unknown row filter), so that DecodePng decides those files.
QImage DecodeCommonPng(QByteArrayView bytes, int maxSide);

// Every kind of PNG: grey of 1 to 16 bits, colour of 8 and 16, palettes of 1 to 8 with their
// alphas, grey and colour with alpha, a transparent grey level or colour, interlaced or not.
// Read by libpng, the format's reference decoder, into 8 bits a channel, premultiplied as
// Format_ARGB32_Premultiplied. Returns a null image for a file it refuses (broken, cut short,
// or a picture of more than maxBytes as RGBA).
QImage DecodePng(QByteArrayView bytes, qint64 maxBytes);

// The colour space of a PNG's embedded ICC profile (iCCP). Invalid where the samples are to be
// taken as they are: an sRGB chunk, no profile (primaries with a gamma are PngPrimaries'), or a
// gAMA alone, which is ignored as the decoders ignore it. `unusable` is set when an embedded
// profile cannot be used (a CMYK or lookup-table profile, a broken one).
QColorSpace PngColourSpace(QByteArrayView bytes, bool& unusable);

// The primaries and white point (CIE xy) and the encoding gamma (a sample is linear light
// raised to it) that a PNG's cHRM and gAMA chunks give its samples.
struct TPngPrimaries {
  std::array<double, 2> White, Red, Green, Blue;
  double Gamma;
};
// A PNG's primaries with its gamma, when it has both, they span a colour space, and it has
// neither an sRGB chunk nor an embedded profile, which come first.
std::optional<TPngPrimaries> PngPrimaries(QByteArrayView bytes);

// A PNG with primaries and a gamma, decoded straight into sRGB: its samples widened to 16 bits,
// taken through its gamma to linear light, to sRGB's primaries and white in floating point, and
// rounded once to sRGB's 8-bit levels, premultiplied as Format_ARGB32_Premultiplied. Rounding
// to 8 bits first would cost a linear-light file's darks several levels. Null for a file libpng
// refuses, or a picture of more than maxBytes as RGBA.
QImage DecodePngIntoSrgb(QByteArrayView bytes, qint64 maxBytes, const TPngPrimaries& primaries);
