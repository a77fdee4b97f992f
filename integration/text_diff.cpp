#include "integration/text_diff.h"

#include <QByteArrayList>
#include <vector>

namespace {

QByteArrayList Lines(const QByteArray& text) {
  QByteArrayList lines;
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype end = text.indexOf('\n', start);
    end = end < 0 ? text.size() : end + 1;
    lines << text.mid(start, end - start);
    start = end;
  }
  return lines;
}

struct TLine {
  char Mark;  // ' ', '-' or '+'
  QByteArray Text;
  int Old;  // line numbers, from 0, of the line before it in each file
  int New;
};

// The edit script between the two files: the common start and end taken off, the middle by
// the longest common subsequence of its lines. Edits are small; a middle too large to compare
// line by line is shown as removed and added whole.
std::vector<TLine> Script(const QByteArrayList& a, const QByteArrayList& b) {
  int head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  int tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
    ++tail;
  const int n = int(a.size()) - head - tail, m = int(b.size()) - head - tail;
  std::vector<TLine> script;
  for (int k = 0; k < head; ++k) script.push_back({' ', a[k], k, k});
  constexpr qint64 MaxCells = 4'000'000;
  if (qint64(n + 1) * (m + 1) > MaxCells) {
    for (int k = 0; k < n; ++k) script.push_back({'-', a[head + k], head + k, head});
    for (int k = 0; k < m; ++k) script.push_back({'+', b[head + k], head + n, head + k});
  } else {
    std::vector<int> lcs(size_t(n + 1) * (m + 1), 0);
    auto at = [&](int i, int j) -> int& { return lcs[size_t(i) * (m + 1) + j]; };
    for (int i = n - 1; i >= 0; --i)
      for (int j = m - 1; j >= 0; --j)
        at(i, j) = a[head + i] == b[head + j] ? at(i + 1, j + 1) + 1
                                              : std::max(at(i + 1, j), at(i, j + 1));
    int i = 0, j = 0;
    while (i < n || j < m) {
      if (i < n && j < m && a[head + i] == b[head + j]) {
        script.push_back({' ', a[head + i], head + i, head + j});
        ++i, ++j;
      } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
        // Removed lines before added ones, as diff shows a changed line.
        script.push_back({'-', a[head + i], head + i, head + j});
        ++i;
      } else {
        script.push_back({'+', b[head + j], head + i, head + j});
        ++j;
      }
    }
  }
  for (int k = 0; k < tail; ++k)
    script.push_back({' ', a[head + n + k], head + n + k, head + m + k});
  return script;
}

QByteArray Range(int start, int count) {
  // A hunk that holds no line of a file names the line before it.
  const int first = count == 0 ? start : start + 1;
  return count == 1 ? QByteArray::number(first)
                    : QByteArray::number(first) + ',' + QByteArray::number(count);
}

}  // namespace

QByteArray UnifiedDiff(const QString& path, const QByteArray& before, const QByteArray& after,
                       int context) {
  if (before == after) return {};
  const std::vector<TLine> script = Script(Lines(before), Lines(after));
  QByteArray out = "--- a/" + path.toUtf8() + "\n+++ b/" + path.toUtf8() + '\n';
  const int size = int(script.size());
  int k = 0;
  while (k < size) {
    while (k < size && script[k].Mark == ' ') ++k;
    if (k >= size) break;
    // A hunk: from context lines before the first change to context lines after the last,
    // joining changes closer than twice the context.
    const int begin = std::max(0, k - context);
    int end = k;
    for (;;) {
      while (end < size && script[end].Mark != ' ') ++end;
      int next = end;
      while (next < size && script[next].Mark == ' ') ++next;
      if (next < size && next - end <= 2 * context) {
        end = next;
        continue;
      }
      end = std::min(size, end + context);
      break;
    }
    int oldCount = 0, newCount = 0;
    for (int i = begin; i < end; ++i) {
      oldCount += script[i].Mark != '+';
      newCount += script[i].Mark != '-';
    }
    out += "@@ -" + Range(script[begin].Old, oldCount) + " +" + Range(script[begin].New, newCount) +
           " @@\n";
    for (int i = begin; i < end; ++i) {
      out += script[i].Mark + script[i].Text;
      if (!script[i].Text.endsWith('\n')) out += "\n\\ No newline at end of file\n";
    }
    k = end;
  }
  return out;
}
