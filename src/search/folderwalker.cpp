#include "search/folderwalker.h"

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct RawEntry {
    std::string name;
    bool isFolder;
};

struct Frame {
    QString folder;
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

/** Reads all entries of a folder; false when it cannot be opened. */
bool readFolder(const QString& folder, std::vector<RawEntry>& out)
{
    const QByteArray path = systemPath(folder);
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return false;
    while (const dirent* e = ::readdir(dir)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
            continue;
        out.push_back(RawEntry{std::string(n), isFolderEntry(path, e)});
    }
    ::closedir(dir);
    return true;
}

bool deviceOf(const QString& folder, dev_t* device)
{
    struct stat st {};
    if (::stat(systemPath(folder).constData(), &st) != 0)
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
    const bool checkDevice = options.sameFileSystem && deviceOf(folder, &device);

    std::vector<Frame> stack;
    stack.push_back(Frame{folder, {}, 0});
    visitor.FolderStarted(folder);
    if (!readFolder(folder, stack.back().entries))
        return true;

    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= top.entries.size()) {
            stack.pop_back();
            continue;
        }
        const RawEntry& raw = top.entries[top.next++];
        const DirEntry entry{raw.name.data(), raw.name.size(), raw.isFolder};
        visitor.Entry(top.folder, entry);
        visitor.Pump();
        if (visitor.Cancelled())
            return false;
        if (!raw.isFolder || raw.name[0] == '.' || !options.subFolders)
            continue;
        QString child = JoinFolder(top.folder, QFile::decodeName(raw.name.c_str()));
        if (checkDevice) {
            dev_t childDevice = 0;
            if (!deviceOf(child, &childDevice) || childDevice != device)
                continue;
        }
        Frame frame{std::move(child), {}, 0};
        visitor.FolderStarted(frame.folder);
        if (readFolder(frame.folder, frame.entries) && !frame.entries.empty())
            stack.push_back(std::move(frame)); // `top` is not used after this
    }
    return true;
}
