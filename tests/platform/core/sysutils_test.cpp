/*
 * Pins down number parsing, rounding, division, trimming and path helpers at the edges of what
 * they accept. Most tests run a table of inputs through one function, and refusals are checked by
 * exception type and mostly by exact message too. Rounding and division are also tested together,
 * because the precision of a quotient decides which way a near tie falls. Only the directory test
 * touches the disk, inside a temporary folder that goes away with its object.
 */
#include "platform/core/sysutils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include "platform/core/exception.h"

namespace {

TEST(StrToInt, ReadsEveryAcceptedForm) {
  // Leading zeros neither switch to octal nor count towards overflow, so twenty digits can still
  // give 12. A sign applies after the hexadecimal value is read: -$10 is -(16).
  const struct {
    const char* text;
    int value;
  } kCases[] = {
      {"0", 0},
      {"42", 42},
      {"007", 7},
      {"+12", 12},
      {"-5", -5},
      {"-0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<int>::min()},
      {"$1F", 31},
      {"$1f", 31},
      {"x10", 16},
      {"X10", 16},
      {"0x10", 16},
      {"0XfF", 255},
      {"-$10", -16},
      {"$7FFFFFFF", 2147483647},
      {"$FFFFFFFF", -1},  // hexadecimal reaches negatives through the top bit
      {"00000000000000000012", 12},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToInt(QString::fromUtf8(c.text)), c.value);
  }
}

TEST(StrToInt, RejectsWithTheTextInTheMessage) {
  // Nothing is trimmed, and a sign or prefix needs digits after it. The limits are exact:
  // 2147483648 is one past the largest int, and $100000000 needs a 33rd bit.
  const char* kCases[] = {
      "",
      " 1",
      "1 ",
      "12a",
      "1\t2",
      "+",
      "-",
      "$",
      "x",
      "0x",
      "--1",
      "+-1",
      "2147483648",
      "-2147483649",
      "$100000000",
      "1.0",
      "１２",
      "0x1g",
      "99999999999999999999",
  };
  for (const char* text : kCases) {
    SCOPED_TRACE(text);
    // The full-width digits in the table are not ASCII, so the text must be decoded as UTF-8.
    const QString s = QString::fromUtf8(text);
    try {
      StrToInt(s);
      ADD_FAILURE() << "accepted";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(),
                QStringLiteral("'") + s + QStringLiteral("' is not a valid integer value"));
    }
  }
}

TEST(Round, TiesGoToEven) {
  // The range applies to the rounded result, not the input: -2147483648.5 lies below the smallest
  // int, but its tie goes to the even -2147483648, which fits.
  const struct {
    double in;
    int out;
  } kCases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {3.5, 4},
      {-0.5, 0},
      {-1.5, -2},
      {-2.5, -2},
      {2.4999, 2},
      {2.5001, 3},
      {133.5, 134},
      {746.666, 747},
      {2147483647.4, 2147483647},
      {-2147483648.5, std::numeric_limits<int>::min()},
  };
  for (const auto& c : kCases) EXPECT_EQ(Round(c.in), c.out) << c.in;
}

TEST(Round, RefusesWhatNoIntegerHolds) {
  // 2147483647.5 is a tie whose even neighbour is 2147483648, one too many for an int, whereas
  // 2147483647.4 still rounds down into range.
  for (double v : {std::nan(""), std::numeric_limits<double>::infinity(), 2147483647.5,
                   -2147483649.0, 1e300}) {
    EXPECT_THROW(Round(v), EInvalidOp) << v;
  }
}

TEST(Divide, RaisesForZeroDivisors) {
  EXPECT_EQ(Divide(3, 2), 1.5L);
  // With an exact 4/3 the quotient would be 352.5 and round to the even 352. The double nearest
  // 4/3 is slightly smaller, so the quotient lies just above the tie. Rounding that quotient to
  // double would bring back 352.5, so the extra precision has to last until Round.
  EXPECT_EQ(Round(Divide(470, 1024 / 768.0)), 353);  // the double ratio lifts it off the tie
  try {
    Divide(5, 0);
    ADD_FAILURE() << "divided";
  } catch (const EZeroDivide& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Floating point division by zero"));
  }
  // Zero over zero has no defined quotient and raises a different exception from a nonzero
  // dividend over zero.
  try {
    Divide(0, 0);
    ADD_FAILURE() << "divided";
  } catch (const EInvalidOp& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid floating point operation"));
  }
}

TEST(Trim, DropsControlCharactersAndSpacesAtBothEnds) {
  EXPECT_EQ(Trim(QStringLiteral(" \t\r\n 640   1136 \x01")), QStringLiteral("640   1136"));
  EXPECT_EQ(Trim(QStringLiteral("   ")), QString());
  EXPECT_EQ(Trim(QStringLiteral("\xA0x\xA0")), QStringLiteral("\xA0x\xA0"));  // not below 33
}

TEST(DirectoryExists, FollowsLinksAndRejectsFiles) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString dir = tmp.filePath(QStringLiteral("d"));
  const QString file = tmp.filePath(QStringLiteral("f"));
  ASSERT_TRUE(QDir().mkdir(dir));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  ASSERT_TRUE(QFile::link(dir, tmp.filePath(QStringLiteral("to-dir"))));
  ASSERT_TRUE(QFile::link(file, tmp.filePath(QStringLiteral("to-file"))));
  // The link is made although its target does not exist, which gives a name that is present but
  // leads nowhere.
  ASSERT_TRUE(
      QFile::link(tmp.filePath(QStringLiteral("gone")), tmp.filePath(QStringLiteral("dangling"))));

  EXPECT_TRUE(DirectoryExists(dir));
  EXPECT_TRUE(DirectoryExists(dir + u'/'));
  EXPECT_TRUE(DirectoryExists(tmp.filePath(QStringLiteral("to-dir"))));
  EXPECT_FALSE(DirectoryExists(file));
  EXPECT_FALSE(DirectoryExists(tmp.filePath(QStringLiteral("to-file"))));
  EXPECT_FALSE(DirectoryExists(tmp.filePath(QStringLiteral("dangling"))));
  EXPECT_FALSE(DirectoryExists(tmp.filePath(QStringLiteral("missing"))));
  EXPECT_FALSE(DirectoryExists(QString()));
}

TEST(PathCombine, JoinsWithExactlyOneSeparator) {
  // A separator is added only when both parts have text and the folder does not already end in
  // one.
  const struct {
    const char* dir;
    const char* name;
    const char* joined;
  } kCases[] = {
      {"/tmp/out", "180 180.png", "/tmp/out/180 180.png"},
      {"/tmp/out/", "180 180.png", "/tmp/out/180 180.png"},
      {"/", "a.png", "/a.png"},
      {"rel", "a.png", "rel/a.png"},
      {"", "a.png", "a.png"},
      {"/tmp/out", "", "/tmp/out"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(PathCombine(QString::fromUtf8(c.dir), QString::fromUtf8(c.name)),
              QString::fromUtf8(c.joined))
        << c.dir << " + " << c.name;
}

TEST(PathCombine, RefusesCharactersNoPathHolds) {
  const QString bad = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
  // The bad text takes each position in turn, so both arguments have to be checked.
  for (const auto& [dir, name] :
       {std::pair{bad, QStringLiteral("x.png")}, std::pair{QStringLiteral("/tmp"), bad}}) {
    try {
      PathCombine(dir, name);
      ADD_FAILURE() << "accepted";
    } catch (const EArgumentException& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Invalid characters in path"));
    }
  }
}

}  // namespace
