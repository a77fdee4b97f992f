#include "integration/plist_edit.h"

#include <gtest/gtest.h>

#include <functional>

#include "integration/text_bytes.h"

namespace {

const QByteArray Head =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

TEST(PlistEdit, SetsKeysInTheirDictionary) {
  const struct {
    const char* name;
    QByteArray before;
    std::function<void(TPlistEdit&)> edit;
    QByteArray after;
  } cases[] = {
      {"a string replaced",
       Head + "<dict>\n\t<key>UILaunchStoryboardName</key>\n\t<string>LaunchScreen</string>\n"
              "</dict>\n</plist>\n",
       [](TPlistEdit& p) { p.SetString({"UILaunchStoryboardName"}, "Splash"); },
       Head + "<dict>\n\t<key>UILaunchStoryboardName</key>\n\t<string>Splash</string>\n"
              "</dict>\n</plist>\n"},
      {"a key added at the end of its dictionary, with the file's tabs",
       Head + "<dict>\n\t<key>A</key>\n\t<true/>\n</dict>\n</plist>\n",
       [](TPlistEdit& p) { p.SetString({"B"}, "x<y"); },
       Head + "<dict>\n\t<key>A</key>\n\t<true/>\n\t<key>B</key>\n\t<string>x&lt;y</string>\n"
              "</dict>\n</plist>\n"},
      {"a nested dictionary made on the way",
       Head + "<dict>\n    <key>A</key>\n    <string>a</string>\n</dict>\n</plist>\n",
       [](TPlistEdit& p) {
         p.SetString({"UILaunchScreen", "UIColorName"}, "LaunchBackground");
       },
       Head +
           "<dict>\n    <key>A</key>\n    <string>a</string>\n    <key>UILaunchScreen</key>\n"
           "    <dict>\n        <key>UIColorName</key>\n        <string>LaunchBackground</string>\n"
           "    </dict>\n</dict>\n</plist>\n"},
      {"a value of another kind replaced; a boolean written otherwise kept",
       Head + "<dict>\n\t<key>A</key>\n\t<string>YES</string>\n\t<key>B</key>\n\t<true />\n"
              "</dict>\n</plist>\n",
       [](TPlistEdit& p) {
         p.SetBool({"A"}, true);
         p.SetBool({"B"}, true);
       },
       Head + "<dict>\n\t<key>A</key>\n\t<true/>\n\t<key>B</key>\n\t<true />\n</dict>\n</plist>\n"},
      {"a key removed with its value",
       Head + "<dict>\n\t<key>A</key>\n\t<string>a</string>\n\t<key>B</key>\n\t<dict/>\n"
              "</dict>\n</plist>\n",
       [](TPlistEdit& p) { p.Remove({"A"}); },
       Head + "<dict>\n\t<key>B</key>\n\t<dict/>\n</dict>\n</plist>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPlistEdit plist(c.before);
    c.edit(plist);
    EXPECT_EQ(plist.Text().toStdString(), c.after.toStdString());
    c.edit(plist);
    EXPECT_EQ(plist.Text().toStdString(), c.after.toStdString()) << "again";
  }
}

TEST(PlistEdit, ReadsAndRefuses) {
  const TPlistEdit plist(Head +
                         "<dict>\n\t<key>K</key>\n\t<string>a&amp;b</string>\n\t<key>D</key>\n"
                         "\t<dict><key>N</key><integer>1</integer></dict>\n</dict>\n</plist>\n");
  EXPECT_EQ(plist.String({"K"}), "a&b");
  EXPECT_EQ(plist.String({"D", "N"}), std::nullopt);  // not a string
  EXPECT_TRUE(plist.Has({"D", "N"}));
  EXPECT_FALSE(plist.Has({"D", "M"}));

  EXPECT_THROW(TPlistEdit("bplist00\x01"), EFileNotEditable);
  EXPECT_THROW(TPlistEdit(Head + "<array/>\n</plist>\n"), EFileNotEditable);
  EXPECT_THROW(TPlistEdit(Head + "<dict>\n</plist>\n"), EFileNotEditable);
  TPlistEdit nested(Head + "<dict><key>A</key><string/></dict></plist>");
  EXPECT_THROW(nested.SetString({"A", "B"}, "x"), EFileNotEditable);
}

}  // namespace
