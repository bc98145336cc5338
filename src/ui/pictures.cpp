#include "ui/pictures.h"

#include <QGuiApplication>

// The resources are compiled into this static library; nothing else refers to
// them, so they are registered by hand before the first use.
static void initResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(songhound);
        return true;
    }();
    Q_UNUSED(done);
}

QPixmap Picture(const QString& name, const QSize& size)
{
    initResources();
    const QIcon icon(QStringLiteral(":/songhound/%1.svg").arg(name));
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap pixmap = icon.pixmap(size, ratio);
    return pixmap;
}

QIcon ProductIcon()
{
    initResources();
    return QIcon(QStringLiteral(":/songhound/songhound.svg"));
}
