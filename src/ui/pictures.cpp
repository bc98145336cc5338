#include "ui/pictures.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>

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

} // namespace

QPixmap ProgramPicture(const QString& resourcePath)
{
    InitPictures();
    return QPixmap(resourcePath);
}

QPixmap Picture(const QString& name, const QSize& size)
{
    InitPictures();
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    if (name == u"songhound"_s)
        return ProductIcon().pixmap(size, ratio);
    const QString drawn = drawnPicture(name);
    if (drawn.isEmpty())
        return {};
    const QPixmap picture(drawn);
    if (picture.isNull())
        return {};
    // Never enlarged: the drawings are made at the size the windows show them.
    const QSize target = (QSizeF(size) * ratio).toSize();
    if (picture.width() <= target.width() && picture.height() <= target.height()) {
        return picture;
    }
    QPixmap fitted = picture.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    fitted.setDevicePixelRatio(ratio);
    return fitted;
}

QIcon ProductIcon()
{
    InitPictures();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(u":/icons/songhound-%1.png"_s.arg(size), QSize(size, size));
    return icon;
}

std::optional<LoadedPicture> LoadPictureFile(const QString& path)
{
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
    if (natural.isValid() && std::max(natural.width(), natural.height()) > kMaxDecodedSide)
        reader.setScaledSize(reader.size().scaled(kMaxDecodedSide, kMaxDecodedSide,
                                                  Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    if (!natural.isValid())
        natural = image.size();
    return LoadedPicture{QPixmap::fromImage(image), natural};
}
