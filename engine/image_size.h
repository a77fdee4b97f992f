#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// One output picture's size in pixels. No range is enforced.
struct TImageSize {
  int32_t Width = 0;
  int32_t Height = 0;

  // Parses "W H": trimmed, split at spaces, empty pieces dropped, exactly two pieces, each
  // read by StrToInt. Raises EConvertError "图片尺寸格式不正确" or the integer error.
  static TImageSize Create(const QString& imageSizeString);
  // "W H", decimal.
  QString ToString() const;
  // The name of the file written for this size: "W H.png".
  QString FileName() const;

  friend bool operator==(const TImageSize&, const TImageSize&) = default;
};

using TImageSizes = std::vector<TImageSize>;

struct TImageSizesHelper {
  // One size per text, in order; the first bad text ends it with that text's error.
  static TImageSizes Create(const QStringList& texts);
};

// The built-in lists, in their stored order.
const QStringList& IconSizes();
const QStringList& LaunchImageSizes();

enum class TResizeType : uint8_t { Fit = 0, Cut = 1 };
