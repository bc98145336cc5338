#include "app/singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include "app/unixsocket.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#else
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#endif

using namespace Qt::StringLiterals;

namespace {
constexpr QByteArrayView kShowRequest = "show\n";
constexpr QByteArrayView kTokenLine = "activation-token ";
constexpr int kWaitMs = 2000;
constexpr qsizetype kMaxTokenLength = 512;

/** True for a token the desktop may have given: printable ASCII without spaces, not too long. */
bool isToken(QByteArrayView token)
{
    if (token.isEmpty() || token.size() > kMaxTokenLength)
        return false;
    return std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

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
/** True when path is a folder (not a link to one) of this user that nobody else may enter. */
bool isPrivateFolder(const QString& path)
{
    struct stat info;
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &info) == 0
           && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

#endif
} // namespace

QByteArray SingleInstance::ShowRequest(const QByteArray& activationToken)
{
    if (!isToken(activationToken))
        return kShowRequest.toByteArray();
    return kTokenLine.toByteArray() + activationToken + '\n' + kShowRequest.toByteArray();
}

QString SingleInstance::ActivationTokenOf(QByteArrayView lead)
{
    // The last line before the request counts; anything else is ignored.
    const qsizetype at = lead.lastIndexOf(kTokenLine);
    if (at < 0 || (at > 0 && lead[at - 1] != '\n'))
        return QString();
    QByteArrayView token = lead.sliced(at + kTokenLine.size());
    if (!token.endsWith('\n'))
        return QString();
    token.chop(1);
    return isToken(token) ? QString::fromLatin1(token) : QString();
}

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), m_key(KeyFor(dataFolder))
{
}

SingleInstance::~SingleInstance() = default;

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

#ifdef Q_OS_UNIX
QString SingleInstance::ServerPath() const
{
    return m_listener ? m_listener->Path() : QString();
}

bool SingleInstance::Claim()
{
    if (m_key.isEmpty())
        return true; // no private place for the socket: the program runs on its own

    const StartLock lock(m_key + u".lock"_s, kWaitMs); // two starts at the same moment take turns
    // The desktop's token for this start lets the running program's window come to the front.
    if (AskLocalProgram(m_key, ShowRequest(qgetenv("XDG_ACTIVATION_TOKEN")), kWaitMs) == AskResult::Asked)
        return false;
    // Nobody there, a socket left by a program that crashed, or another
    // user's program (only root could have put it there): the name is taken over.
    ::unlink(QFile::encodeName(m_key).constData());
    m_listener = LocalListener::Listen(m_key, kShowRequest.toByteArray(), this);
    if (m_listener) // when even this fails, the program runs on its own
        connect(m_listener, &LocalListener::messageReceived, this,
                [this](const QByteArray& lead) { Q_EMIT showRequested(ActivationTokenOf(lead)); });
    return true;
}
#else
QString SingleInstance::ServerPath() const
{
    return m_server && m_server->isListening() ? m_server->fullServerName() : QString();
}

bool SingleInstance::Claim()
{
    if (m_key.isEmpty())
        return true; // no private place for the socket: the program runs on its own

    // Two starts at the same moment take turns here.
    QLockFile lock(QDir(QDir::tempPath()).filePath(m_key + u".lock"_s));
    lock.tryLock(kWaitMs);

    // The pipe's own access rights keep other users out.
    QLocalSocket socket;
    socket.connectToServer(m_key);
    if (socket.waitForConnected(kWaitMs)) {
        socket.write(ShowRequest(qgetenv("XDG_ACTIVATION_TOKEN")));
        socket.waitForBytesWritten(kWaitMs);
        socket.disconnectFromServer();
        return false;
    }

    QLocalServer::removeServer(m_key); // left behind by a program that crashed
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    m_server->listen(m_key); // when even this fails, the program runs on its own
    return true;
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const QByteArray received = socket->readAll();
            if (const qsizetype at = received.indexOf(kShowRequest); at >= 0)
                Q_EMIT showRequested(ActivationTokenOf(QByteArrayView(received).first(at)));
        });
    }
}
#endif
