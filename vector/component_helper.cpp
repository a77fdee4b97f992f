#include "vector/component_helper.h"

#include "platform/reader/component_reader.h"

std::unique_ptr<TComponent> TComponentHelper::CreateFromDfmString(const QString& text) {
  // The text reaches the reader as 8-bit UTF-8, as the platform's text streams hold it.
  return ReadComponent(ParseObjectText(text.toUtf8()));
}

QString VectorFormatWrongText(const QString& loaderMessage) {
  return QStringLiteral("矢量图形格式不正确.") + loaderMessage;
}
