#pragma once

#include <QImage>
#include <QString>
#include <vector>

// One sheet showing every picture of an export at 1:1, each on a checkerboard so that its
// transparency shows and labelled with its name and size, in the order added: a section per
// target, its pictures left to right and row by row.
class TPreviewSheet {
 public:
  void AddSection(const QString& title);
  void Add(const QString& label, const QImage& picture);
  bool IsEmpty() const { return FItems.empty(); }

  // The sheet. Its text needs fonts, so a QGuiApplication must exist.
  QImage Render() const;

  static constexpr int MinWidth = 2400;  // the narrowest sheet tried

 private:
  struct TItem {
    QString Label;
    QImage Picture;  // null for a section's title
  };
  std::vector<TItem> FItems;
};
