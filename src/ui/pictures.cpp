#include "ui/pictures.h"

#include <QImageReader>

using namespace Qt::StringLiterals;

// Outside any namespace: the resource's initialiser is a global function.
static void initPicturesResource()
{
    Q_INIT_RESOURCE(pictures);
}

namespace {
/** Longest side a user's picture is decoded at; the window is never near as large. */
constexpr int kMaxDecodedSide = 2560;
} // namespace

void InitPictures()
{
    static const bool done = [] {
        initPicturesResource();
        return true;
    }();
    Q_UNUSED(done);
}

QPixmap ProgramPicture(const QString& resourcePath)
{
    InitPictures();
    return QPixmap(resourcePath);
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
