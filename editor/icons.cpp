// The editor's image list: SVG pictures from the resources rendered into icon pixmaps.
#include "editor/icons.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRgb>
#include <QString>
#include <QSvgRenderer>

// The pictures live in a resource compiled into this static library; a static library's
// resources register only when something names them, so the first lookup does.
static void initIconResources()
{
  Q_INIT_RESOURCE(icons);
}

namespace sonvela {
namespace {

constexpr int IconSizes[] = {16, 24, 32};

QImage renderIcon(QSvgRenderer& renderer, int size)
{
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter, QRectF(0, 0, size, size));
  return image;
}

// Our own disabled picture rather than the style's, so a disabled button looks the same
// under every platform style: a flat light grey of the same shape, faded a little.
QImage greyed(const QImage& picture)
{
  QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = line[x];
      const int grey = 150 + qGray(pixel) * 80 / 255;
      line[x] = qRgba(grey, grey, grey, qAlpha(pixel) * 3 / 4);
    }
  }
  return image;
}

} // namespace

QIcon editorIcon(int index)
{
  [[maybe_unused]] static const bool registered = (initIconResources(), true);

  // Asked first, so an index without an image costs no renderer warning on the console.
  const QString path = QStringLiteral(":/icons/%1.svg").arg(index, 2, 10, QLatin1Char('0'));
  if (!QFile::exists(path))
    return {};
  QSvgRenderer renderer(path);
  if (!renderer.isValid())
    return {};

  QIcon icon;
  for (int size : IconSizes) {
    const QImage picture = renderIcon(renderer, size);
    icon.addPixmap(QPixmap::fromImage(picture), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(greyed(picture)), QIcon::Disabled);
  }
  return icon;
}

} // namespace sonvela
