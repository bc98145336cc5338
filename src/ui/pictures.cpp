#include "ui/pictures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

// The resources are compiled into this static library; nothing else refers to
// them, so they are registered by hand before the first use. Outside any
// namespace: the resources' initialisers are global functions.
static void initPictureResources()
{
    Q_INIT_RESOURCE(pictures);
}

namespace {

/** Longest side a user's picture is decoded at; the window is never near as large. */
constexpr int kMaxDecodedSide = 2560;

/**
 * Most memory (MB) a picture may take decoded at its full size. Only JPEG is
 * decoded smaller directly; PNG, BMP and GIF are decoded whole and then
 * scaled down, beyond Qt's default limit of 128 MB (a 6000 x 6000 picture).
 */
constexpr qint64 kMaxFullDecodeMegabytes = 4096;

/** The text key of the cached copy that names the file it was made from. */
constexpr auto kCacheSourceKey = "SonghoundSource";

/** What identifies the file's present content: its path, size and time of change. */
QString sourceKey(const QString& path)
{
    const QFileInfo info(path);
    return u"%1|%2|%3"_s.arg(info.absoluteFilePath())
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch());
}

/** The cached copy when it was made from the file as it is now; null otherwise. */
QImage readCachedCopy(const QString& cacheFile, const QString& key)
{
    QImageReader cached(cacheFile, "png");
    if (!cached.canRead() || cached.text(QString::fromLatin1(kCacheSourceKey)) != key)
        return {};
    return cached.read();
}

/** Keeps the scaled-down copy; a copy that cannot be written is simply not kept. */
void writeCachedCopy(const QString& cacheFile, const QString& key, const QImage& image)
{
    QSaveFile file(cacheFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QImageWriter writer(&file, "png");
    writer.setText(QString::fromLatin1(kCacheSourceKey), key);
    if (writer.write(image))
        file.commit();
    else
        file.cancelWriting();
}

constexpr int kProductIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

/** The product icon's file of the smallest size that fills target (else the largest). */
QString productIconFile(const QSize& target)
{
    const int wanted = std::max(target.width(), target.height());
    int chosen = kProductIconSizes[std::size(kProductIconSizes) - 1];
    for (int size : kProductIconSizes) {
        if (size >= wanted) {
            chosen = size;
            break;
        }
    }
    return u":/icons/songhound-%1.png"_s.arg(chosen);
}

/** The drawn picture that stands for a name the windows use; empty when none does. */
QString drawnPicture(const QString& name)
{
    if (name == u"songhound"_s)
        return {}; // the icon, below
    static const QHash<QString, QString> kAliases = {
        {u"results_exit"_s, u"exittray"_s},
        {u"results_close"_s, u"close"_s},
        {u"closefav"_s, u"close"_s},
    };
    const QString path = u":/pictures/%1.png"_s.arg(kAliases.value(name, name));
    return QFile::exists(path) ? path : QString();
}

/** Makes the picture resources available once; the ui library is static. */
void InitPictures()
{
    static const bool done = [] {
        initPictureResources();
        return true;
    }();
    Q_UNUSED(done);
}

/**
 * One of the program's own pictures, read by the reader of the format its
 * name tells and by no other. Qt reads PNG itself; a reader left to find the
 * format loads every image plugin installed to ask each of them first, which
 * costs the start of the program more than reading all its pictures. Null
 * when the resource is missing.
 */
QPixmap resourcePicture(const QString& path)
{
    QImageReader reader(path, path.endsWith(u".jpg"_s) ? "jpeg" : "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

} // namespace

QPixmap ProgramPicture(const QString& resourcePath)
{
    InitPictures();
    return resourcePicture(resourcePath);
}

QPixmap Picture(const QString& name, const QSize& size, qreal ratio)
{
    InitPictures();
    if (ratio <= 0)
        ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    const QString drawn =
        name == u"songhound"_s ? productIconFile((QSizeF(size) * ratio).toSize()) : drawnPicture(name);
    if (drawn.isEmpty())
        return {};
    QPixmap picture = resourcePicture(drawn);
    if (picture.isNull())
        return {};
    // The drawings are made for a ratio of 1: shown at their own size there,
    // never larger than size, and at the same size on a screen of more pixels
    // (drawn with the screen's pixels, so never twice as large and cut).
    QSizeF shown = QSizeF(picture.size());
    if (shown.width() > size.width() || shown.height() > size.height())
        shown = shown.scaled(QSizeF(size), Qt::KeepAspectRatio);
    const QSize pixels = (shown * ratio).toSize().expandedTo(QSize(1, 1));
    if (pixels != picture.size())
        picture = picture.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(ratio);
    return picture;
}

QIcon ProductIcon()
{
    // Decoded once (every size at once), then shared by every window: the
    // program's start shows it three times. Never destroyed, so that no
    // picture outlives the application at exit.
    static const QIcon* const icon = [] {
        InitPictures();
        auto* made = new QIcon;
        for (int size : kProductIconSizes)
            made->addPixmap(resourcePicture(u":/icons/songhound-%1.png"_s.arg(size)));
        return made;
    }();
    return *icon;
}

std::optional<LoadedPicture> LoadPictureFile(const QString& path, const QString& cacheFolder,
                                             bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format().toLower();
    if (format != "bmp" && format != "jpeg" && format != "jpg" && format != "png"
        && format != "gif")
        return std::nullopt;
    QSize natural = reader.size();
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        natural.transpose();
    const bool large =
        natural.isValid() && std::max(natural.width(), natural.height()) > kMaxDecodedSide;
    const QString cacheFile =
        large && !cacheFolder.isEmpty() ? QDir(cacheFolder).filePath(QString::fromLatin1(kPictureCacheFile))
                                        : QString();
    const QString key = cacheFile.isEmpty() ? QString() : sourceKey(path);
    if (!cacheFile.isEmpty()) {
        const QImage cached = readCachedCopy(cacheFile, key);
        if (!cached.isNull())
            return LoadedPicture{QPixmap::fromImage(cached), natural};
    }
    bool wholeFirst = false; // decoded at its full size, then scaled down
    if (large) {
        const QSize stored = reader.size();
        wholeFirst = format != "jpeg" && format != "jpg";
        if (!wholeFirst) {
            // JPEG decodes smaller directly.
            reader.setScaledSize(stored.scaled(kMaxDecodedSide, kMaxDecodedSide, Qt::KeepAspectRatio));
        } else {
            // Decoded whole before it is scaled: the whole picture must fit in memory.
            const qint64 megabytes = (qint64(stored.width()) * stored.height() * 4 >> 20) + 1;
            if (megabytes > kMaxFullDecodeMegabytes) {
                if (tooLarge)
                    *tooLarge = true;
                return std::nullopt;
            }
            reader.setAllocationLimit(int(std::max<qint64>(megabytes, reader.allocationLimit())));
        }
    }
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    if (wholeFirst) {
        // Smooth scaling works on 32-bit copies: a fast step down to twice the
        // size shown first keeps that copy small.
        const QSize shown = image.size().scaled(kMaxDecodedSide, kMaxDecodedSide, Qt::KeepAspectRatio);
        if (image.width() > 2 * shown.width())
            image = image.scaled(shown * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (!cacheFile.isEmpty())
        writeCachedCopy(cacheFile, key, image);
    if (!natural.isValid())
        natural = image.size();
    return LoadedPicture{QPixmap::fromImage(image), natural};
}
