// The program's pictures: SVG drawings in the resources, drawn at their own size (or a given one)
// and sharp on high-density screens.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace kestrova::gui {

// ":/pictures/<name>.svg".
QString PicturePath(const QString& name);

// The size the drawing declares (its width and height).
QSize PictureSize(const QString& name);

// The drawing at its declared size, or stretched to the given one; a null pixmap when missing.
QPixmap Picture(const QString& name);
QPixmap Picture(const QString& name, QSize size);

// The drawing as an icon at the usual icon sizes.
QIcon PictureIcon(const QString& name);

} // namespace kestrova::gui
