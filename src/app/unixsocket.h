#pragma once

// The single-instance check's Unix side, on the system's own calls: a start
// lock, asking a running program through its socket, and listening on it.
// Qt's local sockets would bring Qt Network and its libraries into every
// start of the program, which costs more time than the check itself.

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

class QSocketNotifier;

/**
 * An exclusive lock on the file at path (made when missing) for as long as
 * it lives; waits up to waitMs for another process to let go of it, then goes
 * on without. The system ends the lock with its process, so a start that
 * crashed leaves no stale lock. The file stays, empty: were it removed, a
 * start still waiting on it and one making it anew could both hold "the" lock.
 */
class StartLock
{
public:
    StartLock(const QString& path, int waitMs);
    ~StartLock();
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;

private:
    int m_fd;
};

/** What asking the program behind a socket found. */
enum class AskResult {
    NoProgram, // nothing listens there
    Asked,     // a program of this user listens and was sent the message
    Stranger,  // another user's program listens there: nothing was sent
};

/**
 * Connects to the Unix socket at path and, when the program at its other
 * end runs as this user, sends it message. Waits up to waitMs each for the
 * connection and for the message to be taken.
 */
AskResult AskLocalProgram(const QString& path, QByteArrayView message, int waitMs);

/**
 * A Unix socket listening at a path, for programs of this user only (others'
 * connections are closed at once). Emits messageReceived each time one of
 * them has sent the message it was made for, with what that connection sent
 * before it (up to 4 KiB). Removes its socket file when destroyed.
 */
class LocalListener : public QObject
{
    Q_OBJECT
public:
    /**
     * Listens at path, where no file may be; null when that fails (a path
     * too long for a socket, a folder not writable).
     */
    static LocalListener* Listen(const QString& path, const QByteArray& message, QObject* parent);
    ~LocalListener() override;

    QString Path() const { return m_path; }

Q_SIGNALS:
    void messageReceived(const QByteArray& lead);

private:
    LocalListener(int fd, const QString& path, const QByteArray& message, QObject* parent);
    void acceptConnections();

    int m_fd;
    QString m_path;
    QByteArray m_message;
    QSocketNotifier* m_notifier;
};
