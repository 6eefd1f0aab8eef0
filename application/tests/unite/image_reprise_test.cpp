#include <gtest/gtest.h>

#include <QImage>
#include <thread>

#include "noyau/image_fraiche.hpp"

namespace quillax {
namespace {

// The reserve is shared by the whole process: each case starts with an image larger than
// any before it, so that the memory it gets is its own and of a size the case knows.
TEST(ImageReprise, LaMemoireRendueSertALaSuivanteQuandElleSuffit) {
  const struct {
    QSize rendue;
    QSize demandee;
    QImage::Format format;
    bool reprise;
  } cas[] = {
      {{400, 300}, {400, 300}, QImage::Format_RGB32, true},
      {{800, 600}, {640, 480}, QImage::Format_RGB32, true},
      // Fewer bytes per pixel: the same bytes hold more pixels.
      {{1000, 700}, {1300, 700}, QImage::Format_RGB888, true},
      {{1200, 900}, {1300, 900}, QImage::Format_RGB32, false},
  };
  for (const auto& c : cas) {
    const uchar* memoire = nullptr;
    {
      QImage premiere = imageReprise(c.rendue, QImage::Format_RGB32);
      ASSERT_FALSE(premiere.isNull());
      memoire = premiere.constBits();
    }
    const QImage suivante = imageReprise(c.demandee, c.format);
    ASSERT_FALSE(suivante.isNull());
    EXPECT_EQ(suivante.size(), c.demandee);
    EXPECT_EQ(suivante.format(), c.format);
    EXPECT_EQ(suivante.constBits() == memoire, c.reprise) << c.demandee.width() << "x" << c.demandee.height();
  }
}

// A picture still held, by any copy, keeps its pixels: the next image gets other memory.
TEST(ImageReprise, UneImageTenueGardeSesPixels) {
  QImage tenue = imageReprise({1600, 1000}, QImage::Format_RGB32);
  ASSERT_FALSE(tenue.isNull());
  tenue.fill(0xff102030);
  const QImage copie = tenue;
  tenue = QImage();
  QImage autre = imageReprise({1600, 1000}, QImage::Format_RGB32);
  ASSERT_FALSE(autre.isNull());
  EXPECT_NE(autre.constBits(), copie.constBits());
  autre.fill(0xffffffff);
  EXPECT_EQ(copie.pixel(0, 0), 0xff102030u);
  EXPECT_EQ(copie.pixel(1599, 999), 0xff102030u);
}

// Written in place, without a copy on the first write, and given back from a worker thread as
// the selector's decoding does.
TEST(ImageReprise, EcriteSurPlaceEtRendueDepuisUnAutreFil) {
  QImage image = imageReprise({1700, 1100}, QImage::Format_RGB32);
  ASSERT_FALSE(image.isNull());
  const uchar* memoire = image.constBits();
  EXPECT_EQ(image.bits(), memoire);
  EXPECT_EQ(image.bytesPerLine(), 1700 * 4);
  image.fill(0xff405060);
  EXPECT_EQ(image.pixel(1699, 1099), 0xff405060u);
  std::thread([image = std::move(image)]() mutable { image = QImage(); }).join();
  EXPECT_EQ(imageReprise({1700, 1100}, QImage::Format_RGB32).constBits(), memoire);
}

TEST(ImageReprise, RienPourUneTailleVideOuUnFormatInvalide) {
  EXPECT_TRUE(imageReprise({0, 10}, QImage::Format_RGB32).isNull());
  EXPECT_TRUE(imageReprise({10, 10}, QImage::Format_Invalid).isNull());
}

}  // namespace
}  // namespace quillax
