#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

class LocalListener;
class QLocalServer;

/**
 * One running program per user and data folder. The first start claims a
 * local socket named after both and listens on it; a later start finds it,
 * asks the first to show its main window, and then ends. The socket lives in
 * the user's private runtime folder, and each side talks only to a peer of
 * the same user, so no other user can stop the program or be shown to.
 */
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    /**
     * True when this process is the first: it now listens. False when another
     * one runs; that one has been asked to show its window.
     */
    bool Claim();

    /**
     * The socket name for this user and dataFolder: the same for every path
     * that leads to one folder (symbolic links are resolved, also for a
     * folder not made yet).
     */
    static QString KeyFor(const QString& dataFolder);

    /**
     * The user's private runtime folder: $XDG_RUNTIME_DIR when it is a folder
     * of this user that nobody else may enter, else a folder of that kind made
     * in the temporary folder. Empty when there is none.
     */
    static QString RuntimeFolder();

    /** The full path of the socket while it listens; empty otherwise. */
    QString ServerPath() const;

    /**
     * What a later start sends: the request to show, after the activation
     * token the desktop gave that start (XDG_ACTIVATION_TOKEN) when it has one.
     */
    static QByteArray ShowRequest(const QByteArray& activationToken);
    /** The activation token in what came before a request to show; empty when there is none. */
    static QString ActivationTokenOf(QByteArrayView lead);

Q_SIGNALS:
    /**
     * A later start asked for the main window, with the desktop's token for
     * bringing a window to the front (Wayland) when that start had one.
     */
    void showRequested(const QString& activationToken);

private:
    void acceptConnection(); // of Qt's local server (not on Unix)

    QString m_key;
    // Unix: the system's own sockets (app/unixsocket.h); elsewhere Qt's local server.
    LocalListener* m_listener = nullptr;
    QLocalServer* m_server = nullptr;
};
