#include "search/folderwalker.h"

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct RawEntry {
    std::uint32_t offset; // of the name in Frame::names (NUL-terminated there)
    std::uint32_t length;
    bool isFolder;
};

/** One folder being walked: its entries, their names in one buffer. */
struct Frame {
    QString folder;
    QByteArray path; // the folder as the system knows it (raw bytes, any encoding)
    std::string names;
    std::vector<RawEntry> entries;
    std::size_t next = 0;
};

/** The path the system is asked for: "" is the root. */
QByteArray systemPath(const QString& folder)
{
    if (folder.isEmpty())
        return QByteArrayLiteral("/");
    return QFile::encodeName(folder);
}

bool isFolderEntry(const QByteArray& dirPath, const dirent* e)
{
#ifdef _DIRENT_HAVE_D_TYPE
    if (e->d_type == DT_DIR)
        return true;
    if (e->d_type != DT_UNKNOWN)
        return false;
#endif
    QByteArray full = dirPath;
    if (!full.endsWith('/'))
        full += '/';
    full += e->d_name;
    struct stat st {};
    return ::lstat(full.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

/** Reads all entries of a folder into frame; false when it cannot be opened. */
bool readFolder(Frame& frame)
{
    const QByteArray& path = frame.path;
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return false;
    while (const dirent* e = ::readdir(dir)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
            continue;
        const std::size_t length = std::strlen(n);
        const auto offset = static_cast<std::uint32_t>(frame.names.size());
        frame.names.append(n, length + 1);
        frame.entries.push_back(
            RawEntry{offset, static_cast<std::uint32_t>(length), isFolderEntry(path, e)});
    }
    ::closedir(dir);
    return true;
}

bool deviceOf(const QByteArray& path, dev_t* device)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return false;
    *device = st.st_dev;
    return true;
}

} // namespace

QString JoinFolder(const QString& folder, const QString& name)
{
    if (folder.endsWith(QDir::separator()))
        return folder + name;
    return folder + QDir::separator() + name;
}

bool WalkFolder(const QString& folder, const WalkOptions& options, WalkVisitor& visitor)
{
    dev_t device = 0;
    const bool checkDevice = options.sameFileSystem && deviceOf(systemPath(folder), &device);

    // frames[0, depth) are the folders being walked; frames beyond keep their
    // buffers for the next sub-folders, so a walk allocates little.
    std::vector<Frame> frames;
    std::size_t depth = 0;
    auto openFrame = [&](QString text, QByteArray path) -> bool {
        if (depth == frames.size())
            frames.emplace_back();
        Frame& frame = frames[depth];
        frame.folder = std::move(text);
        frame.path = std::move(path);
        frame.names.clear();
        frame.entries.clear();
        frame.next = 0;
        visitor.FolderStarted(frame.folder);
        if (!readFolder(frame) || frame.entries.empty())
            return false;
        ++depth;
        return true;
    };

    if (!openFrame(folder, systemPath(folder)))
        return true;
    while (depth > 0) {
        Frame& top = frames[depth - 1];
        if (top.next >= top.entries.size()) {
            --depth;
            continue;
        }
        const RawEntry& raw = top.entries[top.next++];
        const char* name = top.names.data() + raw.offset;
        const DirEntry entry{name, raw.length, raw.isFolder};
        visitor.Entry(top.folder, entry);
        visitor.Pump();
        if (visitor.Cancelled())
            return false;
        if (!raw.isFolder || name[0] == '.' || !options.subFolders)
            continue;
        // The system path is joined from the raw bytes, so folders whose names
        // are not valid UTF-8 are entered too.
        QByteArray childPath = top.path;
        if (!childPath.endsWith('/'))
            childPath += '/';
        childPath.append(name, static_cast<qsizetype>(raw.length));
        if (checkDevice) {
            dev_t childDevice = 0;
            if (!deviceOf(childPath, &childDevice) || childDevice != device)
                continue;
        }
        QString child = JoinFolder(top.folder, QFile::decodeName(name));
        openFrame(std::move(child), std::move(childPath)); // `top` is not used after this
    }
    return true;
}
