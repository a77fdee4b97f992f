#pragma once

#include <QByteArrayView>
#include <QColorSpace>
#include <QImage>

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

// The colour space a PNG's chunks give its samples: an sRGB chunk says sRGB; otherwise an
// embedded ICC profile (iCCP), or primaries (cHRM) with a gamma (gAMA). Invalid where the
// samples are to be taken as they are: sRGB, no such chunk, or gAMA alone, which is ignored as
// the decoders are. `unusable` is set when an embedded profile cannot be used (a CMYK or
// lookup-table profile, a broken one).
QColorSpace PngColourSpace(QByteArrayView bytes, bool& unusable);
