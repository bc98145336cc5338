#include "app/unixsocket.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
constexpr int kBacklog = 50;
constexpr qsizetype kMaxLead = 4096;

/** address for the socket at path; false when the path is too long for one. */
bool addressOf(const QString& path, sockaddr_un* address)
{
    const QByteArray bytes = QFile::encodeName(path);
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (bytes.isEmpty() || size_t(bytes.size()) >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, bytes.constData(), size_t(bytes.size()));
    return true;
}

/** A new stream socket kept from programs this one starts; -1 when none can be made. */
int newSocket()
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

void setNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

/** True when the process at the other end of the connected socket fd runs as this user. */
bool peerIsThisUser(int fd)
{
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

/** Sends all of data on the blocking socket fd; false when the other end went or the time ran out. */
bool sendAll(int fd, QByteArrayView data)
{
#ifdef MSG_NOSIGNAL
    constexpr int kFlags = MSG_NOSIGNAL; // a program that went is an error here, not a signal
#else
    constexpr int kFlags = 0;
#endif
    while (!data.isEmpty()) {
        const ssize_t sent = ::send(fd, data.data(), size_t(data.size()), kFlags);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data = data.sliced(sent);
    }
    return true;
}

/** One connection of a program of this user: reads what it sends until it hangs up. */
class Connection : public QObject
{
public:
    Connection(int fd, LocalListener* listener, const QByteArray& message)
        : QObject(listener), m_listener(listener), m_fd(fd), m_message(message),
          m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
    {
        connect(m_notifier, &QSocketNotifier::activated, this, &Connection::readAvailable);
    }
    ~Connection() override
    {
        delete m_notifier;
        ::close(m_fd);
    }

private:
    void readAvailable()
    {
        bool ended = false;
        char buffer[256];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got > 0) {
                m_received.append(buffer, got);
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            ended = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
        for (qsizetype at; (at = m_received.indexOf(m_message)) >= 0;) {
            const QByteArray lead = m_received.left(at);
            m_received.remove(0, at + m_message.size());
            Q_EMIT m_listener->messageReceived(lead);
        }
        // What came before a message goes with it, up to a bound; past that
        // only the start of a message can still be waiting for its end.
        if (m_received.size() > kMaxLead)
            m_received = m_received.right(m_message.size() - 1);
        if (ended) {
            m_notifier->setEnabled(false);
            deleteLater();
        }
    }

    LocalListener* m_listener;
    int m_fd;
    QByteArray m_message;
    QByteArray m_received;
    QSocketNotifier* m_notifier;
};
} // namespace

StartLock::StartLock(const QString& path, int waitMs)
    : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600))
{
    if (m_fd < 0)
        return;
    const QDeadlineTimer deadline(waitMs);
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR)
           && !deadline.hasExpired())
        QThread::msleep(10);
}

StartLock::~StartLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

AskResult AskLocalProgram(const QString& path, QByteArrayView message, int waitMs)
{
    sockaddr_un address;
    if (!addressOf(path, &address))
        return AskResult::NoProgram;
    const int fd = newSocket();
    if (fd < 0)
        return AskResult::NoProgram;
    const auto closeSocket = qScopeGuard([fd] { ::close(fd); });
    timeval wait{};
    wait.tv_sec = waitMs / 1000;
    wait.tv_usec = (waitMs % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait); // for connecting and sending
    while (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno == EISCONN)
            break;
        if (errno != EINTR)
            return AskResult::NoProgram; // nobody listens (a socket left by a crash) or no socket at all
    }
    if (!peerIsThisUser(fd))
        return AskResult::Stranger;
    sendAll(fd, message);
    return AskResult::Asked;
}

LocalListener* LocalListener::Listen(const QString& path, const QByteArray& message, QObject* parent)
{
    sockaddr_un address;
    if (!addressOf(path, &address))
        return nullptr;
    const int fd = newSocket();
    if (fd < 0)
        return nullptr;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return nullptr;
    }
    if (::listen(fd, kBacklog) != 0) {
        ::close(fd);
        ::unlink(address.sun_path);
        return nullptr;
    }
    setNonBlocking(fd);
    return new LocalListener(fd, path, message, parent);
}

LocalListener::LocalListener(int fd, const QString& path, const QByteArray& message, QObject* parent)
    : QObject(parent), m_fd(fd), m_path(path), m_message(message),
      m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &LocalListener::acceptConnections);
}

LocalListener::~LocalListener()
{
    delete m_notifier;
    ::close(m_fd);
    ::unlink(QFile::encodeName(m_path).constData());
}

void LocalListener::acceptConnections()
{
    for (;;) {
        const int client = ::accept(m_fd, nullptr, nullptr);
        if (client < 0) {
            if (errno == EINTR)
                continue;
            return; // none waiting any more
        }
        ::fcntl(client, F_SETFD, FD_CLOEXEC);
        setNonBlocking(client);
        if (!peerIsThisUser(client)) {
            ::close(client);
            continue;
        }
        new Connection(client, this, m_message);
    }
}
