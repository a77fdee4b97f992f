#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "engine/icon_converter.h"
#include "engine/preview_sheet.h"
#include "platform/core/exception.h"
#include "platform/picture/bitmap.h"
#include "tests/cli/run_export.h"
#include "tests/platform/picture/profile_png.h"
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
      ApplySet(converter.OutputDir(), converter.PlanSet({}), {});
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
  struct TCase {
    QStringList Args;
    QString Problem;  // the first line on standard error
  };
  const TCase cases[] = {
      {{}, QStringLiteral("expected a set, a source and an output folder")},
      {{QStringLiteral("icons"), Picture()},
       QStringLiteral("expected a set, a source and an output folder")},
      {{QStringLiteral("icons"), Picture(), Out(), QStringLiteral("extra")},
       QStringLiteral("expected a set, a source and an output folder")},
      {{QStringLiteral("icon"), Picture(), Out()}, QStringLiteral("unknown set icon")},
      {{QStringLiteral("icons"), Picture(), Out(), QStringLiteral("--fast")},
       QStringLiteral("unknown option --fast\n")},
      // the nearest known option, when it is close
      {{QStringLiteral("--size"), QStringLiteral("16 16"), QStringLiteral("icons"), Picture(),
        Out()},
       QStringLiteral("unknown option --size (did you mean --sizes?)")},
      {{QStringLiteral("icons"), Picture(), Out(), QStringLiteral("--quite")},
       QStringLiteral("unknown option --quite (did you mean --quiet?)")},
      {{QStringLiteral("ios"), Picture(), Out(), QStringLiteral("--backgroud=red")},
       QStringLiteral("unknown option --backgroud (did you mean --background?)")},
      {{QStringLiteral("icons"), Picture(), Out(), QStringLiteral("-x")},
       QStringLiteral("unknown option -x\n")},
      {{QStringLiteral("icons"), Picture(), Out(), QStringLiteral("--sizes")},
       QStringLiteral("Missing value after '--sizes'.")},
  };
  for (const TCase& c : cases) {
    const TRun run = RunExport(c.Args);
    EXPECT_EQ(run.Status, 2) << c.Args.join(u' ').toStdString();
    EXPECT_TRUE(run.Err.startsWith(QStringLiteral("vantelo-export: ") + c.Problem))
        << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(QStringLiteral("Usage: vantelo-export"))) << run.Err.toStdString();
    EXPECT_EQ(run.Out, QString());
  }
  EXPECT_TRUE(Written().isEmpty());
}

// Options before, between or after the arguments, with their values in the next argument or
// after "=", and "--" ending the options: the same run every way.
TEST_F(ExportCommandTest, OptionsGoAnywhereInEitherSpelling) {
  const QString sizes = QStringLiteral("64 64,16 16");
  const QString set = QStringLiteral("icons");
  const QString quiet = QStringLiteral("--quiet");
  const QString named = QStringLiteral("--sizes");
  const QString joined = QStringLiteral("--sizes=") + sizes;
  const QStringList lines[] = {
      {named, sizes, set, Picture(), Out()},
      {set, named, sizes, Picture(), Out()},
      {set, Picture(), joined, Out()},
      {set, Picture(), Out(), named, sizes},
      {set, Picture(), Out(), joined},
      {QStringLiteral("-q"), set, Picture(), Out(), joined},
      {set, quiet, joined, QStringLiteral("--"), Picture(), Out()},
  };
  for (const QStringList& args : lines) {
    SCOPED_TRACE(args.join(u' ').toStdString());
    QDir(Out()).removeRecursively();
    const TRun run = RunExport(args);
    EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
    EXPECT_EQ(Written(), QStringList({"16 16.png", "64 64.png"}));
    const bool quietRun = args.contains(quiet) || args.contains(QStringLiteral("-q"));
    EXPECT_EQ(Lines(run.Out), quietRun
                                  ? QStringList()
                                  : Expected({QStringLiteral("64 64"), QStringLiteral("16 16")}));
  }
  // After "--", what looks like an option is a file name.
  const QString dashed = FDir.filePath(QStringLiteral("--odd.png"));
  ASSERT_TRUE(QFile::copy(Picture(), dashed));
  QDir(Out()).removeRecursively();
  const TRun run = RunExport({set, joined, QStringLiteral("--"), dashed, Out()});
  EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
  EXPECT_EQ(Written().size(), 2);
}

// A missing output folder is made, with its parents, for the window's sets and the platform
// sets alike.
TEST_F(ExportCommandTest, MissingOutputFolderIsCreatedWithItsParents) {
  for (const char* set : {"launch", "web"}) {
    SCOPED_TRACE(set);
    const QString deep = FDir.filePath(QStringLiteral("made/for/") + QLatin1String(set));
    const TRun run =
        RunExport({QLatin1String(set), Picture(), deep, QStringLiteral("--sizes=320 480")});
    EXPECT_EQ(run.Status, 0) << run.Err.toStdString();
    EXPECT_FALSE(QDir(deep).isEmpty());
  }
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

// Each failure prints the window's message and then one line saying why, and exits with 1.
TEST_F(ExportCommandTest, FailuresPrintTheWindowsMessageAndTheReason) {
  struct TCase {
    const char* Name;
    QStringList Args;
    QString Message;
    QString Reason;  // the start of the second line
  };
  const QString missing = FDir.filePath(QStringLiteral("missing.png"));
  const QString badDrawing = FDir.filePath(QStringLiteral("bad.txt"));
  const QString timerDrawing = FDir.filePath(QStringLiteral("timer.txt"));
  const QString inheritedTimer = FDir.filePath(QStringLiteral("inherited.txt"));
  const QString badSvg = FDir.filePath(QStringLiteral("bad.svgz"));
  const QString brokenSvg = FDir.filePath(QStringLiteral("broken.svg"));
  const QString bombSvg = FDir.filePath(QStringLiteral("bomb.svg"));
  const QString notes = FDir.filePath(QStringLiteral("notes.txt"));
  const QString fakePng = FDir.filePath(QStringLiteral("fake.png"));
  const QString empty = FDir.filePath(QStringLiteral("empty.png"));
  const QString locked = FDir.filePath(QStringLiteral("locked.png"));
  const QString inTheWay = FDir.filePath(QStringLiteral("a-file"));
  const QByteArray bomb =
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>" +
      QByteArray("<rect width='10' height='10' opacity='0.5'/>").repeated(1000) + "</svg>";
  for (const auto& [file, text] :
       {std::pair{badDrawing, QByteArray("object Root: TLayout\n  Width = \nend\n")},
        std::pair{timerDrawing, QByteArray("object T: TTimer\nend\n")},
        std::pair{inheritedTimer, QByteArray("inherited T: TTimer\nend\n")},
        std::pair{badSvg, QByteArray("\x1f\x8b not really compressed")},
        std::pair{brokenSvg, QByteArray("<svg xmlns='http://www.w3.org/2000/svg'>\n<g></svg>")},
        std::pair{bombSvg, bomb}, std::pair{notes, QByteArray("some notes\n")},
        std::pair{fakePng, QByteArray("GIF89a, or so it says")}, std::pair{empty, QByteArray()},
        std::pair{locked, QByteArray("x")}, std::pair{inTheWay, QByteArray("x")}}) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  QFile(locked).setPermissions(QFileDevice::Permissions());
  const bool root = QFile(locked).open(QIODevice::ReadOnly);  // root reads it all the same
  const auto loading = [](const QString& file) {
    return QStringLiteral("Loading bitmap failed (%1).").arg(file);
  };
  // A layered icon bundle naming a picture it does not hold.
  const QString bundle = FDir.filePath(QStringLiteral("broken.icon"));
  QDir().mkpath(bundle);
  {
    QFile json(bundle + QStringLiteral("/icon.json"));
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(R"({"groups": [{"layers": [{"image-name": "gone.png"}]}]})");
  }
  std::vector<TCase> cases = {
      {"missing",
       {QStringLiteral("icons"), missing, Out()},
       loading(missing),
       QStringLiteral("the source is not found: No such file or directory")},
      {"a folder",
       {QStringLiteral("icons"), FDir.path(), Out()},
       loading(FDir.path()),
       QStringLiteral("the source is a folder, not a file")},
      {"empty",
       {QStringLiteral("icons"), empty, Out()},
       loading(empty),
       QStringLiteral("the source is an empty file")},
      {"no picture",
       {QStringLiteral("icons"), notes, Out()},
       loading(notes),
       QStringLiteral("the source is not a picture, an SVG document or a drawing")},
      {"not what its name says",
       {QStringLiteral("icons"), fakePng, Out()},
       loading(fakePng),
       QStringLiteral("the source is not a readable PNG picture: the PNG reader says")},
      {"output folder blocked",
       {QStringLiteral("icons"), Picture(), inTheWay + QStringLiteral("/out")},
       QStringLiteral("导出目录不存在."),
       QStringLiteral("the output folder %1 cannot be created: a file of that name is in the way")
           .arg(inTheWay)},
      {"drawing the reader stops on",
       {QStringLiteral("launch"), badDrawing, Out()},
       QStringLiteral("矢量图形格式不正确.") + LoaderMessage(badDrawing),
       QStringLiteral("the drawing's reader stopped: ") + LoaderMessage(badDrawing)},
      {"drawing of no control",
       {QStringLiteral("icons"), timerDrawing, Out()},
       QStringLiteral("矢量图形格式不正确.Invalid class typecast"),
       QStringLiteral("the drawing's first object is no control")},
      // read as a drawing too, not taken for a picture
      {"inherited drawing",
       {QStringLiteral("icons"), inheritedTimer, Out()},
       QStringLiteral("矢量图形格式不正确.Invalid class typecast"),
       QStringLiteral("the drawing's first object is no control")},
      {"broken compression",
       {QStringLiteral("all"), badSvg, Out()},
       loading(badSvg),
       QStringLiteral("the source is refused as an SVG document: its compressed data is broken")},
      {"malformed SVG",
       {QStringLiteral("icons"), brokenSvg, Out()},
       loading(brokenSvg),
       QStringLiteral("the source is refused as an SVG document: malformed SVG at line 2, column")},
      {"SVG past a bound",
       {QStringLiteral("icons"), bombSvg, Out()},
       loading(bombSvg),
       QStringLiteral("the source is refused as an SVG document: drawing it makes more than 400 "
                      "layers")},
      {"bundle naming a missing picture",
       {QStringLiteral("macos"), bundle, Out()},
       loading(bundle),
       QStringLiteral("the source is refused as an icon bundle: group 1, layer 1 names "
                      "Assets/gone.png, which is not in the bundle")},
      {"background picture missing",
       {QStringLiteral("android"), Picture(), Out(), QStringLiteral("--background-source"),
        missing},
       loading(missing),
       QStringLiteral("the background source is not found")},
  };
  if (!root)
    cases.push_back({"not readable",
                     {QStringLiteral("icons"), locked, Out()},
                     loading(locked),
                     QStringLiteral("the source is not readable: Permission denied")});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRun run = RunExport(c.Args);
    EXPECT_EQ(run.Status, 1);
    const QStringList lines = run.Err.split(u'\n');
    ASSERT_EQ(lines.size(), 3) << run.Err.toStdString();  // two lines, each ended
    EXPECT_EQ(lines[0], QStringLiteral("vantelo-export: ") + c.Message);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("vantelo-export: ") + c.Reason))
        << lines[1].toStdString();
    EXPECT_EQ(run.Out, QString());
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
  // The writer's message, and why.
  const QStringList err = run.Err.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(err.size(), 2) << run.Err.toStdString();
  EXPECT_TRUE(err[1].startsWith(QStringLiteral("vantelo-export: a file could not be written")))
      << err[1].toStdString();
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
  // Each set in its folder, the window's two unchanged; the desktop files named after the
  // source.
  QStringList folders;
  for (const QString& f : relative) folders << f.section(u'/', 0, 0);
  folders.removeDuplicates();
  EXPECT_EQ(folders, QStringList({"android", "desktop", "icons", "ios", "launch", "macos", "web",
                                  "windows"}));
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
  // The iOS set is the single size that current Xcode makes every other size from.
  EXPECT_EQ(relative.filter(QStringLiteral("ios/AppIcon.appiconset/")),
            QStringList({"ios/AppIcon.appiconset/AppIcon-1024.png",
                         "ios/AppIcon.appiconset/Contents.json"}));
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
      {{QStringLiteral("ios"), Picture(), Out(), QStringLiteral("--ios-sizes=some")},
       2,
       QStringLiteral("'some'")},
      {{QStringLiteral("ios"), Picture(), Out(), QStringLiteral("--appearance=night")},
       2,
       QStringLiteral("'night'")},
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

// As with the window's sets: the files before a failure stay, and only they are printed.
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

// A picture in Adobe RGB is written in sRGB: its orange (200, 100, 50) as about (227, 100, 42).
// One whose profile cannot be used is written as it is, and the command says so once.
TEST_F(ExportCommandTest, PicturesInAnotherColourSpaceAreWrittenInSrgb) {
  QImage orange(64, 64, QImage::Format_RGB32);
  orange.fill(qRgb(200, 100, 50));
  const struct {
    const char* name;
    QByteArray profile;
    QRgb written;
    bool warned;
  } kCases[] = {
      {"adobe.png", QColorSpace(QColorSpace::AdobeRgb).iccProfile(), qRgb(227, 100, 42), false},
      {"cmyk.png", CmykProfile(), qRgb(200, 100, 50), true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const QString source = FDir.filePath(QString::fromLatin1(c.name));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(PngWithChunks(orange, IccpChunk(c.profile)));
    file.close();
    const TRun run =
        RunExport({QStringLiteral("icons"), source, Out(), QStringLiteral("--sizes=32 32")});
    EXPECT_EQ(run.Status, 0);
    const QRgb written = QImage(OutFile(QStringLiteral("32 32"))).pixel(16, 16);
    EXPECT_NEAR(qRed(written), qRed(c.written), 2);
    EXPECT_NEAR(qGreen(written), qGreen(c.written), 2);
    EXPECT_NEAR(qBlue(written), qBlue(c.written), 2);
    const QString warning = QStringLiteral("vantelo-export: warning: the colour profile of ") +
                            source +
                            QStringLiteral(" cannot be used; its colours are taken as sRGB\n");
    EXPECT_EQ(run.Err, c.warned ? warning : QString());
  }
}

}  // namespace

// Each view whose mask cuts the art gets one warning line after the files, with the figure the
// page shows; padding that takes the art out of the masks' reach silences them, a view of a
// target not written is not reported, and a bad padding is a usage error.
TEST_F(ExportCommandTest, MaskWarningsFollowThePadding) {
  // A square logo on transparency as large as its picture but for a pixel: its corners are art
  // that the masks cut (a full-bleed square's would be the platform's to cut).
  QImage full(64, 64, QImage::Format_ARGB32);
  full.fill(Qt::transparent);
  QPainter(&full).fillRect(1, 1, 62, 62, qRgb(200, 30, 30));
  const QString source = FDir.filePath(QStringLiteral("full.png"));
  ASSERT_TRUE(full.save(source));
  struct TCase {
    QStringList Args;
    int Status;
    QStringList Warned;  // the views named, in order
  };
  const TCase cases[] = {
      {{QStringLiteral("android")},
       0,
       {"Android circle", "Android squircle", "Android teardrop",
        "Android themed"}},  // the rounded square fits
      {{QStringLiteral("ios")}, 0, {"iOS light"}},
      {{QStringLiteral("web")}, 0, {}},
      {{QStringLiteral("android"), QStringLiteral("--padding"), QStringLiteral("25")}, 0, {}},
      {{QStringLiteral("ios"), QStringLiteral("--padding=15")}, 0, {}},
      {{QStringLiteral("android"), QStringLiteral("--quiet")}, 0, {}},
      {{QStringLiteral("android"), QStringLiteral("--padding"), QStringLiteral("31")}, 2, {}},
      {{QStringLiteral("android"), QStringLiteral("--padding"), QStringLiteral("ten")}, 2, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Args.join(u' ').toStdString());
    QDir(Out()).removeRecursively();
    const TRun run = RunExport(QStringList{c.Args.front(), source, Out()} + c.Args.mid(1));
    EXPECT_EQ(run.Status, c.Status) << run.Err.toStdString();
    QStringList warned;
    static const QRegularExpression kWarning(
        QStringLiteral("^vantelo-export: warning: (.+): (\\d+) % cut$"));
    for (const QString& line : Lines(run.Err))
      if (const auto m = kWarning.match(line); m.hasMatch()) warned << m.captured(1);
    EXPECT_EQ(warned, c.Warned) << run.Err.toStdString();
    if (c.Status == 2) {
      EXPECT_TRUE(run.Err.contains(QStringLiteral("bad --padding value"))) << run.Err.toStdString();
    } else if (!c.Warned.isEmpty()) {  // after the files
      EXPECT_TRUE(Lines(run.Err).last().contains(u"warning")) << run.Err.toStdString();
    }
  }
}
