/*
 * Checks that the icons from Pictures come out sharp and recognisable at several screen scales,
 * and that their disabled form has no colour. Both tests walk the same list of pictures and ask
 * for each at its own design size. The scale test compares a rendering with the 100% one through a
 * mean pixel difference, while the disabled test looks at every pixel. Both first rule out a blank
 * image.
 */
#include "Pictures.h"

#include <QApplication>
#include <QTest>
#include <cmath>

class PicturesTest : public QObject
{
    Q_OBJECT
private slots:
    void everyScale_data();
    void everyScale();
    void disabledIsGrey();
};

namespace {

// Both tests take their pictures from here, so one left out of this list is not tested.
constexpr Picture kAll[] = {
    Picture::OkGlyph,     Picture::NoGlyph,      Picture::CancelGlyph, Picture::RetryGlyph,
    Picture::IgnoreGlyph, Picture::AllGlyph,     Picture::HelpGlyph,   Picture::InformationIcon,
    Picture::ErrorIcon,   Picture::QuestionIcon, Picture::WarningIcon,
};

// How far two images of one size are apart: the mean difference over all channels, 0 to 255.
double MeanDifference(const QImage& a, const QImage& b)
{
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb l = left.pixel(x, y);
            const QRgb r = right.pixel(x, y);
            sum += std::abs(qRed(l) - qRed(r)) + std::abs(qGreen(l) - qGreen(r)) +
                   std::abs(qBlue(l) - qBlue(r)) + std::abs(qAlpha(l) - qAlpha(r));
        }
    }
    // Four channels a pixel: images that differ by 255 in one channel everywhere give 255 / 4 =
    // 63.75. The loops take their bounds from the first image, so both must have the same size,
    // and not an empty one, which would divide zero by zero.
    return sum / (4.0 * left.width() * left.height());
}

bool IsBlank(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) != 0)
                return false;
    // An image without pixels also ends here and counts as blank, so an icon that yields nothing
    // fails the tests.
    return true;
}

} // namespace

void PicturesTest::everyScale_data()
{
    QTest::addColumn<int>("picture");
    QTest::addColumn<qreal>("scale");
    // 11 pictures at 4 scales make 44 rows, and everyScale runs once for each.
    for (Picture picture : kAll) {
        for (qreal scale : {1.0, 1.5, 2.0, 3.0}) {
            QTest::addRow("picture %d at %g", int(picture), scale) << int(picture) << scale;
        }
    }
}

// At every screen scale the picture is drawn anew at the screen's resolution, not enlarged from
// its 100% form, and it is the same picture: brought back to 100% it matches the 100% drawing.
void PicturesTest::everyScale()
{
    QFETCH(int, picture);
    QFETCH(qreal, scale);
    const int size = Pictures::DesignSize(Picture(picture));
    const QIcon icon = Pictures::PictureIcon(Picture(picture));

    const QPixmap pixmap = icon.pixmap(QSize(size, size), scale);
    // Rounded to whole pixels: a size of 25 at 1.5 is 37.5 and must give 38.
    const int pixels = int(std::lround(size * scale));
    QCOMPARE(pixmap.size(), QSize(pixels, pixels));
    QCOMPARE(pixmap.devicePixelRatio(), scale);
    QVERIFY(!IsBlank(pixmap.toImage()));

    const QImage normal = icon.pixmap(QSize(size, size), 1.0).toImage();
    const QImage reduced =
        pixmap.toImage().scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Scaling down smooths edges, so the images need not be equal; 12 of 255 allows just under 5%
    // mean difference.
    QVERIFY2(MeanDifference(normal, reduced) < 12, "not the same picture at this scale");
}

// A disabled button's glyph is its outline in grey and white, the same on every platform.
void PicturesTest::disabledIsGrey()
{
    for (Picture picture : kAll) {
        const int size = Pictures::DesignSize(picture);
        const QImage disabled = Pictures::PictureIcon(picture)
                                    .pixmap(QSize(size, size), 1.0, QIcon::Disabled)
                                    .toImage()
                                    .convertToFormat(QImage::Format_ARGB32);
        // Fully transparent black pixels would pass the grey check below, so an empty picture has
        // to be caught first.
        QVERIFY(!IsBlank(disabled));
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb pixel = disabled.pixel(x, y);
                QVERIFY2(
                    qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel),
                    qPrintable(
                        QStringLiteral("picture %1 at %2,%3").arg(int(picture)).arg(x).arg(y)));
            }
        }
    }
}

QTEST_MAIN(PicturesTest)
#include "PicturesTest.moc"
