/*
 * Turns the names met by a folder walk into list entries, and later sorts HTML entries and makes
 * them link lines. ListVisitor appends either a finished text line or a compact entry such as
 * "a.mp3*12", whose number stands for a folder in HtmlListFolders. ExtractSongName and
 * SortHtmlListEntries read that form back, so they need the same HtmlListFolders the walk filled.
 * In the walks over AppState, a stop travels from its CancelFlag through StateListProgress into
 * the CancelToken that the visitor tests.
 */
#include "lists/listwalkers.h"

#include "core/appstate.h"
#include "core/canceltoken.h"
#include "core/pathbytes.h"
#include "core/utilities.h"
#include "lists/listprogress.h"
#include "search/foldercache.h"

#include <QCollator>
#include <QDir>
#include <QHash>

#include <algorithm>
#include <numeric>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

/** Cheap test on the raw bytes: "mp3" in any case is ASCII, so byte and character tests agree. */
bool rawNameEndsInMp3(const DirEntry& entry)
{
    // This also keeps the tail below inside the name. It is only a first filter: "émp3" has five
    // bytes and passes, but ListSongTitle then cuts all four characters and Entry drops it for its
    // empty title.
    if (entry.length < 5)
        return false; // a name of more than four characters has at least five bytes
    const char* tail = entry.name + entry.length - 3;
    // Setting bit 0x20 turns an ASCII capital into its small letter ('M' 0x4D becomes 'm' 0x6D),
    // so "MP3" and "mP3" match as well; the digit is compared as it is.
    return (tail[0] | 0x20) == 'm' && (tail[1] | 0x20) == 'p' && tail[2] == '3';
}

// "/" and ":" are kept so that a whole path, drive letter included, can be encoded in one go. "*"
// is not kept: it becomes %2A, so the encoded bytes that follow an entry's key cannot move the
// entry's last "*".
bool keptInUrl(unsigned char b)
{
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-'
           || b == '.' || b == '_' || b == '~' || b == '/' || b == ':';
}

// The two encoders write into out when it is given, and return how many
// characters they make either way, so that a line is allocated once, exactly.

/** bytes with every byte but letters, digits, "-._~", "/" and ":" percent-encoded. */
qsizetype percentEncode(const char* bytes, qsizetype length, char16_t* out)
{
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    qsizetype size = 0;
    for (qsizetype i = 0; i < length; ++i) {
        // Made unsigned before the shift: as a negative char, a byte above 0x7F would index kHex
        // below its start. Byte 0xC3 gives 12 and 3, hence "%C3".
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (keptInUrl(b)) {
            if (out)
                out[size] = char16_t(b);
            size += 1;
        } else {
            if (out) {
                out[size] = u'%';
                out[size + 1] = kHex[b >> 4];
                out[size + 2] = kHex[b & 15];
            }
            size += 3;
        }
    }
    return size;
}

/** text as HTML (see HtmlListText). */
qsizetype htmlEncode(QStringView text, char16_t* out)
{
    qsizetype size = 0;
    auto put = [&](QStringView piece) {
        if (out)
            std::copy(piece.utf16(), piece.utf16() + piece.size(), out + size);
        size += piece.size();
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        // Each continue goes on to the next character of the loop, so only characters without a
        // case here reach the tests below.
        switch (c) {
        case u'&': put(u"&amp;"); continue;
        case u'<': put(u"&lt;"); continue;
        case u'>': put(u"&gt;"); continue;
        case u'"': put(u"&quot;"); continue;
        case u'\'': put(u"&#39;"); continue;
        case u'*': put(u"&#42;"); continue;
        default: break;
        }
        if (c >= 0x20 && c < 0x7f) {
            if (out)
                out[size] = c;
            ++size;
            continue;
        }
        // What is left is written as a decimal reference: é (U+00E9) becomes "&#233;". A surrogate
        // pair is joined into one code point and its second half skipped, so D83D DE00 becomes
        // "&#128512;"; a surrogate without its partner is written under its own number.
        char32_t point = c;
        if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate())
            point = QChar::surrogateToUcs4(c, text.at(++i).unicode());
        // The largest code point, 1114111, has seven digits, so a reference takes at most ten
        // characters and both buffers are large enough.
        char16_t digits[16];
        qsizetype count = 0;
        digits[count++] = u'&';
        digits[count++] = u'#';
        char16_t reversed[10];
        qsizetype r = 0;
        // The digits come out last first and are turned round below. Testing at the end gives
        // U+0000 its one digit.
        do {
            reversed[r++] = char16_t(u'0' + point % 10);
            point /= 10;
        } while (point > 0);
        while (r > 0)
            digits[count++] = reversed[--r];
        digits[count++] = u';';
        put(QStringView(digits, count));
    }
    return size;
}

/**
 * The file: URL of a local path ("file:///music/a%20b.mp3"); a relative path
 * is taken from the current folder.
 */
QString fileUrl(const QString& path)
{
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::current().filePath(path);
    const QByteArray bytes = PathToBytes(QDir::fromNativeSeparators(absolute));
    // The first pass counts and the second fills. Both must get the same bytes, or the
    // uninitialized string would be left partly unset or be written past its end.
    QString encoded(percentEncode(bytes.constData(), bytes.size(), nullptr), Qt::Uninitialized);
    percentEncode(bytes.constData(), bytes.size(), reinterpret_cast<char16_t*>(encoded.data()));
    // "/music" gives file:///music; "C:/Music" gives file:///C:/Music.
    return (encoded.startsWith(u'/') ? u"file://"_s : u"file:///"_s) + encoded;
}

/** The folder number in what follows an HTML entry's key ("12" or "12/bytes"); -1 when none. */
qsizetype folderNumber(QStringView afterKey)
{
    const qsizetype slash = afterKey.indexOf(u'/');
    bool ok = false;
    // The number is not checked against the folders that exist; both callers do that before they
    // use it as an index.
    const qsizetype number = (slash < 0 ? afterKey : afterKey.left(slash)).toLongLong(&ok);
    return ok ? number : -1;
}

/** Collects the songs of one walk as text or HTML entries. */
class ListVisitor final : public WalkVisitor {
public:
    // The collector is held by reference and must outlast the walk; the temporary ones built by
    // WalkTextList and WalkHtmlList live until the collecting call returns. A null folders selects
    // text entries.
    ListVisitor(const ListCollector& collector, HtmlListFolders* folders)
        : m_collector(collector), m_folders(folders)
    {
    }

    void Entry(const QString& folder, const DirEntry& entry) override
    {
        // The byte test comes first so that names that are no songs are never decoded.
        if (!rawNameEndsInMp3(entry))
            return;
        const QString name = QString::fromUtf8(entry.name, qsizetype(entry.length));
        const QStringView title = ListSongTitle(name);
        if (title.isEmpty())
            return;
        // Count and entries are added to, not started afresh, so several walks can share one
        // collector.
        ++m_collector.count;
        QString line;
        if (!m_folders) {
            // One line per song: a line break in a name is shown as a symbol,
            // and each byte that is not UTF-8 as U+FFFD, as everywhere else.
            const bool plain = !title.contains(u'\n') && !title.contains(u'\r')
                               && !name.contains(QChar::ReplacementCharacter);
            line.reserve(title.size() + 2);
            if (plain)
                line.append(title);
            else
                line.append(ShownPath(ListSongTitle(PathFromBytes(QByteArrayView(entry.name, qsizetype(entry.length))))));
            line.append(u"\r\n");
        } else {
            // The number is asked for only once a song is found, so folders without songs get
            // none.
            const QString number = QString::number(m_folders->Number(folder));
            line.reserve(name.size() + 1 + number.size());
            line.append(name);
            line.append(u'*');
            line.append(number);
            // fromUtf8 puts U+FFFD where it cannot decode, so the original byte is gone from name.
            // A file named by byte 0xE9 and ".mp3" in folder 12 ends its entry with "*12/%E9.mp3".
            // A name that really holds U+FFFD comes here too, and its link is still right.
            if (name.contains(QChar::ReplacementCharacter)) {
                // Not valid UTF-8: the link is made from the name's own bytes.
                QString bytes(percentEncode(entry.name, qsizetype(entry.length), nullptr),
                              Qt::Uninitialized);
                percentEncode(entry.name, qsizetype(entry.length),
                              reinterpret_cast<char16_t*>(bytes.data()));
                line.append(u'/');
                line.append(bytes);
            }
        }
        m_collector.entries.append(std::move(line));
    }

    void Pump() override { m_collector.progress.Pump(); }
    // This looks at the token alone. With StateListProgress, the state's flag gets there through
    // Pump, so a walk that did not pump would not see it.
    bool Cancelled() override { return m_collector.cancel.IsCancelled(); }

private:
    const ListCollector& m_collector;
    HtmlListFolders* const m_folders;
};

} // namespace

bool CollectTextList(const QString& folder, const WalkOptions& options,
                     const ListCollector& collector, FolderCache* cache)
{
    ListVisitor visitor(collector, nullptr);
    return WalkFolderThrough(cache, folder, options, visitor);
}

bool CollectHtmlList(const QString& folder, const WalkOptions& options,
                     const ListCollector& collector, HtmlListFolders& folders, FolderCache* cache)
{
    ListVisitor visitor(collector, &folders);
    return WalkFolderThrough(cache, folder, options, visitor);
}

bool WalkTextList(const QString& folder, const WalkOptions& options, AppState& state,
                  ListProgress& progress)
{
    // Each walk has its own token. A CancelFlag already set on entry reaches it at the first Pump,
    // not before.
    CancelToken cancel;
    StateListProgress bridge(state, progress, cancel);
    return CollectTextList(folder, options,
                           ListCollector{state.ListEntries, state.ResultCount, bridge, cancel});
}

qsizetype HtmlListFolders::Number(const QString& folder)
{
    // Songs of one folder mostly come one after another, so a single comparison usually spares the
    // hash lookup. Folders are never removed, so m_last stays a valid index.
    if (m_last >= 0 && m_folders.at(m_last) == folder)
        return m_last;
    auto it = m_numbers.constFind(folder);
    if (it == m_numbers.cend()) {
        // The root's empty name is replaced for the URL only; the folder is stored and looked up
        // as "". Its URL already ends in "/", so no second one is added. A relative folder is
        // resolved now, and a later change of the current folder does not alter its URL.
        QString url = fileUrl(folder.isEmpty() ? u"/"_s : folder);
        if (!url.endsWith(u'/'))
            url += u'/';
        // The size before the append is the new folder's index, so the first folder gets 0. Both
        // lists grow together, since one number indexes either.
        it = m_numbers.insert(folder, m_folders.size());
        m_folders.append(folder);
        m_urlStarts.append(url);
    }
    m_last = it.value();
    return m_last;
}

bool WalkHtmlList(const QString& folder, const WalkOptions& options, AppState& state,
                  ListProgress& progress, HtmlListFolders& folders)
{
    // The caller owns folders and can pass it to several walks, which then share one numbering;
    // the entries cannot be turned into links without it.
    CancelToken cancel;
    StateListProgress bridge(state, progress, cancel);
    return CollectHtmlList(folder, options,
                           ListCollector{state.ListEntries, state.ResultCount, bridge, cancel},
                           folders);
}

StateListProgress::StateListProgress(AppState& state, ListProgress& inner, CancelToken& cancel)
    : m_state(state), m_inner(inner), m_cancel(cancel)
{
}

void StateListProgress::Starting()
{
    m_inner.Starting();
    // An empty std::function would throw when called. The callback runs before sync, so a change
    // it makes to CancelFlag counts at once.
    if (onStarting)
        onStarting();
    sync();
}

void StateListProgress::Begin(const QString& caption)
{
    m_inner.Begin(caption);
    sync();
}

void StateListProgress::SetCaption(const QString& caption)
{
    m_inner.SetCaption(caption);
    sync();
}

void StateListProgress::Pump()
{
    m_inner.Pump();
    sync();
}

void StateListProgress::PumpNow()
{
    m_inner.PumpNow();
    sync();
}

void StateListProgress::End()
{
    m_inner.End();
    sync();
}

void StateListProgress::FolderMissing(const QString& folder)
{
    // Unlike in Starting, the callback goes before inner, so it has run by the time inner hears of
    // the folder.
    if (onMissing)
        onMissing(folder);
    m_inner.FolderMissing(folder);
    sync();
}

void StateListProgress::sync()
{
    // This works one way: clearing CancelFlag later does not undo a Cancel already passed on.
    if (m_state.CancelFlag)
        m_cancel.Cancel();
}

QString ExtractSongName(const QString& entry, const HtmlListFolders& folders)
{
    static constexpr QStringView kOpen = u"<a href=\"";
    static constexpr QStringView kMiddle = u"\">";
    static constexpr QStringView kClose = u"</a><br>\r\n";
    // An entry without "*" yields an empty name, no folder number and no title, and so a link with
    // neither target nor text.
    const qsizetype star = ListSortKeyEnd(entry);
    const QStringView name = QStringView(entry).left(std::max<qsizetype>(star, 0));
    const QStringView after = star < 0 ? QStringView() : QStringView(entry).mid(star + 1);
    const qsizetype slash = after.indexOf(u'/');
    const qsizetype number = folderNumber(after);
    const QString urlStart =
        number >= 0 && number < folders.Count() ? folders.UrlStart(number) : QString();
    // The name's bytes: from the entry when it kept them, else its UTF-8.
    const QByteArray utf8 = slash < 0 ? name.toUtf8() : QByteArray();
    // These bytes were percent-encoded when the entry was made and are copied as they stand;
    // encoding them again would turn "%E9" into "%25E9".
    const QStringView keptBytes = slash < 0 ? QStringView() : after.mid(slash + 1);
    const qsizetype urlName = slash < 0 ? percentEncode(utf8.constData(), utf8.size(), nullptr)
                                        : keptBytes.size();
    const QStringView title = ListSongTitle(name);

    // The sum must name every piece put below, as the writes through out are not checked against
    // the size. For "a&b.mp3" the target ends in "a%26b.mp3" (9 characters) and the title is
    // "a&amp;b" (7).
    QString line(kOpen.size() + urlStart.size() + urlName + kMiddle.size()
                     + htmlEncode(title, nullptr) + kClose.size(),
                 Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(line.data());
    auto put = [&out](QStringView piece) {
        out = std::copy(piece.utf16(), piece.utf16() + piece.size(), out);
    };
    put(kOpen);
    put(urlStart);
    if (slash < 0)
        out += percentEncode(utf8.constData(), utf8.size(), out);
    else
        put(keptBytes);
    put(kMiddle);
    out += htmlEncode(title, out);
    put(kClose);
    return line;
}

QStringView ListSongTitle(QStringView name)
{
    if (!name.endsWith(u"mp3", Qt::CaseInsensitive))
        return {};
    // The last four characters go; a surrogate pair is one character.
    qsizetype cut = name.size();
    // "Song.mp3" is cut from 8 to 4 and gives "Song". The fourth character need not be a dot:
    // "songmp3" gives "son". A bare "mp3" runs down to 0 and gives an empty title.
    for (int n = 0; n < 4 && cut > 0; ++n) {
        --cut;
        if (cut > 0 && name.at(cut).isLowSurrogate() && name.at(cut - 1).isHighSurrogate())
            --cut;
    }
    return name.left(cut);
}

QString HtmlListText(const QString& text)
{
    QString out(htmlEncode(text, nullptr), Qt::Uninitialized);
    htmlEncode(text, reinterpret_cast<char16_t*>(out.data()));
    return out;
}

qsizetype ListSortKeyEnd(const QString& entry)
{
    // What follows the key is short and holds no "*".
    return entry.lastIndexOf(u'*');
}

void SortHtmlListEntries(QStringList& entries, const HtmlListFolders& folders)
{
    const qsizetype n = entries.size();
    if (n < 2)
        return;
    const SortCollation collator = SortCollator();

    // The folders ranked by the collation. A folder is compared with its
    // separator, as in the links (".../a/" before ".../a-b/" as ".../a/x.mp3" is).
    std::vector<QCollatorSortKey> folderKeys;
    folderKeys.reserve(static_cast<size_t>(folders.Count()));
    for (qsizetype f = 0; f < folders.Count(); ++f)
        folderKeys.push_back(collator.Key(JoinFolder(folders.Folder(f), QString())));
    std::vector<qsizetype> byFolder(static_cast<size_t>(folders.Count()));
    // byFolder lists folder numbers in sorted order and folderRank is its inverse. Folders c, a, b
    // (0, 1, 2) give byFolder 1, 2, 0 and folderRank 2, 0, 1. Folders that compare equal still get
    // different ranks, the one found first the lower.
    std::iota(byFolder.begin(), byFolder.end(), 0);
    std::stable_sort(byFolder.begin(), byFolder.end(), [&](qsizetype a, qsizetype b) {
        return folderKeys[static_cast<size_t>(a)].compare(folderKeys[static_cast<size_t>(b)]) < 0;
    });
    std::vector<qsizetype> folderRank(static_cast<size_t>(folders.Count()));
    for (size_t r = 0; r < byFolder.size(); ++r)
        folderRank[static_cast<size_t>(byFolder[r])] = qsizetype(r);

    // Per entry: the collation key of its sort key (file name and "*") and its folder's rank.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(static_cast<size_t>(n));
    // An entry whose folder number is absent or out of range keeps -1 and so comes first among
    // entries with equal keys.
    std::vector<qsizetype> rank(static_cast<size_t>(n), -1);
    QString key;
    for (qsizetype i = 0; i < n; ++i) {
        const QString& entry = entries.at(i);
        const qsizetype star = ListSortKeyEnd(entry);
        key.resize(0);
        // The "*" is part of the key, as it would be if whole entries were compared. An entry
        // without one is collated whole.
        key.append(QStringView(entry).left(star + 1));
        keys.push_back(collator.Key(star < 0 ? entry : key));
        const qsizetype f = star < 0 ? -1 : folderNumber(QStringView(entry).mid(star + 1));
        if (f >= 0 && f < folders.Count())
            rank[static_cast<size_t>(i)] = folderRank[static_cast<size_t>(f)];
    }

    std::vector<qsizetype> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // Positions are sorted, not strings: keys and rank are indexed by an entry's old position, so
    // entries must stay in place until this is done. Being stable, the sort leaves songs with
    // equal key and rank in the order found.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int c = keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]);
        return c != 0 ? c < 0 : rank[static_cast<size_t>(a)] < rank[static_cast<size_t>(b)];
    });
    QStringList sorted;
    sorted.reserve(n);
    // Each position occurs once in order, so each string is moved out once, before the emptied
    // list is replaced.
    for (qsizetype i : order)
        sorted.append(std::move(entries[i]));
    entries = std::move(sorted);
}
