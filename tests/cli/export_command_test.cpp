#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "engine/icon_converter.h"
#include "engine/preview_sheet.h"
#include "platform/core/exception.h"
#include "platform/picture/bitmap.h"
#include "tests/cli/run_export.h"
#include "vector/component_helper.h"
#include "vector/registration.h"
#include "vector/svg_image.h"

namespace {

class ExportCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    // Wider than high, with a transparent corner, so Fit leaves bands and Cut cuts.
    QImage image(300, 200, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        image.setPixel(x, y, x < 40 && y < 40 ? 0 : qRgba(x % 256, y, (x * y) % 256, 200 + y % 50));
    ASSERT_TRUE(image.save(Picture()));
    ASSERT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("out")));
  }
  QString Picture() const { return FDir.filePath(QStringLiteral("source.png")); }
  QString Out() const { return FDir.filePath(QStringLiteral("out")); }
  QString OutFile(const QString& size) const {
    return Out() + u'/' + size + QStringLiteral(".png");
  }
  QStringList Expected(const QStringList& sizes) const {
    QStringList files;
    for (const QString& s : sizes) files << OutFile(s);
    return files;
  }
  QStringList Written() const { return QDir(Out()).entryList(QDir::Files | QDir::Hidden); }

  QTemporaryDir FDir;
};

TEST_F(ExportCommandTest, EachSetPrintsItsFilesInListOrder) {
  struct TCase {
    const char* Set;
    QStringList Sizes;
  };
  for (const TCase& c : {TCase{"icons", IconSizes()}, TCase{"launch", LaunchImageSizes()},
                         TCase{"all", IconSizes() + LaunchImageSizes()}}) {
    SCOPED_TRACE(c.Set);
    QDir(Out()).removeRecursively();
    QDir().mkpath(Out());
    const TRun run = RunExport({QString::fromUtf8(c.Set), Picture(), Out()});
    EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
    EXPECT_EQ(Lines(run.Out), Expected(c.Sizes));
    EXPECT_EQ(Written().size(), c.Sizes.size());
    for (const QString& s : c.Sizes) {
      const QImage image(OutFile(s));
      EXPECT_EQ(image.size(), QSize(TImageSize::Create(s).Width, TImageSize::Create(s).Height))
          << s.toStdString();
      EXPECT_TRUE(image.hasAlphaChannel()) << s.toStdString();
    }
  }
}

// The same converter with the window's settings, on a picture and on a drawing: byte for byte
// the same files.
TEST_F(ExportCommandTest, WritesWhatTheConverterWrites) {
  RegisterVectorClasses();
  const QString drawingFile = QStringLiteral(VANTELO_SAMPLE_DRAWING);
  const QString svgFile = FDir.filePath(QStringLiteral("source.SVG"));
  QFile svgText(svgFile);
  ASSERT_TRUE(svgText.open(QIODevice::WriteOnly));
  svgText.write(
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 30 20'>"
      "<circle cx='10' cy='10' r='8' fill='#e63946' stroke='#1d3557'/></svg>");
  svgText.close();
  for (const QString& sourceFile : {Picture(), drawingFile, svgFile}) {
    SCOPED_TRACE(sourceFile.toStdString());
    QDir(Out()).removeRecursively();
    QDir().mkpath(Out());
    QTemporaryDir direct;
    std::unique_ptr<TObject> source;
    if (sourceFile == drawingFile) {
      QFile text(drawingFile);
      ASSERT_TRUE(text.open(QIODevice::ReadOnly));
      source = TComponentHelper::CreateFromDfmString(QString::fromUtf8(text.readAll()));
    } else if (IsSvgFile(sourceFile)) {
      auto svg = std::make_unique<TSvgImage>();
      svg->LoadFromFile(sourceFile);
      source = std::move(svg);
    } else {
      auto bitmap = std::make_unique<TBitmap>();
      bitmap->LoadFromFile(Picture());
      source = std::move(bitmap);
    }
    for (const auto& [sizes, type] : {std::pair{IconSizes(), TResizeType::Fit},
                                      std::pair{LaunchImageSizes(), TResizeType::Cut}}) {
      TIconConverter converter;
      converter.SetSource(source.get());
      converter.SetOutputResolutions(TImageSizesHelper::Create(sizes));
      converter.SetOutputDir(direct.path());
      converter.SetResizeType(type);
      converter.Export();
    }
    const TRun run =
        RunExport({QStringLiteral("all"), sourceFile, Out(), QStringLiteral("--quiet")});
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    for (const QString& s : IconSizes() + LaunchImageSizes()) {
      QFile a(OutFile(s)), b(direct.filePath(s + QStringLiteral(".png")));
      ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly)) << s.toStdString();
      EXPECT_TRUE(a.readAll() == b.readAll()) << s.toStdString();
    }
  }
}

TEST_F(ExportCommandTest, QuietPrintsNothing) {
  const TRun run =
      RunExport({QStringLiteral("--quiet"), QStringLiteral("launch"), Picture(), Out()});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, QString());
  EXPECT_EQ(run.Err, QString());
  EXPECT_EQ(Written().size(), LaunchImageSizes().size());
}

TEST_F(ExportCommandTest, UsageErrorsExitWithTwoAndWriteNothing) {
  const QStringList cases[] = {
      {},
      {QStringLiteral("icons"), Picture()},
      {QStringLiteral("icons"), Picture(), Out(), QStringLiteral("extra")},
      {QStringLiteral("icon"), Picture(), Out()},
      {QStringLiteral("icons"), Picture(), Out(), QStringLiteral("--fast")},
  };
  for (const QStringList& args : cases) {
    const TRun run = RunExport(args);
    EXPECT_EQ(run.Status, 2) << args.join(u' ').toStdString();
    EXPECT_TRUE(run.Err.contains(QStringLiteral("Usage: vantelo-export"))) << run.Err.toStdString();
    EXPECT_EQ(run.Out, QString());
  }
  EXPECT_TRUE(Written().isEmpty());
}

TEST_F(ExportCommandTest, HelpExplainsUsageAndWhereTheReadmeIs) {
  const TRun run = RunExport({QStringLiteral("--help")});
  EXPECT_EQ(run.Status, 0);
  EXPECT_TRUE(run.Out.contains(QStringLiteral("icons|launch|all SOURCE OUTPUT_DIR")));
  // Run from the build folder, the read-me named is the source tree's.
  EXPECT_TRUE(run.Out.contains(QStringLiteral(VANTELO_README))) << run.Out.toStdString();
}

TEST_F(ExportCommandTest, VersionIsTheProjectVersion) {
  const TRun run = RunExport({QStringLiteral("--version")});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, QStringLiteral("vantelo-export " VANTELO_VERSION "\n"));
}

TEST_F(ExportCommandTest, SizesReplaceTheSetsListInTheirOrder) {
  const QStringList sizes = {QStringLiteral("64 64"), QStringLiteral("16 16"),
                             QStringLiteral("48 20")};
  const TRun run = RunExport(
      {QStringLiteral("icons"), Picture(), Out(), QStringLiteral("--sizes=") + sizes.join(u',')});
  EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
  EXPECT_EQ(Lines(run.Out), Expected(sizes));
  EXPECT_EQ(QImage(OutFile(sizes[2])).size(), QSize(48, 20));
  // A list that is no list of sizes is a usage error, and nothing is written.
  for (const char* bad : {"--sizes=", "--sizes=16", "--sizes=16 16,,8 8", "--sizes=a b"}) {
    QDir(Out()).removeRecursively();
    QDir().mkpath(Out());
    const TRun wrong =
        RunExport({QStringLiteral("launch"), Picture(), Out(), QString::fromLatin1(bad)});
    EXPECT_EQ(wrong.Status, 2) << bad;
    EXPECT_TRUE(wrong.Err.startsWith(QStringLiteral("vantelo-export: bad size list"))) << bad;
    EXPECT_TRUE(Written().isEmpty()) << bad;
  }
}

// The reader's own message for a file of component text that does not load.
QString LoaderMessage(const QString& file) {
  QFile f(file);
  f.open(QIODevice::ReadOnly);
  try {
    TComponentHelper::CreateFromDfmString(QString::fromUtf8(f.readAll()));
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

TEST_F(ExportCommandTest, FailuresExitWithOneAndTheWindowsMessage) {
  struct TCase {
    QStringList Args;
    QString Message;
  };
  const QString missing = FDir.filePath(QStringLiteral("missing.png"));
  const QString badDrawing = FDir.filePath(QStringLiteral("bad.txt"));
  const QString timerDrawing = FDir.filePath(QStringLiteral("timer.txt"));
  const QString inheritedTimer = FDir.filePath(QStringLiteral("inherited.txt"));
  const QString badSvg = FDir.filePath(QStringLiteral("bad.svgz"));
  for (const auto& [file, text] : {std::pair{badDrawing, "object Root: TLayout\n  Width = \nend\n"},
                                   std::pair{timerDrawing, "object T: TTimer\nend\n"},
                                   std::pair{inheritedTimer, "inherited T: TTimer\nend\n"},
                                   std::pair{badSvg, "\x1f\x8b not really compressed"}}) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  const TCase cases[] = {
      {{QStringLiteral("icons"), missing, Out()},
       QStringLiteral("Loading bitmap failed (%1).").arg(missing)},
      {{QStringLiteral("icons"), Picture(), FDir.filePath(QStringLiteral("nowhere"))},
       QStringLiteral("导出目录不存在.")},
      {{QStringLiteral("launch"), badDrawing, Out()},
       QStringLiteral("矢量图形格式不正确.") + LoaderMessage(badDrawing)},
      {{QStringLiteral("icons"), timerDrawing, Out()},
       QStringLiteral("矢量图形格式不正确.Invalid class typecast")},
      // read as a drawing too, not taken for a picture
      {{QStringLiteral("icons"), inheritedTimer, Out()},
       QStringLiteral("矢量图形格式不正确.Invalid class typecast")},
      {{QStringLiteral("all"), badSvg, Out()},
       QStringLiteral("Loading bitmap failed (%1).").arg(badSvg)},
  };
  for (const TCase& c : cases) {
    const TRun run = RunExport(c.Args);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, QStringLiteral("vantelo-export: ") + c.Message + u'\n');
  }
  EXPECT_TRUE(Written().isEmpty());
}

// A file that cannot be written ends the export there: the files before it stay, no later
// one is written, and each file printed is one that exists.
TEST_F(ExportCommandTest, AFailurePartWayKeepsTheFilesBefore) {
  ASSERT_TRUE(QDir(Out()).mkdir(QStringLiteral("120 120.png")));  // a folder in the way
  const TRun run = RunExport({QStringLiteral("icons"), Picture(), Out()});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(Lines(run.Out), Expected(IconSizes().mid(0, 3)));
  EXPECT_EQ(Written().size(), 3);
  EXPECT_FALSE(run.Err.isEmpty());
}

// --- The platform sets ---------------------------------------------------------------------

TEST_F(ExportCommandTest, EverythingWritesEachSetIntoItsFolderAndPrintsEachFile) {
  const QString sheet = FDir.filePath(QStringLiteral("sheet.png"));
  const TRun run =
      RunExport({QStringLiteral("everything"), Picture(), Out(),
                 QStringLiteral("--background=#336699"), QStringLiteral("--preview"), sheet});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  QStringList printed = Lines(run.Out);
  EXPECT_EQ(printed.takeLast(), sheet);
  QStringList relative;
  for (const QString& f : printed) relative << QDir(Out()).relativeFilePath(f);
  relative.sort();
  EXPECT_EQ(FilesUnder(Out()), relative);
  // Each set in its folder, the design's two unchanged; the desktop files named after the
  // source.
  QStringList folders;
  for (const QString& f : relative) folders << f.section(u'/', 0, 0);
  folders.removeDuplicates();
  EXPECT_EQ(folders, QStringList({"android", "desktop", "icons", "ios", "launch", "web"}));
  EXPECT_EQ(relative.filter(QRegularExpression(QStringLiteral("^icons/"))).size(),
            IconSizes().size());
  EXPECT_EQ(relative.filter(QRegularExpression(QStringLiteral("^launch/"))).size(),
            LaunchImageSizes().size());
  EXPECT_TRUE(relative.contains(QStringLiteral("desktop/source.ico")));
  EXPECT_TRUE(relative.contains(QStringLiteral("ios/AppIcon.appiconset/Contents.json")));
  // The launch screens go into the platforms' folders.
  for (const char* launch :
       {"ios/LaunchScreen.storyboard", "ios/Splash.imageset/Splash@3x.png",
        "android/res/drawable-xxxhdpi/splash_icon.png", "web/startup-links.html"})
    EXPECT_TRUE(relative.contains(QString::fromLatin1(launch))) << launch;
  EXPECT_EQ(QImage(Out() + QStringLiteral("/ios/AppIcon.appiconset/AppIcon-1024.png")).pixel(0, 0),
            qRgb(0x33, 0x66, 0x99));  // the source's transparent corner, flattened
  // The sheet holds every picture at 1:1, launch screens reduced to its bound, so it is at
  // least as large as their areas together.
  QImageReader::setAllocationLimit(1024);  // megabytes; the sheet is larger than Qt's default
  const QImage preview(sheet);
  ASSERT_FALSE(preview.isNull());
  static const QRegularExpression kLaunchScreen(QStringLiteral("Splash|splash_icon|startup/"));
  qint64 area = 0;
  for (const QString& f : relative) {
    QSize size = QImageReader(Out() + u'/' + f).size();  // invalid for files that are no PNG
    if (!size.isValid()) continue;
    const int side = TPreviewSheet::ReducedSide;
    if (kLaunchScreen.match(f).hasMatch() && std::max(size.width(), size.height()) > side)
      size = size.scaled(side, side, Qt::KeepAspectRatio);
    area += qint64(size.width()) * size.height();
  }
  EXPECT_GE(qint64(preview.width()) * preview.height(), area);
}

TEST_F(ExportCommandTest, PlatformSetOptionsAreCheckedBeforeAnythingIsWritten) {
  struct TCase {
    QStringList Args;
    int Status;
    QString Named;  // what the error names
  };
  const QString missing = FDir.filePath(QStringLiteral("missing.png"));
  const TCase cases[] = {
      {{QStringLiteral("ios"), Picture(), Out(), QStringLiteral("--background"),
        QStringLiteral("#12345")},
       2,
       QStringLiteral("'#12345'")},
      {{QStringLiteral("web"), Picture(), Out(), QStringLiteral("--background=#80FF0000")},
       2,
       QStringLiteral("'#80FF0000'")},
      {{QStringLiteral("android"), Picture(), Out(), QStringLiteral("--background=nocolour")},
       2,
       QStringLiteral("'nocolour'")},
      {{QStringLiteral("android"), Picture(), Out(), QStringLiteral("--background")},
       2,
       QStringLiteral("--background")},
      {{QStringLiteral("iphone"), Picture(), Out()}, 2, QStringLiteral("iphone")},
      {{QStringLiteral("android"), Picture(), Out(), QStringLiteral("--background-source"),
        missing},
       1,
       missing},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args.join(u' ').toStdString());
    const TRun run = RunExport(c.Args);
    EXPECT_EQ(run.Status, c.Status);
    EXPECT_TRUE(run.Err.contains(c.Named)) << run.Err.toStdString();
    EXPECT_EQ(run.Err.contains(QStringLiteral("Usage: vantelo-export")), c.Status == 2);
    EXPECT_EQ(run.Out, QString());
  }
  EXPECT_TRUE(Written().isEmpty());
  EXPECT_TRUE(FilesUnder(Out()).isEmpty());
}

// As with the design's sets: the files before a failure stay, and only they are printed.
TEST_F(ExportCommandTest, APlatformSetFailingPartWayKeepsTheFilesBefore) {
  ASSERT_TRUE(QDir(Out()).mkpath(QStringLiteral("web/icon-192.png")));  // a folder in the way
  const TRun run = RunExport({QStringLiteral("everything"), Picture(), Out()});
  EXPECT_EQ(run.Status, 1);
  QStringList printed = Lines(run.Out);
  EXPECT_EQ(printed.last(), Out() + QStringLiteral("/web/apple-touch-icon.png"));
  for (const QString& f : printed) EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
  EXPECT_EQ(FilesUnder(Out()).size(), printed.size());
  EXPECT_TRUE(run.Err.contains(QStringLiteral("icon-192.png"))) << run.Err.toStdString();
}

}  // namespace
