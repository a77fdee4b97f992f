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
// no longer alive left there.
void SweepStaleNames(const QByteArray& target) {
  static std::mutex lock;
  static std::set<QString> swept;
  const QString folder = QFileInfo(QFile::decodeName(target)).absolutePath();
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

// A name beside `target` that no file has, opened when `fd` is wanted.
QByteArray FreeName(const QByteArray& target, int* fd, const QString& fileName) {
  static std::atomic<unsigned> names{0};  // temporary names taken by this process
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QByteArray name = target + kTemporaryMark + QByteArray::number(qint64(::getpid())) + '-' +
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

void WriteWholeFile(const QString& fileName, const QByteArray& bytes) {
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
  SweepStaleNames(target);
  const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath());

#ifdef O_TMPFILE
  // Unnamed until complete: a kill before the link leaves nothing in the folder.
  const int unnamed = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (unnamed >= 0) {
    if (exists) ::fchmod(unnamed, existing.st_mode & 07777);  // the file keeps its permissions
    int error = WriteAll(unnamed, bytes);
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(unnamed);
    QByteArray named;
    if (!error) {
      // A new file is linked in place at once; one replaced gets a name beside it, renamed
      // over it (there is no replacing link).
      named = exists ? FreeName(target, nullptr, fileName) : target;
      if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, named.constData(), AT_SYMLINK_FOLLOW) !=
          0) {
        error = errno;
        if (error == EEXIST && !exists) {  // made meanwhile: replaced as any other
          named = FreeName(target, nullptr, fileName);
          error = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, named.constData(),
                           AT_SYMLINK_FOLLOW) == 0
                      ? 0
                      : errno;
        }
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
  const QByteArray temporary = FreeName(target, &fd, fileName);
  if (exists) ::fchmod(fd, existing.st_mode & 07777);
  int error = WriteAll(fd, bytes);
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(temporary.constData(), target.constData()) != 0) error = errno;
  if (error) {
    ::unlink(temporary.constData());  // the file is kept as it was
    WriteFailed(error);
  }
}
