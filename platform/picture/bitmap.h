#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include "platform/core/object.h"

class QIODevice;

// A picture with alpha, held premultiplied (QImage::Format_ARGB32_Premultiplied) so that
// resampling and compositing give no fringes at transparent edges. An empty bitmap has
// zero width and height.
class TBitmap : public TPersistent {
 public:
  TBitmap() = default;
  TBitmap(int width, int height);  // fully transparent
  QString ClassName() const override { return QStringLiteral("TBitmap"); }

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // No pixels: a side is zero. Each side is kept even then, so that setting the width and
  // then the height of an empty bitmap gives storage of both.
  bool IsEmpty() const { return FImage.isNull(); }

  // New pixel storage of the given size, fully transparent; a zero or negative side (taken
  // as zero) leaves no pixels.
  // Raises EInvalidGraphic when the storage cannot be had.
  void SetSize(int width, int height);
  void SetWidth(int width) { SetSize(width, Height()); }
  void SetHeight(int height) { SetSize(Width(), height); }

  // Copies every pixel of a source of the same size (the bitmap takes the source's size).
  void CopyFromBitmap(const TBitmap& source);
  // Copies the pixels of sourceRect unchanged (alpha included, no blending) to destPoint;
  // the rectangle is clipped to both bitmaps.
  void CopyFromBitmap(const TBitmap& source, const QRect& sourceRect, const QPoint& destPoint);

  // Replaces the picture by a width x height one, fully transparent, onto which the old
  // picture is drawn smoothly resampled, scaled uniformly to fit and centred: each edge lies at
  // half the band left by the exact scaled length, rounded ties-to-even. The scaled picture
  // keeps its exact size, so its last row or column may be partly covered. An empty bitmap
  // just takes the new size.
  void Resize(int width, int height);
  // Becomes the rectangle `keep` of the source scaled to exactly width x height, computing only
  // that part (parts of `keep` outside the scaled picture stay transparent). Cut passes the
  // source's proportions rounded to whole pixels, so its picture covers the kept rectangle to
  // the edges, where Resize to that size could leave a partly covered last row.
  void SetResizedPart(const TBitmap& source, int width, int height, const QRect& keep);

  // Chooses the encoder by extension, without regard to case; ".png" keeps transparency.
  // The file is written whole or not at all (platform/core/file_writer.h), so a failure never
  // leaves a broken picture in place of a good one.
  void SaveToFile(const QString& fileName) const;
  // The two halves of SaveToFile, so that pictures can be encoded on other threads and
  // written in order: the file's bytes for the extension of fileName (raises "Saving bitmap
  // failed." for an empty bitmap or an unknown extension), and writing them (WriteWholeFile).
  QByteArray Encode(const QString& fileName) const;
  // As Encode, leaving this bitmap empty: its pixels are let go as soon as the encoder no longer
  // needs them, which lowers the peak of pictures encoded in flight.
  QByteArray EncodeAndEmpty(const QString& fileName);
  // Decodes a picture file with the decoder registered for its extension (any case); a
  // picture with a side above MaxCanvasSide is reduced, proportions kept, to fit within it.
  // The turn or mirror that the file's orientation tag asks for, where the format's reader
  // reports one (JPEG, TIFF), is applied: the picture and its size are the upright ones.
  // Raises EInvalidGraphic "Loading bitmap failed (%s)." on failure, leaving this bitmap
  // unchanged.
  void LoadFromFile(const QString& fileName);
  // The same for a picture held in memory, in the given format ("png"); the message names
  // the format.
  void LoadFromData(const QByteArray& bytes, const QByteArray& format);
  static constexpr int MaxCanvasSide = 8192;
  // A loaded picture is in sRGB, as every file written is: one whose file gives it another
  // colour space (an embedded ICC profile, PNG primaries with a gamma) is converted on loading.
  // True when the last picture loaded embeds a profile that cannot be used (a CMYK or
  // lookup-table profile, a broken one), whose colours were taken as sRGB; the window says
  // nothing of it, the command line warns.
  bool ColourProfileIgnored() const { return FColourProfileIgnored; }

  const QImage& Image() const { return FImage; }
  void SetImage(const QImage& image);  // converted to the premultiplied format

 private:
  // Decodes device's picture into this bitmap, whose bytes are `bytes` where they are at hand
  // (empty otherwise); false, with the bitmap unchanged, on failure.
  bool Decode(QIODevice& device, const QByteArray& format, QByteArrayView bytes);
  // Draws `old` resampled to scaledW x scaledH (sides that need not be whole) with its top-left
  // corner at `at`, clipped to this bitmap.
  void DrawScaled(const QImage& old, const QPoint& at, double scaledW, double scaledH);

  QImage FImage;
  int FWidth = 0;
  int FHeight = 0;
  bool FColourProfileIgnored = false;
};

// Raises EInvalidGraphic "Loading bitmap failed (%s)." for a picture file that cannot be
// loaded, whatever kind of picture it is.
[[noreturn]] void RaiseLoadingBitmapFailed(const QString& fileName);
