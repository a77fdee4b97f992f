// The one file writer: whole or as it was, permissions and links kept, nothing of its own left
// in the folder, and the system's reason given when a file cannot be completed.
#include "platform/core/file_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/core/exception.h"
#include "tests/print_qt.h"

namespace {

class FileWriterTest : public testing::Test {
 protected:
  QString Path(const QString& name) const { return FDir.filePath(name); }
  QStringList Entries() const {
    return QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
  }
  QByteArray Contents(const QString& name) const {
    QFile file(Path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QTemporaryDir FDir;
};

// A file written anew gets the folder's usual permissions (not a temporary file's private
// ones), a file replaced keeps its own, a link stays a link to the file it named, and no
// temporary file is left behind.
TEST_F(FileWriterTest, ReplacedFilesKeepTheirPermissionsAndLinks) {
  const mode_t mask = umask(022);
  umask(mask);
  const auto mode = [](const QString& path) {
    struct stat st {};
    EXPECT_EQ(lstat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mode;
  };
  WriteWholeFile(Path(QStringLiteral("new.png")), "contents");
  EXPECT_EQ(mode(Path(QStringLiteral("new.png"))) & 0777, 0666u & ~mask);
  EXPECT_EQ(Contents(QStringLiteral("new.png")), QByteArray("contents"));

  ASSERT_EQ(chmod(QFile::encodeName(Path(QStringLiteral("new.png"))).constData(), 0640), 0);
  WriteWholeFile(Path(QStringLiteral("new.png")), "again");
  EXPECT_EQ(mode(Path(QStringLiteral("new.png"))) & 0777, 0640u);
  EXPECT_EQ(Contents(QStringLiteral("new.png")), QByteArray("again"));

  ASSERT_TRUE(QFile::link(Path(QStringLiteral("new.png")), Path(QStringLiteral("link.png"))));
  WriteWholeFile(Path(QStringLiteral("link.png")), "through the link");
  EXPECT_TRUE(S_ISLNK(mode(Path(QStringLiteral("link.png")))));
  EXPECT_EQ(Contents(QStringLiteral("new.png")), QByteArray("through the link"));
  WriteWholeFile(Path(QStringLiteral("empty")), QByteArray());
  EXPECT_EQ(QFileInfo(Path(QStringLiteral("empty"))).size(), 0);
  EXPECT_EQ(Entries(), QStringList({QStringLiteral("empty"), QStringLiteral("link.png"),
                                    QStringLiteral("new.png")}));
}

// The temporary names of a run that is no longer alive go on the next write into their
// folder; those of a live one (this run's, another's) and files that merely look alike stay.
TEST_F(FileWriterTest, StaleTemporaryNamesOfThisProgramAreSwept) {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const QString stale = QStringLiteral("a.png.vantelo-%1-3").arg(gone);
  const QString live = QStringLiteral("a.png.vantelo-%1-0").arg(getppid());
  for (const QString& name : {stale, live, QStringLiteral("notes.vantelo-x")}) {
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  EXPECT_TRUE(IsWriterTemporaryName(stale));
  EXPECT_FALSE(IsWriterTemporaryName(QStringLiteral("notes.vantelo-x")));
  WriteWholeFile(Path(QStringLiteral("a.png")), "new");
  EXPECT_EQ(Entries(),
            QStringList({QStringLiteral("a.png"), live, QStringLiteral("notes.vantelo-x")}));
}

// With a staging folder, the name a file replaced takes on its way lives there: the file's own
// folder sees no name but the file's, and the stale names swept are the staging folder's, not
// those beside the file.
TEST_F(FileWriterTest, AStagingFolderKeepsTheWritersNamesAwayFromTheFile) {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const QString staging = Path(QStringLiteral("stage"));
  const QString stale = QStringLiteral("a.png.vantelo-%1-3").arg(gone);
  ASSERT_TRUE(QDir().mkpath(staging));
  ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("res"))));
  for (const QString& name : {QStringLiteral("stage/") + stale, QStringLiteral("res/") + stale}) {
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  const QString target = Path(QStringLiteral("res/a.png"));
  WriteWholeFile(target, "old", staging);

  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(Path(QStringLiteral("res"))).constData(),
                              IN_CREATE | IN_MOVED_TO),
            0);
  WriteWholeFile(target, "new", staging);
  QStringList seen;
  alignas(inotify_event) char events[4096];
  for (ssize_t n = read(watch, events, sizeof events); n > 0;
       n = read(watch, events, sizeof events))
    for (const char* at = events; at < events + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->len) seen << QString::fromUtf8(event->name);
      at += sizeof(inotify_event) + event->len;
    }
  close(watch);
  EXPECT_EQ(seen, QStringList({QStringLiteral("a.png")}));
  EXPECT_EQ(Contents(QStringLiteral("res/a.png")), QByteArray("new"));
  EXPECT_EQ(QDir(staging).entryList(QDir::Files | QDir::Hidden), QStringList());
  EXPECT_EQ(QDir(Path(QStringLiteral("res"))).entryList(QDir::Files | QDir::Hidden),
            QStringList({QStringLiteral("a.png"), stale}));
}

// A file that cannot be completed (a full disk, here a size limit) keeps its old bytes, leaves
// nothing beside it, and the failure says why on its second line.
TEST_F(FileWriterTest, AFailedWriteKeepsTheOldFileAndSaysWhy) {
  WriteWholeFile(Path(QStringLiteral("a.png")), "old");
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 1024;
  const auto oldSignal = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  QString message;
  try {
    WriteWholeFile(Path(QStringLiteral("a.png")), QByteArray(4096, 'x'));
  } catch (const EInvalidGraphic& e) {
    message = e.Message();
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldSignal);
  EXPECT_EQ(message.section(u'\n', 0, 0), SaveFailedText());
  EXPECT_EQ(message.section(u'\n', 1), qt_error_string(EFBIG));
  EXPECT_EQ(Contents(QStringLiteral("a.png")), QByteArray("old"));
  EXPECT_EQ(Entries(), QStringList({QStringLiteral("a.png")}));

  // A folder in the way, and a folder that is not there: the file cannot be begun.
  ASSERT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("dir")));
  EXPECT_THROW(WriteWholeFile(Path(QStringLiteral("dir")), "x"), EFCreateError);
  EXPECT_THROW(WriteWholeFile(Path(QStringLiteral("none/a.png")), "x"), EFCreateError);
}

}  // namespace
