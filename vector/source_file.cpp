#include "vector/source_file.h"

#include <QFile>

#include "platform/controls/control.h"
#include "platform/core/exception.h"
#include "platform/picture/bitmap.h"
#include "vector/component_helper.h"
#include "vector/icon_bundle_image.h"
#include "vector/svg_image.h"

bool IsComponentText(const QByteArray& head) {
  QByteArray text = head.startsWith("\xEF\xBB\xBF") ? head.mid(3) : head;
  text = text.trimmed().left(10).toLower();
  for (const QByteArrayView word :
       {QByteArrayView("object"), QByteArrayView("inherited"), QByteArrayView("inline")})
    if (text.startsWith(word) && (text.size() == word.size() || QChar(text[word.size()]).isSpace()))
      return true;
  return false;
}

std::unique_ptr<TObject> LoadSourceFile(const QString& fileName) {
  if (IsIconBundle(fileName)) {
    auto bundle = std::make_unique<TIconBundleImage>();
    bundle->LoadFromFile(fileName);
    return bundle;
  }
  QFile file(fileName);
  if (file.open(QIODevice::ReadOnly) && IsComponentText(file.peek(64))) {
    try {
      std::unique_ptr<TComponent> root =
          TComponentHelper::CreateFromDfmString(QString::fromUtf8(file.readAll()));
      As<TControl>(root.get());
      return root;
    } catch (const Exception& e) {
      throw Exception(VectorFormatWrongText(e.Message()));
    }
  }
  file.close();
  if (IsSvgFile(fileName)) {
    auto svg = std::make_unique<TSvgImage>();
    svg->LoadFromFile(fileName);
    return svg;
  }
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->LoadFromFile(fileName);
  return bitmap;
}
