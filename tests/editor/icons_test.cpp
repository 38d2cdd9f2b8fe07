// The editor's image list: every image the tool bars use is drawn, distinct and greyed when disabled.
#include "editor/icons.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QStringList>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace sonvela {
namespace {

// The image indices the editor's actions and buttons name.
constexpr int ImageIndices[] = {0,  1,  2,  4,  5,  6,  7,  8,  11, 12, 14, 18,
                                22, 26, 27, 29, 33, 36, 37, 38, 39, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54};

QImage picture(int index, int size, QIcon::Mode mode = QIcon::Normal)
{
  return editorIcon(index).pixmap(QSize(size, size), mode).toImage().convertToFormat(
    QImage::Format_ARGB32);
}

int opaquePixels(const QImage& image)
{
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      count += qAlpha(image.pixel(x, y)) > 64;
  return count;
}

// Pixels whose colour or cover differs noticeably: antialiasing noise alone stays under it.
int differentPixels(const QImage& a, const QImage& b)
{
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int d = std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                    std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
      count += d > 96;
    }
  return count;
}

TEST(EditorIcons, EveryImageOfTheListIsDrawnAtEverySize)
{
  for (int index : ImageIndices) {
    SCOPED_TRACE(index);
    const QIcon icon = editorIcon(index);
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (int size : {16, 24, 32}) {
      EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
      const QImage image = picture(index, size);
      ASSERT_EQ(image.size(), QSize(size, size));
      // A picture, not a stray dot: at least a tenth of the square is covered.
      EXPECT_GT(opaquePixels(image), size * size / 10) << size;
    }
  }
}

TEST(EditorIcons, ResourcesHoldExactlyTheListedImages)
{
  QStringList expected;
  for (int index : ImageIndices)
    expected << QStringLiteral("%1.svg").arg(index, 2, 10, QLatin1Char('0'));
  editorIcon(0); // the first lookup registers the resources
  EXPECT_EQ(QDir(QStringLiteral(":/icons")).entryList(QDir::Files, QDir::Name), expected);
}

TEST(EditorIcons, PicturesOfDifferentIndicesDiffer)
{
  // Visibly different, not merely unequal: a copied picture with a tweaked colour or a
  // moved stroke end would pass a plain inequality and still look the same on the tool bar.
  for (int i : ImageIndices)
    for (int j : ImageIndices)
      if (i < j) {
        EXPECT_GT(differentPixels(picture(i, 24), picture(j, 24)), 20) << i << " and " << j;
      }
}

TEST(EditorIcons, DisabledPictureIsALightGreyOfTheSameShape)
{
  for (int index : ImageIndices) {
    SCOPED_TRACE(index);
    const QImage normal = picture(index, 24);
    const QImage disabled = picture(index, 24, QIcon::Disabled);
    ASSERT_EQ(disabled.size(), normal.size());
    EXPECT_GT(differentPixels(normal, disabled), 0);
    for (int y = 0; y < disabled.height(); ++y)
      for (int x = 0; x < disabled.width(); ++x) {
        const QRgb p = disabled.pixel(x, y);
        const int cover = qAlpha(normal.pixel(x, y));
        if (cover == 0 || cover > 64) {
          ASSERT_EQ(qAlpha(p) > 0, cover > 0) << x << "," << y;
        }
        // Grey and never darker than the middle, so it reads as "not now" on a light tool bar.
        if (qAlpha(p) > 0) {
          ASSERT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << x << "," << y;
          ASSERT_TRUE(qAlpha(p) <= 64 || qRed(p) >= 128) << x << "," << y;
        }
      }
  }
}

TEST(EditorIcons, IndexWithoutImageGivesEmptyIcon)
{
  for (int index : {-1, 3, 9, 55, 99, 100, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(index);
    EXPECT_TRUE(editorIcon(index).isNull());
  }
}

} // namespace
} // namespace sonvela
