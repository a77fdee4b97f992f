/*
 * Prepares failure texts and raises two fixed failures. An Exception keeps its message in UTF-8 as
 * well, so what() returns a pointer that lasts as long as the object.
 */
#include "platform/core/exception.h"

#include "platform/core/object.h"

Exception::Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}

Exception::~Exception() = default;

QString ErrorBoxText(const QString& message) {
  // A final letter gets a full stop; "!" (33) and "." (46) do not.
  if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
  return message;
}

QString Format(const QString& pattern, std::initializer_list<QString> args) {
  QString out;
  out.reserve(pattern.size() + 32);
  auto next = args.begin();
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    // Once the arguments run out, remaining placeholders are copied unchanged.
    if (c == u'%' && i + 1 < pattern.size() && (pattern[i + 1] == u's' || pattern[i + 1] == u'd') &&
        next != args.end()) {
      out += *next++;
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

void RaiseInvalidCast() {
  throw EInvalidCast(QStringLiteral("Invalid class typecast"));
}

void RaiseArgumentOutOfRange() {
  throw EArgumentOutOfRangeException(QStringLiteral("Argument out of range"));
}
