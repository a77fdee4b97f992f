// Picture files that nobody meant well: headers promising enormous pictures, truncated and
// corrupt data in every format the image boxes open, and saving into places that fail.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "platform/core/exception.h"
#include "platform/picture/bitmap.h"
#include "platform/picture/picture_check.h"
#include "tests/platform/picture/png_crc.h"

namespace {

void PutBigEndian32(QByteArray& bytes, qsizetype at, quint32 v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = char(v >> (24 - 8 * i));
}
void PutLittleEndian(QByteArray& bytes, qsizetype at, quint32 v, int width) {
  for (int i = 0; i < width; ++i) bytes[at + i] = char(v >> (8 * i));
}
quint32 LittleEndian(const QByteArray& bytes, qsizetype at, int width) {
  quint32 v = 0;
  for (int i = width - 1; i >= 0; --i) v = v << 8 | quint8(bytes[at + i]);
  return v;
}

// A picture with detail everywhere, so that every format spends most of its file on pixels
// and a cut lands in the middle of the picture data.
QImage Noise(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32);
  quint32 state = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      state = state * 1103515245 + 12345;
      image.setPixel(x, y, 0xFF000000 | (state >> 8));
    }
  return image;
}

// A GIF of the given palette indices (two bits each). The clear code comes before the code
// table would widen, so every code stays three bits and no real compression is needed.
QByteArray Gif(int w, int h) {
  QByteArray gif("GIF89a");
  gif += char(w & 0xFF), gif += char(w >> 8), gif += char(h & 0xFF), gif += char(h >> 8);
  gif += QByteArray("\xF1\x00\x00\xFF\x00\x00\x00\xC8\x00\x00\x00\xFF\xFF\xFF\xFF", 15);
  gif += ',' + QByteArray(4, 0);
  gif += char(w & 0xFF), gif += char(w >> 8), gif += char(h & 0xFF), gif += char(h >> 8);
  gif += QByteArray("\x00\x02", 2);
  QByteArray codes;
  quint32 bits = 0;
  int nbits = 0;
  const auto put = [&](int code) {
    bits |= quint32(code) << nbits;
    nbits += 3;
    for (; nbits >= 8; nbits -= 8, bits >>= 8) codes += char(bits & 0xFF);
  };
  for (int i = 0; i < w * h; ++i) {
    if (i % 2 == 0) put(4);  // clear
    put((i * 7 + i / w) % 4);
  }
  put(5);  // end of information
  if (nbits > 0) codes += char(bits & 0xFF);
  for (qsizetype i = 0; i < codes.size(); i += 255) {
    const QByteArray block = codes.mid(i, 255);
    gif += char(block.size()) + block;
  }
  gif += '\0';
  gif += ';';
  return gif;
}

QByteArray Encoded(const QByteArray& format, int w = 48, int h = 32) {
  if (format == "gif") return Gif(w, h);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  QImage picture = Noise(w, h);
  if (format == "jpg") picture = picture.convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(writer.write(picture)) << format.constData();
  return bytes;
}

// The same file with its header promising a picture of w x h (each format's own largest
// field where its sides are 16 bits).
QByteArray Enormous(const QByteArray& format, quint32 w, quint32 h) {
  QByteArray bytes = Encoded(format);
  if (format == "png") {  // IHDR right after the signature, with its own checksum
    PutBigEndian32(bytes, 16, w);
    PutBigEndian32(bytes, 20, h);
    PutBigEndian32(bytes, 29, Crc32(bytes.mid(12, 17)));
  } else if (format == "jpg") {  // the frame header's height and width
    const qsizetype sof = bytes.indexOf("\xFF\xC0");
    bytes[sof + 5] = char(h >> 8), bytes[sof + 6] = char(h);
    bytes[sof + 7] = char(w >> 8), bytes[sof + 8] = char(w);
  } else if (format == "gif") {  // the screen and the one image
    PutLittleEndian(bytes, 6, w, 2), PutLittleEndian(bytes, 8, h, 2);
    PutLittleEndian(bytes, 28, w, 2), PutLittleEndian(bytes, 30, h, 2);
  } else if (format == "bmp") {
    PutLittleEndian(bytes, 18, w, 4), PutLittleEndian(bytes, 22, h, 4);
  } else if (format == "tif") {  // the ImageWidth and ImageLength entries, made LONG
    const quint32 ifd = LittleEndian(bytes, 4, 4);
    const quint32 count = LittleEndian(bytes, ifd, 2);
    for (quint32 i = 0; i < count; ++i) {
      const qsizetype entry = ifd + 2 + 12 * i;
      const quint32 tag = LittleEndian(bytes, entry, 2);
      if (tag != 256 && tag != 257) continue;
      PutLittleEndian(bytes, entry + 2, 4, 2);
      PutLittleEndian(bytes, entry + 8, tag == 256 ? w : h, 4);
    }
  }
  return bytes;
}

// A PNG of a w x h picture with `data` as its one data chunk.
QByteArray Png(quint32 w, quint32 h, int depth, int colourType, const QByteArray& data) {
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  const auto chunk = [&](const QByteArray& type, const QByteArray& body) {
    QByteArray length(4, 0), crc(4, 0);
    PutBigEndian32(length, 0, quint32(body.size()));
    PutBigEndian32(crc, 0, Crc32(type + body));
    png += length + type + body + crc;
  };
  QByteArray header(13, 0);
  PutBigEndian32(header, 0, w);
  PutBigEndian32(header, 4, h);
  header[8] = char(depth), header[9] = char(colourType);
  chunk("IHDR", header);
  chunk("IDAT", data);
  chunk("IEND", {});
  return png;
}

// A real decompression bomb: w x h transparent RGBA pixels (h a multiple of 64) whose rows
// deflate about a thousandfold. A piece of 64 rows is deflated once up to a full flush, after
// which the compressor starts afresh, so every further piece would deflate to the same bytes
// and is repeated instead of compressed.
QByteArray PngBomb(quint32 w, quint32 h) {
  const QByteArray piece(qsizetype(1 + 4 * w) * 64, '\0');
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, 9), Z_OK);
  const auto deflated = [&](const QByteArray& in, int flush) {
    QByteArray out(qsizetype(deflateBound(&z, uLong(in.size())) + 64), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    EXPECT_NE(deflate(&z, flush), Z_STREAM_ERROR);
    out.resize(out.size() - qsizetype(z.avail_out));
    return out;
  };
  QByteArray data = deflated(piece, Z_FULL_FLUSH);  // the stream's header and the first piece
  data += deflated(piece, Z_FULL_FLUSH).repeated(h / 64 - 1);
  data += deflated({}, Z_FINISH);
  deflateEnd(&z);
  // The checksum of all-zero data: its low half stays 1, its high half counts the bytes.
  PutBigEndian32(data, data.size() - 4, quint32((piece.size() * (h / 64)) % 65521) << 16 | 1);
  return Png(w, h, 8, 6, data);
}

// Peak resident memory of this process since the last reset, in megabytes.
void ResetPeakMemory() {
  std::ofstream("/proc/self/clear_refs") << "5";
}
long StatusMb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field))) / 1024;
  return -1;
}

class HostilePictureTest : public testing::Test {
 protected:
  QString Write(const QString& name, const QByteArray& bytes) const {
    const QString path = FDir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  QTemporaryDir FDir;
};

// The old picture stays when loading fails.
void ExpectLoadFails(const QString& path) {
  TBitmap b(3, 2);
  try {
    b.LoadFromFile(path);
    ADD_FAILURE() << "loaded " << b.Width() << "x" << b.Height();
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Loading bitmap failed (") + path + QStringLiteral(")."));
  }
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Height(), 2);
}

const QByteArray kFormats[] = {"png", "jpg", "gif", "bmp", "tif"};

// Cut files and broken ones fail in every format, also where the decoder itself would fill in
// the missing part and call it a picture. Where every byte value is a valid pixel (BMP, TIFF
// without compression) only broken structure is detectable, so that is what is broken there.
TEST_F(HostilePictureTest, TruncatedOrCorruptFilesFailAndKeepTheOldPicture) {
  for (const QByteArray& format : kFormats) {
    const QByteArray good = Encoded(format);
    const QString name = QStringLiteral("x.") + QString::fromLatin1(format);
    TBitmap b;
    b.LoadFromFile(Write(name, good));
    ASSERT_EQ(b.Width(), 48) << format.constData();
    const qsizetype third = good.size() / 3;
    const QByteArray broken[] = {
        good.left(good.size() * 6 / 10),
        good.left(20),
        // BMP keeps its layout in front, TIFF behind the pixels.
        format == "bmp"   ? good.left(10) + QByteArray(20, '\xA5') + good.mid(30)
        : format == "tif" ? good.left(2 * third) + QByteArray(good.size() - 2 * third, '\xA5')
                          : good.left(third) + QByteArray(third, '\xA5') + good.mid(2 * third),
    };
    for (const QByteArray& bytes : broken) {
      SCOPED_TRACE(testing::Message() << format.constData() << ", " << bytes.size() << " of "
                                      << good.size() << " bytes");
      ExpectLoadFails(Write(name, bytes));
    }
  }
}

// A header promising 100000 x 100000 (or 65535 x 65535 where the format's sides are 16 bits)
// is refused, or reduced to the canvas limit while decoding; never is the full size held.
TEST_F(HostilePictureTest, EnormousHeadersAreRefusedOrReducedWithoutTheirFullSize) {
  for (const QByteArray& format : kFormats) {
    for (const quint32 side : {100000u, 65535u}) {
      SCOPED_TRACE(testing::Message() << format.constData() << " " << side);
      const QString path = Write(QStringLiteral("huge.") + QString::fromLatin1(format),
                                 Enormous(format, side, side));
      ResetPeakMemory();
      const long before = StatusMb("VmRSS:");
      TBitmap b(3, 2);
      try {
        b.LoadFromFile(path);
        EXPECT_EQ(b.Width(), TBitmap::MaxCanvasSide);
        EXPECT_EQ(b.Height(), TBitmap::MaxCanvasSide);
      } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Loading bitmap failed (") + path + QStringLiteral(")."));
        EXPECT_EQ(b.Width(), 3);
      }
      // The full picture would take 16 GB at least; the canvas limit is 256 MB.
      const long peak = StatusMb("VmHWM:");
      if (before > 0 && peak > 0) {
        EXPECT_LT(peak - before, 2048) << "MB";
      }
    }
  }
}

// Beyond the canvas limit every format is reduced in proportion: 12288 x 6 becomes 8192 x 4.
TEST_F(HostilePictureTest, PicturesBeyondTheCanvasLimitAreReducedInProportion) {
  for (const QByteArray& format : kFormats) {
    SCOPED_TRACE(format.constData());
    TBitmap b;
    b.LoadFromFile(Write(QStringLiteral("wide.") + QString::fromLatin1(format),
                         Encoded(format, TBitmap::MaxCanvasSide * 3 / 2, 6)));
    EXPECT_EQ(b.Width(), TBitmap::MaxCanvasSide);
    EXPECT_EQ(b.Height(), 4);
  }
}

// The checks that refuse cut and broken files accept every well-formed picture the fuzzer
// starts from, one or more of each decoder's kinds (progressive JPEG, animated GIF, 1-bit BMP,
// LZW TIFF, ...). Run-length TGA has no decoder here.
TEST_F(HostilePictureTest, EverySeedPictureLoads) {
  QDir seeds(QStringLiteral(VANTELO_FUZZ_REGRESSIONS "/../corpus/picture"));
  const QStringList names = seeds.entryList(QDir::Files);
  ASSERT_GE(names.size(), 20);
  for (const QString& name : names) {
    if (name == QStringLiteral("rle.tga")) continue;
    SCOPED_TRACE(name.toStdString());
    TBitmap b;
    EXPECT_NO_THROW(b.LoadFromFile(seeds.filePath(name)));
    EXPECT_FALSE(b.IsEmpty());
  }
}

// The ICNS decoder reads each icon by the length its table of contents gives, without checking
// it against the file: a length of 1 once made it ask for 8 GB.
TEST_F(HostilePictureTest, IcnsTableOfContentsMustMatchItsBlocks) {
  QByteArray bytes = Encoded("icns", 16, 16);
  ASSERT_TRUE(bytes.mid(8, 4) == "TOC ");
  TBitmap b;
  b.LoadFromFile(Write(QStringLiteral("ok.icns"), bytes));
  EXPECT_EQ(b.Width(), 16);
  PutBigEndian32(bytes, 20, 1);
  EXPECT_FALSE(PictureLooksWhole("icns", bytes));
  ExpectLoadFails(Write(QStringLiteral("bad.icns"), bytes));
}

// A PNG's declared size and the length of its data are weighed before anything is inflated:
// data too short for the declared rows (deflate yields at most 1032 bytes a byte) is a cut file,
// and a picture beyond the canvas whose rows would inflate more than a hundredfold is a bomb.
TEST_F(HostilePictureTest, PngDataIsWeighedAgainstItsDeclaredSize) {
  const qint64 canvas = qint64(TBitmap::MaxCanvasSide) * TBitmap::MaxCanvasSide;
  const struct {
    const char* name;
    quint32 w, h;
    int depth, colourType;
    qsizetype data;
    bool whole, bomb;
  } kCases[] = {
      {"RGBA twice the canvas, inflating a thousandfold", 16384, 8192, 8, 6, 530000, true, true},
      {"RGBA twice the canvas, inflating ninetyfold", 16384, 8192, 8, 6, 6000000, true, false},
      {"RGBA at the canvas, inflating a thousandfold", 8192, 8192, 8, 6, 265000, true, false},
      {"one-bit grey twice the canvas, 16.8 MB of rows", 16384, 8192, 1, 0, 20000, true, true},
      {"RGBA 1000 x 1000, one byte short of deflate's ceiling", 1000, 1000, 8, 6, 3876, false,
       false},
      {"RGBA 1000 x 1000, at deflate's ceiling", 1000, 1000, 8, 6, 3877, true, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const QByteArray png = Png(c.w, c.h, c.depth, c.colourType, QByteArray(c.data, '\x5A'));
    EXPECT_EQ(PictureLooksWhole("png", png), c.whole);
    EXPECT_EQ(PictureIsDecompressionBomb(png, canvas), c.bomb);
  }
}

// A real bomb, 16384 x 8192 transparent pixels in half a megabyte (which the decoder would
// inflate for seconds), is refused; the same kind of file at a modest size is an ordinary
// picture and loads.
TEST_F(HostilePictureTest, PngBombIsRefusedAndItsKindLoadsAtModestSizes) {
  TBitmap b;
  b.LoadFromFile(Write(QStringLiteral("flat.png"), PngBomb(1024, 512)));
  EXPECT_EQ(QSize(b.Width(), b.Height()), QSize(1024, 512));
  EXPECT_EQ(b.Image().pixel(1023, 511), 0u);
  const QByteArray bomb = PngBomb(16384, 8192);
  EXPECT_LT(bomb.size(), 600000);
  ExpectLoadFails(Write(QStringLiteral("bomb.png"), bomb));
}

// Inputs that the picture fuzzer once turned into a crash, a memory blow-up or a hang, with
// what loading them gives now: an empty size for the loading failure.
TEST_F(HostilePictureTest, FuzzFindingsLoadWithinBoundsOrFail) {
  const struct {
    const char* name;
    QSize loaded;
  } kFindings[] = {
      {"toc-length-beyond-file.icns", {}},  // asked for 8 GB
      {"screen-of-a-gigabyte.gif", {}},     // 85 bytes decoding to 1 GB in 10 s
      // Its header reports the frame's offset as its size; it was enlarged to the canvas limit.
      {"frame-outside-the-screen.gif", {2052, 4099}},
  };
  for (const auto& finding : kFindings) {
    const QString path = QStringLiteral(VANTELO_FUZZ_REGRESSIONS "/picture/") + finding.name;
    SCOPED_TRACE(finding.name);
    ASSERT_TRUE(QFileInfo::exists(path));
    ResetPeakMemory();
    const long before = StatusMb("VmRSS:");
    if (finding.loaded.isEmpty()) {
      ExpectLoadFails(path);
    } else {
      TBitmap b;
      b.LoadFromFile(path);
      EXPECT_EQ(QSize(b.Width(), b.Height()), finding.loaded);
    }
    const long peak = StatusMb("VmHWM:");
    if (before > 0 && peak > 0) {
      EXPECT_LT(peak - before, 600) << "MB";
    }
  }
}

// Saving where the disk says no. Whatever fails, the good picture already on disk stays as it
// was and no temporary file is left beside it.
class HostileSaveTest : public HostilePictureTest {
 protected:
  void SetUp() override {
    FTarget = FDir.filePath(QStringLiteral("180 180.png"));
    Noise(40, 40).save(FTarget);
    FGood = Contents(FTarget);
    ASSERT_FALSE(FGood.isEmpty());
  }
  static QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Saves a picture large enough to need many writes, and returns the failure's message.
  QString SaveFailure(const QString& path) const {
    TBitmap big;
    big.SetImage(Noise(300, 300));
    try {
      big.SaveToFile(path);
    } catch (const EStreamError& e) {
      return e.Message();
    } catch (const EInvalidGraphic& e) {
      return e.Message();
    }
    return QStringLiteral("saved");
  }
  void ExpectNothingChanged(const QStringList& entries) const {
    EXPECT_EQ(Contents(FTarget), FGood);
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              entries);
  }
  QString FTarget;
  QByteArray FGood;
};

// The superuser passes every permission check, so the test takes the identity of an ordinary
// user for the attempt.
TEST_F(HostileSaveTest, FolderThatCannotBeWritten) {
  ASSERT_TRUE(QFile::setPermissions(
      FDir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(setegid(65534), 0);
    ASSERT_EQ(seteuid(65534), 0);
  }
  const QString message = SaveFailure(FTarget);
  if (root) {
    ASSERT_EQ(seteuid(0), 0);
    ASSERT_EQ(setegid(0), 0);
  }
  QFile::setPermissions(FDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot create file \"") + FTarget +
                                 QStringLiteral("\". ")))
      << message.toStdString();
  ExpectNothingChanged({QStringLiteral("180 180.png")});
}

// The disk fills part-way through the file: a file size limit stops the write after 4 KB, as a
// full disk would.
TEST_F(HostileSaveTest, DiskThatFillsPartWay) {
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 4096;
  const auto oldSignal = signal(SIGXFSZ, SIG_IGN);  // a failed write instead of a killed process
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const QString message = SaveFailure(FTarget);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldSignal);
  EXPECT_EQ(message, QStringLiteral("Saving bitmap failed.\n") + qt_error_string(EFBIG));
  ExpectNothingChanged({QStringLiteral("180 180.png")});
}

TEST_F(HostileSaveTest, FileNameThatIsAFolder) {
  const QString folder = FDir.filePath(QStringLiteral("152 152.png"));
  ASSERT_TRUE(QDir().mkdir(folder));
  const QString message = SaveFailure(folder);
  EXPECT_TRUE(
      message.startsWith(QStringLiteral("Cannot create file \"") + folder + QStringLiteral("\". ")))
      << message.toStdString();
  EXPECT_TRUE(QFileInfo(folder).isDir());
  ExpectNothingChanged({QStringLiteral("152 152.png"), QStringLiteral("180 180.png")});
}

}  // namespace
