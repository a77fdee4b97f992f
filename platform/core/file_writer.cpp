#include "platform/core/file_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <set>

#include "platform/core/exception.h"

namespace {

const QByteArray kTemporaryMark = QByteArrayLiteral(".vantelo-");

const QRegularExpression& TemporaryName() {
  static const QRegularExpression name(QStringLiteral(R"(\.vantelo-(\d+)-\d+$)"));
  return name;
}

[[noreturn]] void CreateFailed(const QString& fileName, int error) {
  throw EFCreateError(
      Format(QStringLiteral("Cannot create file \"%s\". %s"), {fileName, qt_error_string(error)}));
}

[[noreturn]] void WriteFailed(int error) {
  throw EInvalidGraphic(SaveFailedText() + u'\n' + qt_error_string(error));
}

// Removes, once per folder and run, the temporary files that a run of this program which is
// no longer alive left in `folder`.
void SweepStaleNames(const QString& folder) {
  static std::mutex lock;
  static std::set<QString> swept;
  {
    const std::lock_guard guard(lock);
    if (!swept.insert(folder).second) return;
  }
  const QDir dir(folder);
  const QStringList names =
      dir.entryList({QStringLiteral("*.vantelo-*")}, QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : names) {
    const QRegularExpressionMatch match = TemporaryName().match(name);
    if (!match.hasMatch()) continue;
    const pid_t pid = pid_t(match.captured(1).toLongLong());
    if (pid == ::getpid()) continue;
    if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
      ::unlink(QFile::encodeName(dir.filePath(name)).constData());
  }
}

// The device of a folder, or -1 when it cannot be read.
dev_t DeviceOf(const QByteArray& folder) {
  struct stat st {};
  return ::stat(folder.constData(), &st) == 0 ? st.st_dev : dev_t(-1);
}

// Writes every byte to `fd`, giving the system's error or 0.
int WriteAll(int fd, const QByteArray& bytes) {
  for (qsizetype at = 0; at < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    at += n;
  }
  return 0;
}

// A name that no file has, beside `target` or, where `staging` is given, in that folder;
// opened when `fd` is wanted.
QByteArray FreeName(const QByteArray& target, const QByteArray& staging, int* fd,
                    const QString& fileName) {
  static std::atomic<unsigned> names{0};  // temporary names taken by this process
  const QByteArray base =
      staging.isEmpty()
          ? target
          : staging + '/' + QFile::encodeName(QFileInfo(QFile::decodeName(target)).fileName());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QByteArray name = base + kTemporaryMark + QByteArray::number(qint64(::getpid())) + '-' +
                            QByteArray::number(names++);
    if (!fd) {
      struct stat st {};
      if (::lstat(name.constData(), &st) != 0 && errno == ENOENT) return name;
      continue;
    }
    *fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (*fd >= 0) return name;
    if (errno != EEXIST) CreateFailed(fileName, errno);
  }
  CreateFailed(fileName, EEXIST);
}

}  // namespace

QString SaveFailedText() {
  return QStringLiteral("Saving bitmap failed.");
}

bool IsWriterTemporaryName(const QString& name) {
  return TemporaryName().match(name).hasMatch();
}

void WriteWholeFile(const QString& fileName, const QByteArray& bytes, const QString& staging) {
  QByteArray target = QFile::encodeName(fileName);
  struct stat existing {};
  bool exists = ::lstat(target.constData(), &existing) == 0;
  if (exists && S_ISLNK(existing.st_mode)) {
    const QString linked = QFileInfo(fileName).canonicalFilePath();
    if (!linked.isEmpty()) target = QFile::encodeName(linked);
    exists = ::stat(target.constData(), &existing) == 0;
  }
  if (exists && S_ISDIR(existing.st_mode)) CreateFailed(fileName, EISDIR);
  if (exists && ::access(target.constData(), W_OK) != 0) CreateFailed(fileName, errno);
  const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath());
  // Where the named file lives: the staging folder where it shares the target's file system
  // (a rename across folders of one file system is as whole as one within a folder).
  QByteArray stage;
  if (!staging.isEmpty()) {
    QDir().mkpath(staging);
    const QByteArray stagingName = QFile::encodeName(QFileInfo(staging).absoluteFilePath());
    if (DeviceOf(stagingName) == DeviceOf(folder) && DeviceOf(folder) != dev_t(-1))
      stage = stagingName;
  }
  SweepStaleNames(QFile::decodeName(stage.isEmpty() ? folder : stage));

#ifdef O_TMPFILE
  // Unnamed until complete: a kill before the link leaves nothing in the folder.
  const int unnamed = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (unnamed >= 0) {
    if (exists) ::fchmod(unnamed, existing.st_mode & 07777);  // the file keeps its permissions
    int error = WriteAll(unnamed, bytes);
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(unnamed);
    auto link = [&](const QByteArray& name) {
      return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) ==
                     0
                 ? 0
                 : errno;
    };
    // A name of ours, renamed over the target (there is no replacing link): in the staging
    // folder, or beside the target where the two turn out to be apart (a mount inside).
    auto linkNamed = [&](QByteArray& named) {
      named = FreeName(target, stage, nullptr, fileName);
      int failed = link(named);
      if (failed == EXDEV && !stage.isEmpty()) {
        named = FreeName(target, QByteArray(), nullptr, fileName);
        failed = link(named);
      }
      return failed;
    };
    QByteArray named;
    if (!error) {
      // A new file is linked in place at once; one replaced gets a name of ours first.
      if (exists) {
        error = linkNamed(named);
      } else {
        named = target;
        error = link(named);
        if (error == EEXIST) error = linkNamed(named);  // made meanwhile: replaced as any other
      }
    }
    if (::close(unnamed) != 0 && !error) error = errno;
    if (!error && named != target && ::rename(named.constData(), target.constData()) != 0)
      error = errno;
    if (error) {
      if (!named.isEmpty() && named != target) ::unlink(named.constData());
      WriteFailed(error);
    }
    return;
  }
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOSYS)
    CreateFailed(fileName, errno);
#endif

  int fd = -1;
  const QByteArray temporary = FreeName(target, stage, &fd, fileName);
  if (exists) ::fchmod(fd, existing.st_mode & 07777);
  int error = WriteAll(fd, bytes);
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(temporary.constData(), target.constData()) != 0) error = errno;
  if (error) {
    ::unlink(temporary.constData());  // the file is kept as it was
    WriteFailed(error);
  }
}
