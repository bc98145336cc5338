#include "app/singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#ifdef Q_OS_UNIX
#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {
constexpr QByteArrayView kShowRequest = "show\n";
constexpr int kWaitMs = 2000;

QString userName()
{
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

/**
 * folder with every symbolic link resolved. The part of it that does not
 * exist yet is appended to its nearest existing parent's real path.
 */
QString canonicalFolder(const QString& dataFolder)
{
    const QString folder =
        QDir::cleanPath(QDir(QDir::fromNativeSeparators(dataFolder)).absolutePath());
    QString existing = folder;
    QString rest;
    for (;;) {
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty())
            return QDir::cleanPath(canonical + rest);
        const qsizetype slash = existing.lastIndexOf(u'/');
        if (slash < 0 || existing == u"/"_s)
            return folder;
        rest.prepend(existing.mid(slash));
        existing = slash == 0 ? u"/"_s : existing.left(slash);
    }
}

#ifdef Q_OS_UNIX
/**
 * An exclusive lock on the file at path (made when missing) for as long as it
 * lives; waits up to waitMs for another process to let go of it, then goes on
 * without. The system ends the lock with its process, so a start that
 * crashed leaves no stale lock. The file stays: were it removed, a start
 * still waiting on it and one making it anew could both hold "the" lock.
 * Nothing is written to it, so taking it costs no disk write.
 */
class StartLock
{
public:
    StartLock(const QString& path, int waitMs)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                      0600))
    {
        if (m_fd < 0)
            return;
        const QDeadlineTimer deadline(waitMs);
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR)
               && !deadline.hasExpired())
            QThread::msleep(10);
    }
    ~StartLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;

private:
    int m_fd;
};

/** True when path is a folder (not a link to one) of this user that nobody else may enter. */
bool isPrivateFolder(const QString& path)
{
    struct stat info;
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &info) == 0
           && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

/** True when the process at the other end of socket runs as this user. */
bool peerIsThisUser(const QLocalSocket& socket)
{
    const int fd = static_cast<int>(socket.socketDescriptor());
#ifdef SO_PEERCRED
    struct ucred peer {};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0
           && peer.uid == ::geteuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    return ::getpeereid(fd, &uid, &gid) == 0 && uid == ::geteuid();
#endif
}
#else
bool peerIsThisUser(const QLocalSocket&)
{
    return true; // the socket's own access rights keep other users out
}
#endif
} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), m_key(KeyFor(dataFolder))
{
}

QString SingleInstance::RuntimeFolder()
{
#ifdef Q_OS_UNIX
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime))
        return runtime;
    // A folder of our own in the shared temporary folder. One that another
    // user made first, or a link, is not used.
    const QString own = QDir(QDir::tempPath()).filePath(u"songhound-"_s + userName());
    const QByteArray path = QFile::encodeName(own);
    ::mkdir(path.constData(), 0700);
    struct stat info;
    if (::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::geteuid() && (info.st_mode & 077) != 0)
        ::chmod(path.constData(), 0700);
    return isPrivateFolder(own) ? own : QString();
#else
    return QString(); // the server name alone (local pipes are per session there)
#endif
}

QString SingleInstance::KeyFor(const QString& dataFolder)
{
    QString folder = canonicalFolder(dataFolder);
#ifdef Q_OS_WIN
    folder = folder.toLower();
#endif
    const QByteArray hash = QCryptographicHash::hash((userName() + u'\n' + folder).toUtf8(),
                                                     QCryptographicHash::Sha1);
    const QString name = u"songhound-"_s + QString::fromLatin1(hash.toHex().left(20));
#ifdef Q_OS_UNIX
    const QString runtime = RuntimeFolder();
    return runtime.isEmpty() ? QString() : QDir(runtime).filePath(name);
#else
    return name;
#endif
}

QString SingleInstance::ServerPath() const
{
    return m_server && m_server->isListening() ? m_server->fullServerName() : QString();
}

bool SingleInstance::Claim()
{
    if (m_key.isEmpty())
        return true; // no private place for the socket: the program runs on its own

    // Two starts at the same moment take turns here.
#ifdef Q_OS_UNIX
    const StartLock lock(m_key + u".lock"_s, kWaitMs);
#else
    QLockFile lock(QDir(QDir::tempPath()).filePath(m_key + u".lock"_s));
    lock.tryLock(kWaitMs);
#endif

    QLocalSocket socket;
    socket.connectToServer(m_key);
    if (socket.waitForConnected(kWaitMs)) {
        if (peerIsThisUser(socket)) {
            socket.write(kShowRequest.data(), kShowRequest.size());
            socket.waitForBytesWritten(kWaitMs);
            socket.disconnectFromServer();
            return false;
        }
        socket.abort(); // not ours: take the name over
    }

    QLocalServer::removeServer(m_key); // left behind by a program that crashed
    m_server = new QLocalServer(this);
#ifndef Q_OS_UNIX
    // On Unix the socket lies in a folder only this user may enter; limiting
    // the socket itself as well would make the server build it in a folder of
    // its own and move it, which costs the start more than all the rest here.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
#endif
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    m_server->listen(m_key); // when even this fails, the program runs on its own
    return true;
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(*socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().contains(kShowRequest))
                Q_EMIT showRequested();
        });
    }
}
