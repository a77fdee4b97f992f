#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <optional>

// Keeps one block of Vantelo's tags in a page's <head>, between the comments
// <!-- vantelo --> and <!-- /vantelo -->: replaced as a whole on the next run, inserted before
// </head> (indented as the head's other tags) the first time. Every byte outside the block
// stays as it was. A page without <head> and </head>, or with a marker out of place (outside
// the head, one without the other, two blocks), raises EFileNotEditable
// (integration/text_bytes.h).
class THtmlEdit {
 public:
  explicit THtmlEdit(QByteArray text);

  const QByteArray& Text() const { return FText; }

  // The block's tags, one a line, without their indentation; nothing when there is no block.
  std::optional<QByteArrayList> Block() const;
  // Writes the block's tags, one a line.
  void SetBlock(const QByteArrayList& tags);
  // Removes the block with its lines; nothing when there is none.
  void RemoveBlock();
  // The page's own <link> tags in <head>, outside the block, whose rel names an icon ("icon",
  // "shortcut icon", "apple-touch-icon"): a browser may prefer them to the block's.
  QByteArrayList OwnIconLinks() const;

 private:
  void Scan();

  QByteArray FText;
  qsizetype FHeadEnd = 0;      // after <head ...>
  qsizetype FHeadClose = 0;    // at </head>
  qsizetype FBlockBegin = -1;  // at <!-- vantelo -->
  qsizetype FBlockEnd = -1;    // after <!-- /vantelo -->
};
