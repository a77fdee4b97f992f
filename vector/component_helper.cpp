#include "vector/component_helper.h"

#include "platform/component_reader.h"

std::unique_ptr<TComponent> TComponentHelper::CreateFromDfmString(const QString& text) {
  // The text reaches the reader as 8-bit UTF-8, as the platform's text streams hold it.
  return ReadComponent(ParseObjectText(text.toUtf8()));
}
