/*
 * Opens a plain file, wraps it in an MpegSource that reads at given positions, and lends that
 * source to a callback for the length of one call. Unix systems use a bare descriptor and other
 * platforms a QFile, with the same results for the callback. The analysis is one such callback.
 */
#include "mp3/mpegfile.h"

#include "core/pathbytes.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
/** A descriptor open for reading, closed with the object. */
class DescriptorSource : public MpegSource {
public:
    // Takes ownership of fd; the size is the one given here and does not follow later changes to
    // the file.
    DescriptorSource(int fd, qint64 size) : m_fd(fd), m_size(size) {}
    ~DescriptorSource() override { ::close(m_fd); }
    // A copy would close the same descriptor a second time.
    DescriptorSource(const DescriptorSource&) = delete;
    DescriptorSource& operator=(const DescriptorSource&) = delete;

    qint64 size() const override { return m_size; }
    qint64 readAt(qint64 pos, char* out, qint64 len) override
    {
        qint64 done = 0;
        // pread may deliver less than asked, so the loop goes on until len bytes are in, the file
        // ends or an error occurs. The bytes already read are still returned: 100 asked with 60
        // left gives 60.
        while (done < len) {
            const ssize_t n = ::pread(m_fd, out + done, size_t(len - done), off_t(pos + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        return done;
    }

private:
    int m_fd;
    qint64 m_size;
};

/** The one place where a path becomes a descriptor. O_NONBLOCK: opening a pipe must not wait. */
int OpenForReading(const QString& path)
{
    return ::open(PathToBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}
#endif

} // namespace

#ifndef Q_OS_UNIX
namespace {
/** An open QFile as a source. */
class QFileSource final : public MpegSource {
public:
    explicit QFileSource(QFile& file) : m_file(file) {}
    qint64 size() const override { return m_file.size(); }
    qint64 readAt(qint64 pos, char* out, qint64 len) override
    {
        if (!m_file.seek(pos))
            return 0;
        // A failed read gives -1, turned into 0 so that callers see a byte count, as with the
        // descriptor.
        return std::max<qint64>(0, m_file.read(out, len));
    }

private:
    QFile& m_file;
};
} // namespace
#endif

bool ReadFromFile(const QString& path, const std::function<void(MpegSource&)>& read)
{
    if (path.isEmpty())
        return false;
#ifdef Q_OS_UNIX
    const int fd = OpenForReading(path);
    if (fd < 0)
        return false;
    struct stat st {};
    // The type is checked on the open descriptor, not the path, so the file tested is the one
    // read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // From here source owns fd and closes it on return; read must not keep the reference.
    DescriptorSource source(fd, qint64(st.st_size));
    read(source);
    return true;
#else
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    QFileSource source(file);
    read(source);
    return true;
#endif
}

std::optional<MpegStreamInfo> AnalyzeMpegFile(const QString& path)
{
    std::optional<MpegStreamInfo> info;
    // The result can be ignored: if the file does not open, the callback never runs and info stays
    // empty.
    ReadFromFile(path, [&](MpegSource& source) { info = AnalyzeMpegStream(source); });
    return info;
}
