/*
 * Checks that size texts of the form "width height" become TImageSize values, and that those
 * values give back canonical text and a .png file name. Malformed text must raise EConvertError
 * with an exact message. The list tests then run the helper over the built-in icon and launch
 * tables, comparing each result with its table text by index, so order matters as well as content.
 */
#include "engine/image_size.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/core/exception.h"

namespace {

const QString kMalformed = QStringLiteral("图片尺寸格式不正确");

TEST(TImageSize, ParsesAndFormats) {
  const struct {
    const char* text;
    int width, height;
    const char* canonical;
  } kCases[] = {
      {"180 180", 180, 180, "180 180"},
      {"  640   1136 \t", 640, 1136, "640 1136"},
      {"\r\n2208 1242\n", 2208, 1242, "2208 1242"},
      {"-5 7", -5, 7, "-5 7"},
      {"007 08", 7, 8, "7 8"},
      {"0 0", 0, 0, "0 0"},
      {"$10 0x20", 16, 32, "16 32"},
      {"2147483647 -2147483648", 2147483647, -2147483647 - 1, "2147483647 -2147483648"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const TImageSize size = TImageSize::Create(QString::fromUtf8(c.text));
    EXPECT_EQ(size.Width, c.width);
    EXPECT_EQ(size.Height, c.height);
    EXPECT_EQ(size.ToString(), QString::fromUtf8(c.canonical));
  }
  EXPECT_EQ(TImageSize::Create(QStringLiteral("180 180")).FileName(),
            QStringLiteral("180 180.png"));
  // Built straight from its fields, with no text parsed, so the name must come from Width and
  // Height alone.
  EXPECT_EQ((TImageSize{2208, 1242}).FileName(), QStringLiteral("2208 1242.png"));
}

// Whitespace around the text is tolerated, but only a space separates the numbers. "640\t1136" is
// therefore one piece and malformed, while "640\t 1136" splits into two and fails on "640\t" as an
// integer.
TEST(TImageSize, RejectsMalformedText) {
  const struct {
    const char* text;
    const char* message;  // null: the malformed-size text
  } kCases[] = {
      {"640\t1136", nullptr},
      {"640", nullptr},
      {"1 2 3", nullptr},
      {"", nullptr},
      {"   ", nullptr},
      {"12a 5", "'12a' is not a valid integer value"},
      {"x y", "'x' is not a valid integer value"},  // the width is read first
      {"5 1.5", "'1.5' is not a valid integer value"},
      {"5 2147483648", "'2147483648' is not a valid integer value"},
      {"640\t 1136", "'640\t' is not a valid integer value"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    try {
      TImageSize::Create(QString::fromUtf8(c.text));
      ADD_FAILURE() << "accepted";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), c.message ? QString::fromUtf8(c.message) : kMalformed);
    }
  }
}

TEST(TImageSizesHelper, BuildsTheBuiltInListsInOrder) {
  const TImageSizes icons = TImageSizesHelper::Create(IconSizes());
  // A wrong count ends the test here, before front() and back() could touch an empty list.
  ASSERT_EQ(icons.size(), 19u);
  EXPECT_EQ(icons.front(), (TImageSize{180, 180}));
  EXPECT_EQ(icons.back(), (TImageSize{29, 29}));
  for (size_t i = 0; i < icons.size(); ++i) {
    EXPECT_EQ(icons[i].Width, icons[i].Height);
    if (i > 0) {
      EXPECT_LT(icons[i].Width, icons[i - 1].Width);  // largest first, no repeats
    }
    EXPECT_EQ(icons[i].ToString(), IconSizes()[static_cast<qsizetype>(i)]);  // canonical texts
  }

  const TImageSizes launch = TImageSizesHelper::Create(LaunchImageSizes());
  ASSERT_EQ(launch.size(), 18u);
  EXPECT_EQ(launch.front(), (TImageSize{320, 480}));
  // Entries 4 and 5 are the same pair swapped, which catches width and height being exchanged.
  EXPECT_EQ(launch[4], (TImageSize{1242, 2208}));
  EXPECT_EQ(launch[5], (TImageSize{2208, 1242}));
  EXPECT_EQ(launch.back(), (TImageSize{2048, 1536}));
  // The set drops duplicates, so two sizes sharing a file name would leave it smaller than the
  // list.
  std::set<QString> names;
  for (size_t i = 0; i < launch.size(); ++i) {
    EXPECT_EQ(launch[i].ToString(), LaunchImageSizes()[static_cast<qsizetype>(i)]);
    names.insert(launch[i].FileName());
  }
  EXPECT_EQ(names.size(), launch.size());  // every launch picture gets its own file
}

TEST(TImageSizesHelper, StopsAtTheFirstBadText) {
  EXPECT_TRUE(TImageSizesHelper::Create({}).empty());
  try {
    // The second text fails on "q"; the third, a single word, would give the malformed-size
    // message instead, so the message shows which one stopped the run.
    TImageSizesHelper::Create(
        {QStringLiteral("1 2"), QStringLiteral("3 q"), QStringLiteral("bad")});
    ADD_FAILURE() << "accepted";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("'q' is not a valid integer value"));
  }
}

}  // namespace
