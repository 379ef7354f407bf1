/*
 * Turns SVG drawings kept in the program's resources into pixmaps and icons. Renderer registers
 * the resources once and keeps one parsed renderer per name for the whole run, including a null
 * one for a missing or invalid drawing. Draw paints a renderer onto a transparent pixmap scaled by
 * a device pixel ratio. Picture uses the application's ratio and the drawing's declared size
 * unless a size is given. PictureIcon draws at ratio 1 at six square sizes.
 */
#include "gui/Artwork.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <memory>

// The pictures live in a static library, so their resource data must be registered by hand.
static void RegisterPictures() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(kestrova);
        return true;
    }();
    (void)registered;
}

namespace kestrova::gui {

namespace {

QSvgRenderer* Renderer(const QString& name) {
    RegisterPictures();
    // Parsed once per picture and kept for the run (a missing picture is remembered as null).
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    auto it = renderers.find(name);
    if (it != renderers.end()) return it.value().get();
    auto renderer = std::make_shared<QSvgRenderer>(PicturePath(name));
    if (!renderer->isValid()) renderer.reset();
    renderers.insert(name, renderer);
    return renderer.get();
}

QPixmap Draw(const QString& name, QSize size, qreal ratio) {
    QSvgRenderer* renderer = Renderer(name);
    // A missing drawing or an empty size, such as the null size PictureSize gives for a missing
    // one, yields a null pixmap.
    if (!renderer || size.isEmpty()) return {};
    // The pixmap has size × ratio device pixels but keeps size as its logical size; e.g. 200 by
    // 380 at ratio 2 is drawn on 400 by 760 pixels.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

} // namespace

QString PicturePath(const QString& name) {
    return QStringLiteral(":/pictures/%1.svg").arg(name);
}

QSize PictureSize(const QString& name) {
    QSvgRenderer* renderer = Renderer(name);
    return renderer ? renderer->defaultSize() : QSize();
}

QPixmap Picture(const QString& name) {
    return Picture(name, PictureSize(name));
}

QPixmap Picture(const QString& name, QSize size) {
    // Without a QGuiApplication there is no screen ratio to read, so drawings come out at ratio 1.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    return Draw(name, size, ratio);
}

QIcon PictureIcon(const QString& name) {
    QIcon icon;
    // Each side is drawn at ratio 1; QIcon chooses among these six pixmaps for the size it is
    // asked for.
    for (int side : {16, 20, 24, 32, 48, 64})
        icon.addPixmap(Draw(name, QSize(side, side), 1.0));
    return icon;
}

} // namespace kestrova::gui
