#include "core/savefile.h"

#include "core/largeblocks.h"
#include "core/pathbytes.h"
#include "core/writefault.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QList>
#include <QHash>
#include <QStringList>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif
#elif defined(Q_OS_WIN)
#include <io.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// The test-only fault (writefault.h). Everything runs on one thread.
WriteFault g_fault;
int g_calls = 0;

/** Passes writes on to the temporary file until the armed fault's byte count, then fails. */
class FaultyDevice final : public QIODevice {
public:
    FaultyDevice(QIODevice& target, qint64 budget, int error) : m_target(target), m_budget(budget)
    {
        m_reason = SystemReason(error);
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    /** The end of the data: a fault not met yet is met now (as the last flush fails). */
    void finish()
    {
        m_failed = true;
        setErrorString(m_reason);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        const qint64 room = m_failed ? 0 : m_budget - m_written;
        if (length > room) {
            if (room > 0)
                m_written += m_target.write(data, room);
            m_failed = true;
            setErrorString(m_reason);
            return -1;
        }
        const qint64 n = m_target.write(data, length);
        m_written += qMax<qint64>(n, 0);
        return n;
    }

private:
    QIODevice& m_target;
    qint64 m_budget;
    qint64 m_written = 0;
    bool m_failed = false;
    QString m_reason;
};

/**
 * Writes out what file still buffers and syncs it to the disk. False with the
 * reason when a byte did not reach the file or the sync failed.
 */
bool flushAndSync(QSaveFile& file, QString* reason)
{
    // After a short write (the last bytes that fitted) the next one names the reason.
    for (qint64 left = file.bytesToWrite(); left > 0; left = file.bytesToWrite()) {
        errno = 0;
        file.flush();
        if (file.bytesToWrite() >= left) {
            const int flushErrno = errno;
            *reason = file.errorString();
            if ((reason->isEmpty() || *reason == u"Unknown error") && flushErrno != 0)
                *reason = SystemReason(flushErrno);
            return false;
        }
    }
    if (file.error() != QFileDevice::NoError) {
        *reason = file.errorString();
        return false;
    }
#ifdef Q_OS_UNIX
    int result;
    do {
        result = ::fsync(file.handle());
    } while (result != 0 && errno == EINTR);
    // A file system that cannot sync (EINVAL) has nothing more to write.
    if (result != 0 && errno != EINVAL && errno != EROFS) {
        *reason = SystemReason(errno);
        return false;
    }
#elif defined(Q_OS_WIN)
    if (::_commit(file.handle()) != 0) {
        *reason = SystemReason(errno);
        return false;
    }
#endif
    return true;
}

/** The fault that fires at this call, if any (then disarmed). */
WriteFault takeFault()
{
    ++g_calls;
    if (g_fault.kind == WriteFaultKind::None || g_calls != g_fault.atCall)
        return {};
    const WriteFault fault = g_fault;
    g_fault = {};
    return fault;
}

} // namespace

void SetWriteFaultForTests(const WriteFault& fault)
{
    g_fault = fault;
    g_calls = 0;
}

int WriteCallsForTests()
{
    return g_calls;
}

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error)
{
    return WriteFileAtomically(
        path, [&data](QIODevice& file) { return file.write(data) == data.size(); }, error);
}

bool WriteFileAtomically(const QString& path, const std::function<bool(QIODevice&)>& write,
                         QString* error)
{
    const WriteFault fault = takeFault();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    bool written = false;
    QString reason;
    if (fault.kind == WriteFaultKind::WriteError || fault.kind == WriteFaultKind::DiskFull) {
        // Data shorter than afterBytes fails as its last bytes are flushed.
        FaultyDevice device(file, fault.afterBytes,
                            fault.kind == WriteFaultKind::DiskFull ? ENOSPC : EIO);
        write(device);
        device.finish();
        reason = device.errorString();
    } else {
        errno = 0;
        written = write(file);
        const int writeErrno = errno;
        reason = file.errorString();
        if (!written && file.error() != QFileDevice::NoError) {
            // A failed write may leave only "Unknown error" behind; the commit,
            // which drops the temporary file after any write error, may name it.
            file.commit();
            reason = file.errorString();
        }
        // QSaveFile keeps a failed write's reason to itself: the system's word for it then.
        if (!written && (reason.isEmpty() || reason == u"Unknown error") && writeErrno != 0)
            reason = SystemReason(writeErrno);
        if (!written && file.error() != QFileDevice::NoError) {
            if (error)
                *error = reason;
            return false;
        }
    }
    if (written && fault.kind == WriteFaultKind::Interrupted) {
        written = false;
        reason = u"The write was interrupted before the file was replaced."_s;
    }
    if (!written) {
        if (error)
            *error = reason;
        file.cancelWriting();
        return false;
    }
    // Every byte must be in the temporary file, and on the disk, before the
    // rename: the commit alone reports success even when its last flush
    // fails (a full disk would then leave an empty or cut file).
    if (!flushAndSync(file, &reason)) {
        if (error)
            *error = reason;
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

namespace {

#ifdef Q_OS_UNIX
#ifdef Q_OS_LINUX
/** Copies the extended attributes of from to to; those the system refuses to set are left out. */
void CopyExtendedAttributes(int from, int to)
{
    const ssize_t length = ::flistxattr(from, nullptr, 0);
    if (length <= 0)
        return;
    QByteArray names(length, '\0');
    if (::flistxattr(from, names.data(), size_t(names.size())) != length)
        return;
    for (const QByteArray& name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        const ssize_t size = ::fgetxattr(from, name.constData(), nullptr, 0);
        if (size < 0)
            continue;
        QByteArray value(size, '\0');
        if (::fgetxattr(from, name.constData(), value.data(), size_t(value.size())) == size)
            ::fsetxattr(to, name.constData(), value.constData(), size_t(value.size()), 0);
    }
}
#endif

/** Writes straight to a descriptor; a failed write keeps the system's reason. */
class DescriptorDevice final : public QIODevice {
public:
    explicit DescriptorDevice(int fd) : m_fd(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        qint64 done = 0;
        while (done < length) {
            const ssize_t n = ::write(m_fd, data + done, size_t(length - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                setErrorString(SystemReason(n < 0 ? errno : ENOSPC));
                return -1;
            }
            done += n;
        }
        return done;
    }

private:
    int m_fd;
};

#ifdef O_TMPFILE
/**
 * Gives the unnamed file open as fd the name name. A file of that name is one
 * a killed save left behind (or a save of the same file running beside this
 * one, whose rename then fails and is reported): it is replaced.
 */
bool linkTemporary(int fd, const QByteArray& name)
{
    const QByteArray source = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (::linkat(AT_FDCWD, source.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return false;
        ::unlink(name.constData());
    }
    return false;
}
#endif

/** Closes a descriptor and removes a temporary file unless kept. */
struct TemporaryFile {
    int fd = -1;
    QByteArray name;
    bool keep = false;
    ~TemporaryFile()
    {
        if (fd >= 0)
            ::close(fd);
        if (!keep && !name.isEmpty())
            ::unlink(name.constData());
    }
};
#endif

} // namespace

bool ReplaceFileKeepingAttributes(const QString& path, const std::function<bool(QIODevice&)>& write,
                                  QString* error)
{
#ifdef Q_OS_UNIX
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    const WriteFault fault = takeFault();
    char real[PATH_MAX];
    if (!::realpath(PathToBytes(path).constData(), real))
        return fail(SystemReason(errno));
    const int old = ::open(real, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (old < 0)
        return fail(SystemReason(errno));
    struct stat st {};
    const bool plain = ::fstat(old, &st) == 0 && S_ISREG(st.st_mode);
    if (!plain) {
        ::close(old);
        return fail(SystemReason(EINVAL));
    }
    TemporaryFile temp;
    QByteArray name(real);
    const qsizetype slash = name.lastIndexOf('/');
    const QByteArray folder = name.left(std::max<qsizetype>(slash, 1));
    const QByteArray pattern = name.left(slash + 1) + ".songhound-XXXXXX"; // fits beside the longest name
#ifdef O_TMPFILE
    // The name an unnamed temporary file takes just before its rename: one per
    // file, so that a save killed in that instant leaves at most one behind,
    // which the next save of the file takes over.
    const QByteArray linkName = name.left(slash + 1) + ".songhound-"
                                + QByteArray::number(qHash(name.mid(slash + 1), size_t(0)), 16).rightJustified(16, '0').right(16);
#endif
#ifdef O_TMPFILE
    // A file without a name until it is whole: a kill while writing leaves nothing behind.
    temp.fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
#endif
    if (temp.fd < 0) {
        temp.name = pattern;
        temp.fd = ::mkstemp(temp.name.data());
    }
    if (temp.fd < 0) {
        const int e = errno;
        temp.name.clear();
        ::close(old);
        return fail(SystemReason(e));
    }
    // Owner first: a change of owner clears the set-id bits that the mode then sets again.
    if (::fchown(temp.fd, st.st_uid, st.st_gid) != 0)
        (void)::fchown(temp.fd, uid_t(-1), st.st_gid);
    (void)::fchmod(temp.fd, st.st_mode & 07777);
#ifdef Q_OS_LINUX
    CopyExtendedAttributes(old, temp.fd);
#endif
    ::close(old);

    DescriptorDevice file(temp.fd);
    if (fault.kind == WriteFaultKind::WriteError || fault.kind == WriteFaultKind::DiskFull) {
        FaultyDevice device(file, fault.afterBytes, fault.kind == WriteFaultKind::DiskFull ? ENOSPC : EIO);
        write(device);
        device.finish();
        return fail(device.errorString());
    }
    if (!write(file))
        return fail(file.errorString().isEmpty() ? SystemReason(EIO) : file.errorString());
    file.close();
    int synced;
    do {
        synced = ::fsync(temp.fd);
    } while (synced != 0 && errno == EINTR);
    if (synced != 0 && errno != EINVAL && errno != EROFS)
        return fail(SystemReason(errno));
    if (fault.kind == WriteFaultKind::Interrupted)
        return fail(u"The write was interrupted before the file was replaced."_s);
    const int anonymous = temp.name.isEmpty() ? temp.fd : -1;
    if (anonymous < 0) {
        if (::close(temp.fd) != 0) {
            temp.fd = -1;
            return fail(SystemReason(errno));
        }
        temp.fd = -1;
    }
#ifdef O_TMPFILE
    if (temp.name.isEmpty()) {
        if (!linkTemporary(anonymous, linkName))
            return fail(SystemReason(errno));
        temp.name = linkName;
    }
#endif
    if (::rename(temp.name.constData(), real) != 0)
        return fail(SystemReason(errno));
    temp.keep = true;
    // The new name on the disk too.
    if (const int dir = ::open(folder.constData(), O_RDONLY | O_CLOEXEC); dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
    return true;
#else
    return WriteFileAtomically(path, write, error);
#endif
}

namespace {

#ifdef Q_OS_UNIX
/**
 * Opens path for reading when it is a plain file. The open does not wait (a
 * named pipe would wait for a writer for ever); the check is made on what was
 * opened. -1 otherwise.
 */
int openPlainFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}
#endif

} // namespace

QByteArray ReadWholeFile(const QString& path, bool* ok)
{
    if (ok)
        *ok = false;
    QFile file;
#ifdef Q_OS_UNIX
    const int fd = openPlainFile(path);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return {};
    }
#else
    file.setFileName(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
#endif
    QByteArray data;
    if (const qint64 size = file.size(); size >= (1 << 20) && size < (qint64(1) << 40)) {
        // A large file goes into one block made ready for it at once.
        data = QByteArray(size, Qt::Uninitialized);
        PrepareLargeBlock(data.data(), data.size());
        qint64 got = 0;
        while (got < size) {
            const qint64 n = file.read(data.data() + got, size - got);
            if (n <= 0)
                break;
            got += n;
        }
        data.truncate(got);
    }
    data += file.readAll(); // all of a small file; what a large one has grown by
    if (ok)
        *ok = file.error() == QFileDevice::NoError;
    return data;
}

qsizetype Utf8BomLength(const QByteArray& data)
{
    return data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

QByteArray JoinLinesCrLf(const QStringList& lines)
{
    QByteArray out;
    for (const QString& line : lines) {
        out += line.toUtf8();
        out += "\r\n";
    }
    return out;
}

QByteArray JoinLinesCrLf(const QList<QByteArray>& lines)
{
    QByteArray out;
    for (const QByteArray& line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

namespace {

template <typename Text, typename Lines>
Lines splitLines(const Text& text)
{
    Lines lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto c = text.at(i);
        if (c == '\r' || c == '\n') {
            lines.append(text.mid(start, i - start));
            if (c == '\r' && i + 1 < n && text.at(i + 1) == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

} // namespace

QStringList SplitLinesAnyEnd(const QString& text)
{
    return splitLines<QString, QStringList>(text);
}

QList<QByteArray> SplitLinesAnyEnd(const QByteArray& data)
{
    return splitLines<QByteArray, QList<QByteArray>>(data);
}
