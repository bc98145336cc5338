#pragma once

#include "mp3/id3v2write.h"

#include <QByteArray>
#include <QString>

/** Why a tag was not saved. */
enum class TagSaveFailure {
    None,
    Missing,  // no plain file at the path
    ReadOnly, // the file has no write permission
    NotMpeg,  // no MPEG audio frame in it: not an MP3 file, never written
    System,   // the system refused a read or a write (the reason names it)
};

struct TagSaveResult {
    TagSaveFailure failure = TagSaveFailure::None;
    QString reason; // the system's words for the failure ("No space left on device")
    bool ok() const { return failure == TagSaveFailure::None; }
};

/**
 * Saves the tags of the MP3 file at path: the 128-byte ID3v1 block id3v1
 * over the file's ID3v1 tag, or appended when it has none, and, when the
 * file has an ID3v2 tag (at its start, or appended with a footer), edit made
 * in that tag (EditedId3v2Tag); a file without one gets none. Every other
 * byte stays as it was. A file in which no MPEG audio frame is found (the
 * search that gives a Length of "Error") is never written.
 *
 * The new file replaces the old one atomically (ReplaceFileKeepingAttributes:
 * old or new after a kill, mode, owner and extended attributes kept). A file
 * with several hard links is rewritten in place instead, so that every name
 * sees the edit: only the bytes that change are written.
 */
TagSaveResult SaveSongTags(const QString& path, const QByteArray& id3v1, const Id3v2Edit& edit);
