#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

/**
 * One running program per user and data folder. The first start claims a
 * local socket named after both and listens on it; a later start finds it,
 * asks the first to show its main window, and then ends.
 */
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);

    /**
     * True when this process is the first: it now listens. False when another
     * one runs; that one has been asked to show its window.
     */
    bool Claim();

    /** The socket name for this user and dataFolder. */
    static QString KeyFor(const QString& dataFolder);

Q_SIGNALS:
    /** A later start asked for the main window. */
    void showRequested();

private:
    void acceptConnection();

    QString m_key;
    QLocalServer* m_server = nullptr;
};
