#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class QIODevice;

/** The system's own text for an error number, such as "No space left on device". */
QString SystemReason(int error);

/**
 * Replaces the file at path with data in one step (write to a temporary file
 * beside it, then rename). A crash or a full disk never leaves the old file
 * half-written. Returns false with a readable reason in error on any failure;
 * the old file is then untouched.
 */
[[nodiscard]] bool WriteFileAtomically(const QString& path, const QByteArray& data,
                                       QString* error = nullptr);

/**
 * The same for contents too large to hold at once: write fills the temporary
 * file and returns false on a failed write, which abandons it (the old file
 * stays as it was).
 */
[[nodiscard]] bool WriteFileAtomically(const QString& path,
                                       const std::function<bool(QIODevice&)>& write,
                                       QString* error = nullptr);

/**
 * Replaces the existing plain file at path (a byte path, pathbytes.h; a
 * symbolic link's target is replaced, the link kept) with what write puts in
 * a temporary file beside it, then syncs and renames it over the file: a
 * kill at any moment leaves the old file or the new one, never a torn one.
 * The new file keeps the old one's mode, owner and group (as far as the
 * system lets this user set them) and its extended attributes. False with
 * the system's reason in error ("No space left on device") on any failure;
 * the old file is then untouched. A file with other hard links would lose
 * them: callers that must keep those rewrite such a file in place.
 */
[[nodiscard]] bool ReplaceFileKeepingAttributes(const QString& path,
                                                const std::function<bool(QIODevice&)>& write,
                                                QString* error = nullptr);

/**
 * Reads a whole file; empty when it is missing or unreadable (ok tells which).
 * Only a plain file is read: a folder, a named pipe or a device is unreadable
 * here, and opening one never blocks.
 */
QByteArray ReadWholeFile(const QString& path, bool* ok = nullptr);

/** Length of the UTF-8 byte-order mark that data begins with: 3, or 0 when it has none. */
qsizetype Utf8BomLength(const QByteArray& data);

/** Joins lines into one text, every line followed by CR LF, encoded as UTF-8. */
QByteArray JoinLinesCrLf(const QStringList& lines);
/** The same for lines that are bytes already (written unchanged). */
QByteArray JoinLinesCrLf(const QList<QByteArray>& lines);

/**
 * Splits text into lines at CR LF, LF or CR (readers accept all three).
 * A final line end does not start another line. Empty lines are kept.
 */
QStringList SplitLinesAnyEnd(const QString& text);
/**
 * The same on bytes, for files whose lines must be kept byte for byte
 * (UTF-8 never has a CR or LF byte inside a character).
 */
QList<QByteArray> SplitLinesAnyEnd(const QByteArray& data);
