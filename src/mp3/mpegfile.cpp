/*
 * Opens a regular file and hands it to the stream analysis. On Unix a small source object owns the
 * descriptor and serves positioned reads; elsewhere an unbuffered QFile does that work. Both ways
 * give nothing for an empty path, a non-regular file or a failed open.
 */
#include "mp3/mpegfile.h"

#include "core/pathbytes.h"

#include <QFile>
#include <QFileInfo>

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
    // Takes over fd and closes it on destruction; copying is deleted because two owners would
    // close the same descriptor twice.
    DescriptorSource(int fd, qint64 size) : m_fd(fd), m_size(size) {}
    ~DescriptorSource() override { ::close(m_fd); }
    DescriptorSource(const DescriptorSource&) = delete;
    DescriptorSource& operator=(const DescriptorSource&) = delete;

    qint64 size() const override { return m_size; }
    qint64 readAt(qint64 pos, char* out, qint64 len) override
    {
        qint64 done = 0;
        while (done < len) {
            // One pread may deliver less than asked, so the loop continues at pos + done until len
            // is reached.
            const ssize_t n = ::pread(m_fd, out + done, size_t(len - done), off_t(pos + done));
            if (n < 0 && errno == EINTR)
                continue;
            // End of file and read errors both stop here; the caller gets the count so far,
            // possibly 0.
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

std::optional<MpegStreamInfo> AnalyzeMpegFile(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
#ifdef Q_OS_UNIX
    const int fd = OpenForReading(path);
    if (fd < 0)
        return std::nullopt;
    // The type is tested on the open descriptor, not the path, so the file tested is the one read.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    // From here source closes the descriptor; the failure path above had to do it by hand.
    DescriptorSource source(fd, qint64(st.st_size));
    return AnalyzeMpegStream(source);
#else
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    return AnalyzeMpegStream(file);
#endif
}
