// Size texts, as the size lists hold them: any text either parses to a size whose own text
// parses back to the same size, or fails with one of the program's conversion messages.
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/image_size.h"
#include "platform/core/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  try {
    const TImageSize parsed = TImageSize::Create(text);
    if (!(TImageSize::Create(parsed.ToString()) == parsed)) std::abort();
    if (!parsed.FileName().endsWith(QStringLiteral(".png"))) std::abort();
  } catch (const EConvertError&) {
  }
  try {
    const TImageSizes list = TImageSizesHelper::Create(text.split(u'\n'));
    if (list.size() != static_cast<size_t>(text.count(u'\n') + 1)) std::abort();
  } catch (const EConvertError&) {
  }
  return 0;
}
