#pragma once

#include <QImage>
#include <QString>
#include <vector>

// One sheet showing every file of an export, each picture at 1:1 on a checkerboard so that its
// transparency shows and labelled with its name and size, in the order added: a section per
// target, its files left to right and row by row. A file without pictures (metadata) shows as
// a card with its kind; a section may show its large pictures reduced (launch screens, whose
// full-screen pictures at 1:1 would make the sheet larger than everything else together).
class TPreviewSheet {
 public:
  // Pictures added after it that are larger than `shownAtMost` on a side (0: none) are shown
  // reduced to it.
  void AddSection(const QString& title, int shownAtMost = 0);
  // A picture, or a file without pictures when it is null.
  void Add(const QString& label, const QImage& picture);
  bool IsEmpty() const { return FItems.empty(); }

  // The sheet. Its text needs fonts, so a QGuiApplication must exist.
  QImage Render() const;

  static constexpr int MinWidth = 2400;  // the narrowest sheet tried
  // The checkerboard pictures are shown on: its squares' side and colours.
  static constexpr int CheckSide = 8;
  static constexpr QRgb CheckLight = 0xFFFFFFFF;
  static constexpr QRgb CheckDark = 0xFFCCCCCC;
  // What a section of full-screen pictures (launch screens) shows them reduced to.
  static constexpr int ReducedSide = 256;

 private:
  enum class TKind { Title, Picture, File };
  struct TItem {
    TKind Kind;
    QString Label;
    QImage Picture;  // as shown; the card of a file
    QSize Size;      // the picture's own, shown under its label
  };
  std::vector<TItem> FItems;
  int FShownAtMost = 0;
};
