#pragma once

#include <QString>
#include <QStringList>

// What the song browser needs that is not a window: the MP3 files of a
// folder, the drive a folder lies on, and where the browser opens.
// Drives are the root paths of the mounted volumes (IDrives), shown and
// remembered with the platform's separators ("/", "/media/usb", "C:\").

/**
 * Names of the files of folder whose names end in ".mp3" in any letter case,
 * sorted by name with letter case ignored. Hidden files and folders are left
 * out. Empty when the folder cannot be read.
 */
QStringList Mp3FileNames(const QString& folder);
/** Names of the sub-folders of folder the same way (hidden ones left out, sorted). */
QStringList SubFolderNames(const QString& folder);

/** The entry of drives on which path lies: the longest root that path starts with (at a separator). */
QString DriveOfPath(const QString& path, const QStringList& drives);

/** A drive's text as the drive list shows and remembers it (native separators). */
QString DriveText(const QString& root);

/** True for a character the browser's lists take from the keyboard: only "a" to "z". */
bool IsBrowseKeyAllowed(QChar c);

/** Drive and folder the browser shows. */
struct BrowsePlace {
    QString drive;  // an entry of the drive list; empty when there are no drives
    QString folder; // an existing folder on that drive (native separators)
};

/**
 * Where the browser opens. The remembered drive, when given, must be one of
 * drives and readable; the remembered folder, when given, must be an existing
 * folder on it; without a remembered folder the drive's root is shown. When
 * nothing is remembered, or what is remembered is gone, the browser opens on
 * the default place: the drive holding home, in home itself (the first drive's
 * root when home lies on none). fellBack tells whether a remembered place had
 * to be given up.
 */
BrowsePlace ResolveBrowsePlace(const QString& rememberedDrive, const QString& rememberedFolder,
                               const QStringList& drives, const QString& home,
                               bool* fellBack = nullptr);

/** The default place of ResolveBrowsePlace. */
BrowsePlace DefaultBrowsePlace(const QStringList& drives, const QString& home);
