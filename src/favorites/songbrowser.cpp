/*
 * Gives a song browser its data: the sorted names in a folder, the drive a path lies on, and the
 * drive and folder to open with. Both name lists come from one filter, visibleEntries.
 * ResolveBrowsePlace checks a remembered place and hands over to DefaultBrowsePlace when there is
 * none or it fails; both use DriveOfPath, which compares paths with '/' separators. Nothing is
 * kept between calls.
 */
#include "favorites/songbrowser.h"

#include "core/pathbytes.h"
#include "core/utilities.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kNameCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kNameCase = Qt::CaseSensitive;
#endif

/** True when path is root or lies inside it ('/' separators on both). */
bool liesOn(const QString& path, const QString& root)
{
    // A root such as "C:/" also matches the bare "C:", which is that root without its last
    // separator.
    if (root.endsWith(u'/'))
        return path.startsWith(root, kNameCase) || path.compare(root.chopped(1), kNameCase) == 0;
    // The added separator keeps "/media/usb2" from counting as inside "/media/usb".
    return path.compare(root, kNameCase) == 0 || path.startsWith(root + u'/', kNameCase);
}

bool isReadableFolder(const QString& path)
{
#ifdef Q_OS_UNIX
    // By the path's bytes: QFileInfo would miss a folder whose name is not UTF-8.
    return IsFolder(path) && ::access(PathToBytes(path).constData(), R_OK) == 0;
#else
    return IsFolder(path) && QFileInfo(path).isReadable();
#endif
}

} // namespace

namespace {

/** The entries of folder of one kind, hidden ones left out, sorted by name (letter case ignored). */
QStringList visibleEntries(const QString& folder, EntryKind kind, bool mp3Only)
{
    if (folder.isEmpty())
        return {};
    QStringList names = FolderEntryNames(folder, kind);
    names.removeIf([mp3Only](const QString& name) {
        return name.startsWith(u'.') || (mp3Only && !name.endsWith(u".mp3", Qt::CaseInsensitive));
    });
    SortStrings(names);
    return names;
}

} // namespace

QStringList Mp3FileNames(const QString& folder)
{
    return visibleEntries(folder, EntryKind::Files, true);
}

QStringList SubFolderNames(const QString& folder)
{
    return visibleEntries(folder, EntryKind::Folders, false);
}

QString DriveOfPath(const QString& path, const QStringList& drives)
{
    const QString wanted = QDir::fromNativeSeparators(path);
    QString best;
    qsizetype bestLength = -1;
    for (const QString& drive : drives) {
        const QString root = QDir::fromNativeSeparators(drive);
        // For "/media/usb/a" and the drives "/" and "/media/usb" both roots match, and length 10
        // beats length 1. Of two equally long roots the first one stays.
        if (!root.isEmpty() && liesOn(wanted, root) && root.size() > bestLength) {
            best = drive;
            bestLength = root.size();
        }
    }
    return best;
}

QString DriveText(const QString& root)
{
    return QDir::toNativeSeparators(root);
}

bool IsBrowseKeyAllowed(QChar c)
{
    return c >= u'a' && c <= u'z';
}

BrowsePlace DefaultBrowsePlace(const QStringList& drives, const QString& home)
{
    // An empty home is caught here because liesOn would take an empty path as lying on "/".
    const QString drive = home.isEmpty() ? QString() : DriveOfPath(home, drives);
    if (!drive.isEmpty() && isReadableFolder(home))
        return {drive, QDir::toNativeSeparators(QDir::cleanPath(home))};
    if (drives.isEmpty())
        return {};
    return {drives.first(), QDir::toNativeSeparators(drives.first())};
}

BrowsePlace ResolveBrowsePlace(const QString& rememberedDrive, const QString& rememberedFolder,
                               const QStringList& drives, const QString& home, bool* fellBack)
{
    if (fellBack)
        *fellBack = false;
    if (rememberedDrive.isEmpty())
        return DefaultBrowsePlace(drives, home); // first use
    // fellBack becomes true on this path only, so a first use, which has returned above, is not
    // reported as a lost place.
    const auto giveUp = [&] {
        if (fellBack)
            *fellBack = true;
        return DefaultBrowsePlace(drives, home);
    };
    const QString drive = FindDrive(rememberedDrive, drives);
    if (drive.isEmpty() || !isReadableFolder(drive))
        return giveUp();
    if (rememberedFolder.isEmpty())
        return {drive, QDir::toNativeSeparators(drive)};
    // Only the remembered drive is offered to DriveOfPath, so a folder on a volume mounted below
    // it still passes: "/media/usb/a" is accepted for "/".
    if (!isReadableFolder(rememberedFolder) || DriveOfPath(rememberedFolder, {drive}).isEmpty())
        return giveUp();
    return {drive, QDir::toNativeSeparators(rememberedFolder)};
}
