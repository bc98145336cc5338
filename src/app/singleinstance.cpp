#include "app/singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#ifdef Q_OS_UNIX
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
} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), m_key(KeyFor(dataFolder))
{
}

QString SingleInstance::KeyFor(const QString& dataFolder)
{
    QString folder = QDir::cleanPath(QDir::fromNativeSeparators(dataFolder));
#ifdef Q_OS_WIN
    folder = folder.toLower();
#endif
    const QByteArray hash = QCryptographicHash::hash((userName() + u'\n' + folder).toUtf8(),
                                                     QCryptographicHash::Sha1);
    return u"songhound-"_s + QString::fromLatin1(hash.toHex().left(20));
}

bool SingleInstance::Claim()
{
    // Two starts at the same moment take turns here.
    QLockFile lock(QDir(QDir::tempPath()).filePath(m_key + u".lock"_s));
    lock.tryLock(kWaitMs);

    QLocalSocket socket;
    socket.connectToServer(m_key);
    if (socket.waitForConnected(kWaitMs)) {
        socket.write(kShowRequest.data(), kShowRequest.size());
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
            if (socket->readAll().contains(kShowRequest))
                Q_EMIT showRequested();
        });
    }
}
