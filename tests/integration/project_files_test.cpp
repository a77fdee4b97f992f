// The editors read every text file of the projects users bring (the templates and our small
// projects) as it stands, and an edit that sets what is there already leaves it byte for byte.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "integration/html_edit.h"
#include "integration/json_edit.h"
#include "integration/plist_edit.h"
#include "integration/xml_edit.h"

namespace {

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

TEST(ProjectFiles, EveryTextFileReadsAndKeepsItsBytes) {
  int xml = 0, json = 0, plist = 0, html = 0;
  QDirIterator it(QStringLiteral(VANTELO_APP_PROJECTS), QDir::Files | QDir::Hidden,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    SCOPED_TRACE(path.toStdString());
    const QByteArray bytes = ReadAll(path);
    if (path.endsWith(".xml") || path.endsWith(".storyboard")) {
      TXmlEdit edit(bytes);
      for (int id = 0; id < edit.ElementCount(); ++id)
        for (const TXmlAttribute& attribute : edit.Element(id).Attributes)
          edit.SetAttribute(id, QString::fromUtf8(attribute.Name),
                            *edit.Attribute(id, QString::fromUtf8(attribute.Name)));
      EXPECT_EQ(edit.Text(), bytes);
      ++xml;
    } else if (path.endsWith(".plist")) {
      TPlistEdit edit(bytes);
      if (const auto name = edit.String({"UILaunchStoryboardName"}))
        edit.SetString({"UILaunchStoryboardName"}, *name);
      EXPECT_EQ(edit.Text(), bytes);
      ++plist;
    } else if (path.endsWith(".json") || path.endsWith(".webmanifest")) {
      TJsonEdit edit(bytes);
      EXPECT_EQ(edit.Value({}), QJsonDocument::fromJson(bytes).object());
      for (const QString& key : QJsonDocument::fromJson(bytes).object().keys())
        edit.Set({key}, *edit.Value({key}));
      EXPECT_EQ(edit.Text(), bytes);
      ++json;
    } else if (path.endsWith(".html")) {
      THtmlEdit edit(bytes);
      EXPECT_EQ(edit.Block(), std::nullopt);
      ++html;
    }
  }
  // Each editor met the real files.
  EXPECT_GT(xml, 10);
  EXPECT_GT(json, 5);
  EXPECT_GT(plist, 2);
  EXPECT_GT(html, 1);
}

}  // namespace
