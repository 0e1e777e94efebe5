/*
 * Draws the program's glyphs and message pictures as vector shapes and offers them as images or as
 * icons. RenderPicture clears a square image, scales the painter from design units to pixels and
 * lets Draw choose the drawing function. An icon holds a PictureEngine, which calls RenderPicture
 * again for the size and scale asked for and recolours the result when the icon is disabled. The
 * drawing functions share only the painter, whose pen and brush they leave changed, so each shape
 * has to set or pass its own.
 */
#include "Pictures.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace Pictures {

namespace {

constexpr int kGlyphSize = 18;
constexpr int kIconSize = 32;

// Pictures are drawn in their design units (0 to 18 or 0 to 32); the painter is scaled to the
// image's size beforehand.
QPen Stroke(QColor colour, qreal width, Qt::PenCapStyle cap = Qt::FlatCap,
            Qt::PenJoinStyle join = Qt::RoundJoin)
{
    // The width is in design units too: 2 becomes 4 pixels when the painter is scaled by 2.
    return QPen(colour, width, Qt::SolidLine, cap, join);
}

void FillCircle(QPainter& painter, QPointF centre, qreal radius, QColor colour)
{
    // Without this the pen left by an earlier shape would outline the circle and enlarge it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(centre, radius, radius);
}

QPainterPath Polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    for (const QPointF& point : points) {
        // The first point has to be a moveTo; a lineTo on an empty path would start from (0, 0).
        if (path.elementCount() == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    return path;
}

QPainterPath Polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path = Polyline(points);
    path.closeSubpath();
    return path;
}

// A check mark: a dark green edge under a light green line.
void DrawCheck(QPainter& painter, const QPainterPath& mark, qreal width)
{
    // The order matters, as the wider dark line would hide the light one. At width 3.4 the light
    // line is about 1.8 wide, leaving 0.8 of dark on each side.
    painter.strokePath(mark, Stroke(QColor(0x00, 0x64, 0x00), width));
    painter.strokePath(mark, Stroke(QColor(0x00, 0xB0, 0x00), width * 0.53));
}

void DrawOk(QPainter& painter)
{
    DrawCheck(painter, Polyline({{2.5, 9.5}, {7, 14}, {15.5, 4}}), 3.4);
}

void DrawAll(QPainter& painter)
{
    DrawCheck(painter, Polyline({{1, 8.5}, {4.5, 12}, {11, 4}}), 3.2);
    // Drawn after the whole first mark, so its dark edge separates the two where they overlap.
    DrawCheck(painter, Polyline({{6, 11.5}, {9.5, 15}, {17, 6}}), 3.2);
}

void DrawCancel(QPainter& painter)
{
    QPainterPath cross = Polyline({{4, 4}, {14, 14}});
    // moveTo starts a second subpath; a lineTo here would join the ends of the two bars.
    cross.moveTo(14, 4);
    cross.lineTo(4, 14);
    painter.strokePath(cross, Stroke(QColor(0x80, 0x00, 0x00), 3.6));
    painter.strokePath(cross, Stroke(QColor(0xFF, 0x20, 0x20), 2));
}

void DrawNo(QPainter& painter)
{
    const QColor red(0xD0, 0x00, 0x00);
    painter.setPen(Stroke(red, 2.4));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(9, 9), 6.5, 6.5);
    // The ends lie 4.6 * 1.414 = 6.5 from the centre, on the ring's own line, so the bar meets the
    // ring without sticking out.
    painter.drawLine(QPointF(4.4, 4.4), QPointF(13.6, 13.6));
}

void DrawRetry(QPainter& painter)
{
    const QColor green(0x00, 0x80, 0x00);
    const QRectF circle(3.5, 3.5, 11, 11);
    QPainterPath arcs;
    // Angles count anticlockwise from the right, so a negative sweep runs clockwise. This arc goes
    // from the left over the top to 180 - 129 = 51 degrees, the other from the right under the
    // bottom to the opposite point.
    arcs.arcMoveTo(circle, 180);
    arcs.arcTo(circle, 180, -129);
    arcs.arcMoveTo(circle, 0);
    arcs.arcTo(circle, 0, -129);
    painter.strokePath(arcs, Stroke(green, 2));
    // The first arrowhead sits on the arc's end, near (12.5, 4.7). The second is the first turned
    // half round (9, 9): (10.2, 2.2) becomes (7.8, 15.8). Move one and the other has to follow.
    painter.fillPath(Polygon({{10.2, 2.2}, {15.4, 3.4}, {12.6, 8}}), green);
    painter.fillPath(Polygon({{7.8, 15.8}, {2.6, 14.6}, {5.4, 10}}), green);
}

void DrawIgnore(QPainter& painter)
{
    const QColor green(0x00, 0x60, 0x00);
    FillCircle(painter, {10.5, 2.8}, 1.9, green);
    const QPen limb = Stroke(green, 2, Qt::RoundCap);
    // The trunk. The arms pass through its upper end and both legs start at its lower one, so
    // these points must change together.
    painter.strokePath(Polyline({{10, 6}, {8.6, 10.6}}), limb);
    painter.strokePath(Polyline({{5.8, 9}, {7.6, 6.4}, {10, 6}, {12.2, 8.6}, {14, 8.6}}), limb);
    painter.strokePath(Polyline({{8.6, 10.6}, {6.4, 13.2}, {4, 15.8}}), limb);
    painter.strokePath(Polyline({{8.6, 10.6}, {11, 12.6}, {11.6, 16.2}}), limb);
}

// A question mark whose hook is part of the ellipse `bowl`, starting at its left end.
void DrawQuestionMark(QPainter& painter, QRectF bowl, qreal sweep, QPointF tailControl,
                      QPointF tailEnd, qreal width, QPointF dot, qreal dotRadius, QColor colour)
{
    QPainterPath hook;
    // arcMoveTo puts the pen on the arc's start; otherwise arcTo would first draw a line from (0,
    // 0). A sweep of -246 goes over the top and down the right side to -66 degrees, from where the
    // curve leads to tailEnd.
    hook.arcMoveTo(bowl, 180);
    hook.arcTo(bowl, 180, sweep);
    hook.quadTo(tailControl, tailEnd);
    painter.strokePath(hook, Stroke(colour, width, Qt::FlatCap, Qt::MiterJoin));
    FillCircle(painter, dot, dotRadius, colour);
}

void DrawHelp(QPainter& painter)
{
    DrawQuestionMark(painter, {5.6, 2.8, 6.8, 6.4}, -246, {9, 9.8}, {9, 11.8}, 2.4, {9, 15.2}, 1.5,
                     QColor(0x00, 0x00, 0x80));
}

// A white speech bubble with a black edge, its tail at the bottom left.
void DrawBubble(QPainter& painter)
{
    constexpr qreal kLeft = 1.5, kTop = 1.5, kRight = 30.5, kBottom = 23, kRadius = 5.5;
    constexpr qreal kCorner = 2 * kRadius;
    QPainterPath bubble;
    bubble.moveTo(kLeft + kRadius, kTop);
    // arcTo first draws a straight line from the current point to the arc's start. The straight
    // edges come from that, so the corners must follow one another clockwise.
    bubble.arcTo(kRight - kCorner, kTop, kCorner, kCorner, 90, -90);
    bubble.arcTo(kRight - kCorner, kBottom - kCorner, kCorner, kCorner, 0, -90);
    bubble.lineTo(14, kBottom);
    bubble.lineTo(5.5, 30.5);
    bubble.lineTo(8, kBottom);
    bubble.arcTo(kLeft, kBottom - kCorner, kCorner, kCorner, 270, -90);
    bubble.arcTo(kLeft, kTop, kCorner, kCorner, 180, -90);
    bubble.closeSubpath();
    painter.fillPath(bubble, Qt::white);
    painter.strokePath(bubble, Stroke(Qt::black, 1, Qt::FlatCap, Qt::MiterJoin));
}

void DrawInformation(QPainter& painter)
{
    const QColor blue(0x00, 0x00, 0xFF);
    DrawBubble(painter);
    FillCircle(painter, {16, 6.5}, 2, blue);
    painter.fillPath(Polygon({{12.5, 10},
                              {17.5, 10},
                              {17.5, 18.5},
                              {19.5, 18.5},
                              {19.5, 20.5},
                              {12.5, 20.5},
                              {12.5, 18.5},
                              {14.5, 18.5},
                              {14.5, 12},
                              {12.5, 12}}),
                     blue);
}

void DrawQuestion(QPainter& painter)
{
    DrawBubble(painter);
    DrawQuestionMark(painter, {12, 4.7, 8, 7.2}, -249.5, {16, 12.6}, {16, 15}, 2.6, {16, 19}, 1.7,
                     QColor(0x00, 0x00, 0xFF));
}

void DrawError(QPainter& painter)
{
    painter.setPen(Stroke(QColor(0x80, 0x00, 0x00), 1));
    painter.setBrush(QColor(0xFF, 0x00, 0x00));
    painter.drawEllipse(QPointF(16, 16), 14.5, 14.5);
    QPainterPath cross = Polyline({{10, 10}, {22, 22}});
    cross.moveTo(22, 10);
    cross.lineTo(10, 22);
    painter.strokePath(cross, Stroke(Qt::white, 3.6));
}

void DrawWarning(QPainter& painter)
{
    // With half the 1.2 stroke added, the base reaches from 0.4 to 31.6, just inside the 32 units;
    // a wider edge would be cut off.
    const QPainterPath triangle = Polygon({{16, 1.5}, {31, 29.5}, {1, 29.5}});
    painter.fillPath(triangle, QColor(0xFF, 0xFF, 0x00));
    painter.strokePath(triangle, Stroke(Qt::black, 1.2));
    painter.fillPath(Polygon({{14.2, 10}, {17.8, 10}, {17, 21}, {15, 21}}), Qt::black);
    FillCircle(painter, {16, 25}, 1.8, Qt::black);
}

void Draw(Picture picture, QPainter& painter)
{
    // Without a default, a compiler that checks enum switches can report a picture that has no
    // case.
    switch (picture) {
    case Picture::OkGlyph:
        return DrawOk(painter);
    case Picture::NoGlyph:
        return DrawNo(painter);
    case Picture::CancelGlyph:
        return DrawCancel(painter);
    case Picture::RetryGlyph:
        return DrawRetry(painter);
    case Picture::IgnoreGlyph:
        return DrawIgnore(painter);
    case Picture::AllGlyph:
        return DrawAll(painter);
    case Picture::HelpGlyph:
        return DrawHelp(painter);
    case Picture::InformationIcon:
        return DrawInformation(painter);
    case Picture::ErrorIcon:
        return DrawError(painter);
    case Picture::QuestionIcon:
        return DrawQuestion(painter);
    case Picture::WarningIcon:
        return DrawWarning(painter);
    }
}

// The picture's shape in `colour`, keeping each pixel's coverage.
QImage Silhouette(const QImage& image, QColor colour)
{
    QImage shape = image;
    QPainter painter(&shape);
    // SourceIn takes the colour from the fill and multiplies its alpha by the alpha already there,
    // so smoothed edges stay smooth. The painter works on a detached copy, leaving the caller's
    // image unchanged.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(shape.rect(), colour);
    return shape;
}

// Grey over a white shadow one design pixel down and right, like a disabled glyph on Windows.
QImage Disabled(const QImage& image, qreal scale)
{
    QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    // One design unit in whole pixels, and at least 1 so that the shadow shows at small sizes: 27
    // pixels for an 18-unit glyph give 1.5, rounded to 2, while 8 pixels give 0.44, raised from 0
    // to 1.
    const int offset = std::max(1, static_cast<int>(std::lround(scale)));
    painter.drawImage(offset, offset, Silhouette(image, Qt::white));
    painter.drawImage(0, 0, Silhouette(image, QColor(0x80, 0x80, 0x80)));
    return result;
}

// Keeps nothing but which picture to draw, so a clone is complete and there is no cached image to
// go stale. The on/off state is ignored, and of the modes only Disabled looks different.
class PictureEngine final : public QIconEngine
{
public:
    explicit PictureEngine(Picture picture) : picture_(picture) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // rect is in logical units, so the image is made larger by the device's ratio: 18 by 18 at
        // 1.5 is drawn with 27 pixels and not stretched from 18.
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size() * scale, mode, state, scale));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` is in device pixels: QIcon has already multiplied it by the scale.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // The pictures are square, so the shorter side decides. An empty size gives a null pixmap,
        // since nothing can be painted on an image without pixels.
        const int pixels = std::min(size.width(), size.height());
        if (pixels <= 0)
            return {};
        QImage image = RenderPicture(picture_, pixels);
        if (mode == QIcon::Disabled)
            image = Disabled(image, pixels / qreal(DesignSize(picture_)));
        QPixmap pixmap = QPixmap::fromImage(image);
        // Makes 36 pixels at ratio 2 take up 18 logical units instead of 36.
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        const int size = DesignSize(picture_);
        return {QSize(size, size)};
    }

    QString key() const override { return QStringLiteral("dbsetup-picture"); }
    QIconEngine* clone() const override { return new PictureEngine(picture_); }

private:
    Picture picture_;
};

} // namespace

int DesignSize(Picture picture)
{
    // Relies on the enum's order: a glyph added after InformationIcon would be scaled as a 32-unit
    // picture and come out too small.
    return picture < Picture::InformationIcon ? kGlyphSize : kIconSize;
}

QIcon PictureIcon(Picture picture)
{
    // The icon takes ownership of the engine.
    return QIcon(new PictureEngine(picture));
}

QImage RenderPicture(Picture picture, int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, which would show around the shape.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // pixels must be above 0. For the warning icon at 48 pixels the scale is 48 / 32 = 1.5, which
    // puts the triangle's tip, (16, 1.5), at (24, 2.25).
    const qreal scale = pixels / qreal(DesignSize(picture));
    painter.scale(scale, scale);
    Draw(picture, painter);
    return image;
}

} // namespace Pictures
