#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

/**
 * The program's shared state for one run, created by main() and handed by
 * reference to every window. Values keep the names the program has always
 * used for them; text flags are compared exactly ("Yes", "True", "1").
 */
struct AppState {
    // Data folder (with a final separator) and the files in it.
    QString DataFolder;
    /** Path of a data file by its canonical name (letter case of an existing file wins). */
    QString DataFile(const QString& name) const;
    QString SettingsFile() const;

    // In-memory settings, loaded at start-up; empty text before loading.
    QString FolderList;         // folders to search joined by "*"
    QString IncludeSubFolders;  // "Yes"/"No"
    QString AutoPlayAllFlag;    // "True"/"False"
    QString TrackInfoOption;    // "1"/"0"
    QString RandomFavOption;    // "1"/"0"
    QString RememberLastOption; // "1"/"0"
    QString StretchBGOption;    // "1"/"0"
    QString RememberFoldersOption = QStringLiteral("1"); // "1"/"0": searches use the folder cache
    QString FoldAccentsOption = QStringLiteral("1");  // "1"/"0": "bjork" finds "Björk"
    QString MatchFoldersOption = QStringLiteral("0"); // "1"/"0": terms may be in folder names
    QString WholePCSearch = QStringLiteral("False"); // this run only, never stored
    /** True once the settings above were loaded; until then nothing may write them back. */
    bool SettingsLoaded = false;
    /** Changed values that could not be written to their file (core/runinivalues.h). */
    QHash<QString, QString> UnsavedIniValues;

    // The running search and its result list (matches only, in walk order).
    QString SearchText;
    QString FirstTerm;
    QString SecondTerm;
    QStringList ResultPaths;
    qint64 ResultCount = 0;

    // The Results row last clicked, kept for the whole run.
    QString SelectedSongPath;
    int SelectedRowIndex = 0;
    bool ResultsShownOnce = false;
    int ResultsTop = 0;
    int ResultsLeft = 0;
    int ResultsWidth = 0;
    int ResultsHeight = 0;

    // Song lists.
    QStringList ListEntries;

    // The song the tag editor opens.
    QString TagFilePath;

    // The active colour scheme.
    QString CurrentScheme;
    QString SchemeLabelColor;
    QString SchemeButtonColor;

    // Main window.
    QString UndoText;
};
