#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QStringView>

class QFile;
class QUrl;

// A path is the file system's bytes. Paths travel through the program as
// QString: valid UTF-8 is decoded as usual, and every byte that is not part of
// a valid UTF-8 sequence is held as the lone surrogate U+DC80 + (byte - 0x80),
// which no valid name decodes to. PathToBytes gives the exact bytes back.
// QFile, QFileInfo and QDir would encode those surrogates wrongly, so every
// access to a song's file or folder goes through the helpers below.

/** The path of the file system's bytes (lossless; see above). */
QString PathFromBytes(QByteArrayView bytes);
/** The file system's bytes of a path made by PathFromBytes (or typed as text). */
QByteArray PathToBytes(QStringView path);

/**
 * A path as cells, labels and the text list show it, on one line: each byte
 * that is not UTF-8 becomes U+FFFD, a CR becomes U+240D and an LF U+240A.
 */
QString ShownPath(QStringView path);

/** What the file system says about a path (symbolic links followed). */
struct PathInfo {
    bool exists = false;
    bool isFile = false;   // a plain file
    bool isFolder = false;
    bool writable = false; // some write permission bit is set
    qint64 size = 0;
};
PathInfo PathInfoOf(const QString& path);

/** True when path names a plain file (not a folder, pipe or device). */
bool IsPlainFile(const QString& path);
/** True when path names a folder. */
bool IsFolder(const QString& path);

/**
 * Opens file on the file at path, by its bytes. Never creates a file: only
 * ReadOnly and ReadWrite of an existing file are asked for here.
 */
bool OpenPathFile(QFile& file, const QString& path, QIODeviceBase::OpenMode mode);

/** Which entries FolderEntryNames gives. */
enum class EntryKind { Files, Folders };
/**
 * Names of the plain files or the folders in folder (symbolic links followed,
 * "." and ".." left out), in the order the system gives them; empty when it
 * cannot be read.
 */
QStringList FolderEntryNames(const QString& folder, EntryKind kind);

/** The path's bytes with every byte but unreserved ones and '/' percent-encoded. */
QByteArray PercentEncodedPath(const QString& path);
/**
 * The file:// URL of a path, built from its bytes ("file:///a/D%E9j%E0.mp3");
 * a relative path is the one of that name in the current folder.
 */
QByteArray FileUrlBytes(const QString& path);
/** The same as a QUrl (for drags and the shell). */
QUrl FileUrlOf(const QString& path);
/** The path a file:// URL names, its percent-encoded bytes kept exactly. */
QString PathOfFileUrl(const QUrl& url);
