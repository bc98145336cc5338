#pragma once

// An X server (Xvfb) with a window manager (openbox) of a test's own, and the
// test run again as its client there.

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

class X11Server {
public:
    X11Server() = default;
    X11Server(const X11Server&) = delete;
    X11Server& operator=(const X11Server&) = delete;
    ~X11Server() { stop(); }

    /** Starts Xvfb with screen (e.g. "1280x1024x24") and openbox on it; again if another took the display. */
    bool Start(const QString& screen)
    {
        for (int attempt = 0; attempt < 3 && m_display.isEmpty(); ++attempt) {
            stop();
            m_display = startOnce(screen);
        }
        return !m_display.isEmpty();
    }
    QString Display() const { return m_display; }

    /**
     * Runs this test program again as a client of the server, with childVariable
     * set (and QT_FONT_DPI when dpi is given); its exit code, -1 when it crashed or hung.
     */
    int RunChild(const char* childVariable, const QString& dpi, const QStringList& extra = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
        if (!dpi.isEmpty())
            env.insert(QStringLiteral("QT_FONT_DPI"), dpi);
        else
            env.remove(QStringLiteral("QT_FONT_DPI"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), extra);
        if (!child.waitForStarted(10000))
            return -1;
        const bool ended = child.waitForFinished(300000);
        qInfo("%s", child.readAll().constData());
        if (!ended || child.exitStatus() != QProcess::NormalExit)
            return -1;
        return child.exitCode();
    }

private:
    QString startOnce(const QString& screen)
    {
        m_xvfb.setProcessChannelMode(QProcess::SeparateChannels);
        m_xvfb.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                      QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray out;
        if (!QTest::qWaitFor(
                [&] {
                    out += m_xvfb.readAllStandardOutput();
                    return out.contains('\n') || m_xvfb.state() == QProcess::NotRunning;
                },
                20000)
            || !out.contains('\n'))
            return {};
        const QString display = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        m_openbox.setProcessEnvironment(env);
        m_openbox.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_openbox.setStandardOutputFile(QProcess::nullDevice());
        // openbox manages the windows mapped before it only once it runs the
        // start-up command, just before its event loop: that command marks the root window.
        m_openbox.start(QStandardPaths::findExecutable(QStringLiteral("openbox")),
                        {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                         QStringLiteral("'") + QStandardPaths::findExecutable(QStringLiteral("xprop"))
                             + QStringLiteral("' -root -f SONGHOUND_WM_READY 32c -set SONGHOUND_WM_READY 1")});
        if (!m_openbox.waitForStarted(10000))
            return {};
        const auto managing = [&] {
            QProcess xprop;
            xprop.start(QStandardPaths::findExecutable(QStringLiteral("xprop")),
                        {QStringLiteral("-display"), display, QStringLiteral("-root"),
                         QStringLiteral("SONGHOUND_WM_READY")});
            return xprop.waitForFinished(10000) && xprop.readAll().contains(" = 1");
        };
        return QTest::qWaitFor(managing, 20000) ? display : QString();
    }
    void stop()
    {
        for (QProcess* p : {&m_openbox, &m_xvfb}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
                p->waitForFinished(5000);
            }
        }
        m_display.clear();
    }

    QProcess m_xvfb;
    QProcess m_openbox;
    QString m_display;
};
