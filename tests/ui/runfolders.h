#pragma once

// What the main window's test programs share: a fresh data folder and music
// folder for each test function, and runs of a welcomed user.

#include "support/musictree.h"
#include "support/uirun.h"

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>

#include <memory>

struct RunFolders {
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QTemporaryDir> m_music;

    /** New folders (and an empty clipboard) for the next test function. */
    void renewFolders()
    {
        m_data = std::make_unique<QTemporaryDir>();
        m_music = std::make_unique<QTemporaryDir>();
        QApplication::clipboard()->clear();
    }
    QString dataFolder() const { return m_data->path() + u'/'; }
    QString settingsFile() const { return m_data->filePath(QStringLiteral("Settings.ini")); }

    /** A run whose user has been welcomed, with settings lines written first. */
    std::unique_ptr<Run> welcomedRun(const QByteArray& settings = {}) const
    {
        return ::welcomedRun(*m_data, settings);
    }
    /** A started run of a welcomed user whose folder list is m_music. */
    std::unique_ptr<Run> musicRun() const
    {
        auto run = welcomedRun(foldersSetting(m_music->path()));
        run->start();
        return run;
    }
    /** Music under m_music: songs matching "qu+bo" in two folders, and others. */
    void makeMusic() const { makeQueenSongs(m_music->path()); }
    static QByteArray foldersSetting(const QString& list)
    {
        return "[MusicSearch]\r\nSearchFolder=" + list.toUtf8() + "\r\nIncludeSubFldrs=Yes\r\n";
    }
};
