#include "platform/core/sysutils.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <limits>

#include "platform/core/exception.h"

int StrToInt(const QString& text) {
  auto fail = [&]() -> int {
    throw EConvertError(Format(QStringLiteral("'%s' is not a valid integer value"), {text}));
  };
  qsizetype i = 0;
  const qsizetype n = text.size();
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  int base = 10;
  if (i < n && text[i] == u'$') {
    base = 16;
    ++i;
  } else if (i < n && (text[i] == u'x' || text[i] == u'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  if (i >= n) return fail();
  // Accumulate in 64 bits and stop as soon as the value leaves the 32-bit range.
  const qint64 limit = negative ? qint64(std::numeric_limits<int>::max()) + 1
                                : qint64(std::numeric_limits<int>::max());
  qint64 value = 0;
  for (; i < n; ++i) {
    const char16_t c = text[i].unicode();
    int digit;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f')
      digit = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F')
      digit = c - u'A' + 10;
    else
      return fail();
    value = value * base + digit;
    // Hexadecimal may spell a negative number through its top bit, as $FFFFFFFF is -1.
    const qint64 max = base == 16 && !negative ? qint64(0xFFFFFFFF) : limit;
    if (value > max) return fail();
  }
  if (base == 16 && !negative && value > std::numeric_limits<int>::max())
    return static_cast<int>(static_cast<quint32>(value));
  return static_cast<int>(negative ? -value : value);
}

namespace {

[[noreturn]] void InvalidOp() {
  throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
}

}  // namespace

int Round(long double value) {
  if (!std::isfinite(value) || value >= 2147483647.5 || value < -2147483648.5) InvalidOp();
  return static_cast<int>(std::nearbyintl(value));  // the default rounding mode is to-even
}

long double Divide(long double dividend, long double divisor) {
  if (divisor == 0) {
    if (dividend == 0 || std::isnan(dividend)) InvalidOp();
    throw EZeroDivide(QStringLiteral("Floating point division by zero"));
  }
  return dividend / divisor;
}

QString Trim(const QString& text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && text[begin].unicode() < 33) ++begin;
  while (end > begin && text[end - 1].unicode() < 33) --end;
  return text.mid(begin, end - begin);
}

bool DirectoryExists(const QString& path) {
  if (path.isEmpty()) return false;
  return QFileInfo(path).isDir();  // QFileInfo follows symbolic links
}

QString PathCombine(const QString& dir, const QString& name) {
  for (const QString* part : {&dir, &name})
    if (part->contains(QChar(0)))
      throw EArgumentException(QStringLiteral("Invalid characters in path"));
  if (dir.isEmpty()) return name;
  if (name.isEmpty()) return dir;
  if (dir.endsWith(u'/') || dir.endsWith(QDir::separator())) return dir + name;
  return dir + u'/' + name;
}
