#include "integration/text_diff.h"

#include <gtest/gtest.h>

namespace {

TEST(TextDiff, ShowsTheChangedLinesWithTheirContext) {
  const struct {
    const char* name;
    QByteArray before;
    QByteArray after;
    QByteArray diff;
  } cases[] = {
      {"equal files", "a\nb\n", "a\nb\n", ""},
      {"a line changed inside", "1\n2\n3\n4\n5\n6\n7\n8\n", "1\n2\n3\n4\nfive\n6\n7\n8\n",
       "--- a/f\n+++ b/f\n@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"},
      {"lines added at the end of a file without a final break", "<r>\n</r>", "<r>\n  <a/>\n</r>",
       "--- a/f\n+++ b/f\n@@ -1,2 +1,3 @@\n <r>\n+  <a/>\n </r>\n\\ No newline at end of file\n"},
      {"a line added to an empty file", "", "x\n", "--- a/f\n+++ b/f\n@@ -0,0 +1 @@\n+x\n"},
      {"CRLF lines kept as they are", "a\r\nb\r\n", "a\r\nc\r\n",
       "--- a/f\n+++ b/f\n@@ -1,2 +1,2 @@\n a\r\n-b\r\n+c\r\n"},
      {"changes far apart in two hunks", "a\n1\n2\n3\n4\n5\n6\n7\nb\n",
       "A\n1\n2\n3\n4\n5\n6\n7\nB\n",
       "--- a/f\n+++ b/f\n@@ -1,4 +1,4 @@\n-a\n+A\n 1\n 2\n 3\n@@ -6,4 +6,4 @@\n 5\n 6\n "
       "7\n-b\n+B\n"},
      {"changes near each other in one hunk", "a\n1\n2\nb\n", "A\n1\n2\nB\n",
       "--- a/f\n+++ b/f\n@@ -1,4 +1,4 @@\n-a\n+A\n 1\n 2\n-b\n+B\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UnifiedDiff("f", c.before, c.after).toStdString(), c.diff.toStdString());
  }
}

}  // namespace
