// Draws every picture of Songhound: the six preset backgrounds, the picture
// buttons and picture check boxes of the windows, the product icon and the emblem. The output is
// deterministic (fixed random seeds), so running it again gives the same files.
//
//   makepictures <resources folder>
//   makepictures <resources folder> --preview sheet.png   (a contact sheet to look at)

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QTextStream>
#include <QtMath>

#include <cstdio>
#include <functional>

namespace {

// The output folder, set by main before anything is drawn or previewed. save puts it in front of
// its relative names and preview reads the pictures back from under it. Both add the slash
// themselves, so it is kept as given on the command line.
QString g_out;
// Counts the pictures save could not write. One failure does not stop the rest from being drawn;
// main turns a count above zero into exit code 1.
int g_failures = 0;

// Writes one picture under g_out. The name carries its subfolder, which is made first, because
// QImage does not create folders when it saves. With no format passed, Qt picks it from the
// suffix, so ".png" or ".jpg" in the name decides the encoding. A quality of -1 is Qt's default.
void save(const QImage& image, const QString& name, int quality = -1)
{
    const QString path = g_out + QLatin1Char('/') + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, nullptr, quality)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        ++g_failures;
    }
}

// A new QImage holds whatever was in its memory, so the fill is what makes the canvas start out
// clear.
QImage canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Blends linearly: t = 0 gives a, t = 1 gives b. t is not clamped, so callers must keep it within
// 0..1. Alpha is left out and the result is opaque; sunset sets the alpha of its clouds
// afterwards.
QColor mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

/** A strip one pixel wide from colour stops (position 0..1 from the top). */
QImage strip(int height, const QList<QPair<double, QColor>>& stops)
{
    // The stops must not be empty and must rise in position, since the rows are matched against
    // neighbouring pairs in list order.
    QImage image(1, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // The last row gets exactly 1, so height - 1 is the divisor; a strip one row high would
        // divide by zero and takes 0 instead.
        const double t = height > 1 ? double(y) / (height - 1) : 0;
        // Rows above the first stop match no pair below and keep its colour.
        QColor c = stops.first().second;
        for (int i = 0; i + 1 < stops.size(); ++i) {
            const auto& [p0, c0] = stops[i];
            const auto& [p1, c1] = stops[i + 1];
            // Both ends count as inside and the first match wins, so a row that falls on a stop
            // shared by two pairs is settled by the upper one.
            if (t >= p0 && t <= p1) {
                // Two stops at the same position make a pair of no height; it takes the lower
                // colour, because the blend would divide by zero.
                c = p1 > p0 ? mix(c0, c1, (t - p0) / (p1 - p0)) : c1;
                break;
            }
        }
        // Rows below the last stop match no pair either and take its colour.
        if (t > stops.last().first)
            c = stops.last().second;
        image.setPixel(0, y, c.rgb());
    }
    return image;
}

// ---------------------------------------------------------------- backgrounds

void backgrounds()
{
    // 1 Velvet: deep indigo with a thin lavender-to-purple band at both ends.
    {
        QImage image(1, 250, QImage::Format_RGB32);
        const QColor indigo(0x11, 0x00, 0x55);
        const QColor band[4] = {QColor(0xd8, 0xc8, 0xf4), QColor(0xb0, 0x90, 0xe0),
                                QColor(0x86, 0x58, 0xc4), QColor(0x5a, 0x28, 0x9c)};
        for (int y = 0; y < 250; ++y)
            image.setPixel(0, y, indigo.rgb());
        // Mirrors the band: entry 0, the lightest, goes to rows 0 and 249, and entry 3, the
        // darkest, to rows 3 and 246, next to the indigo.
        for (int i = 0; i < 4; ++i) {
            image.setPixel(0, i, band[i].rgb());
            image.setPixel(0, 249 - i, band[i].rgb());
        }
        save(image, QStringLiteral("pictures/imgBG1.png"));
    }
    // 2 Red Back: black with a red band fading to dark red at both ends.
    {
        QImage image(1, 250, QImage::Format_RGB32);
        image.fill(Qt::black);
        const QColor band[4] = {QColor(0xff, 0, 0), QColor(0xc8, 0, 0), QColor(0x94, 0, 0),
                                QColor(0x5c, 0, 0)};
        for (int i = 0; i < 4; ++i) {
            image.setPixel(0, i, band[i].rgb());
            image.setPixel(0, 249 - i, band[i].rgb());
        }
        save(image, QStringLiteral("pictures/imgBG2.png"));
    }
    // 3 Remember the 60's: purple and bright green bands, black at both ends. The
    // picture covers the main window (250 rows over 3495 twips, 14 twips a row):
    // the green labels sit on purple, "Groovey" and "Baby" on green.
    {
        const QColor purple(0x80, 0x10, 0xa8);
        const QColor green(0x30, 0xf0, 0x20);
        // Each entry is the row where a colour starts; it holds until just before the next entry.
        // Neighbouring starts must be at least two rows apart for the stops made below to stay in
        // rising order.
        const QList<QPair<int, QColor>> bands = {
            {0, Qt::black},  {4, purple},  // title and the captions under the buttons
            {58, green},     {64, purple}, // under the line; "Enter search text here"
            {89, green},     {112, purple}, // behind the search box; the frame's foot
            {135, green},    {183, purple}, // "Groovey" "Baby"; the folders set to search
            {246, Qt::black},
        };
        QList<QPair<double, QColor>> stops;
        for (qsizetype i = 0; i < bands.size(); ++i) {
            const auto& [row, colour] = bands[i];
            // Each band becomes two stops of one colour, the second two rows before the next band,
            // which leaves one blended row between them. Purple from row 4 ends at row 56 and
            // green starts at 58, so row 57 is an even mix. The last band runs to row 249, the
            // bottom.
            const int end = i + 1 < bands.size() ? bands[i + 1].first - 2 : 249;
            // Dividing by 249, the same height - 1 that strip uses for its rows, makes each stop
            // land exactly on its row.
            stops.append({row / 249.0, colour});
            stops.append({end / 249.0, colour});
        }
        save(strip(250, stops), QStringLiteral("pictures/imgBG3.png"));
    }
    // 4 Silver Shadow: white at the top to black at the bottom.
    save(strip(250, {{0.0, Qt::white}, {1.0, Qt::black}}), QStringLiteral("pictures/imgBG4.png"));
    // 5 Tie dyed: pink, magenta and maroon above; navy and bright blue below.
    // 69 rows over the main window's 3495 twips (51 twips a row): the blue
    // labels sit on pale pink above and on the lightest blue below.
    {
        const QColor pink(0xff, 0xc0, 0xe0), magenta(0xe0, 0x10, 0xb0), maroon(0x50, 0x00, 0x20);
        const QColor navy(0x08, 0x08, 0x48), blue(0x20, 0x70, 0xff), light(0x60, 0xb0, 0xff);
        // Unlike the bands of picture 3, each entry here is a single stop and the rows between
        // fade from one to the next. A repeated colour gives a flat stretch, such as pink from row
        // 3 to 15, and entries on adjacent rows give a hard edge, such as maroon at 34 and navy at
        // 35.
        const QList<QPair<int, QColor>> rows = {
            {0, magenta}, {3, pink},    {15, pink},   {17, magenta}, // title, captions, line
            {19, pink},   {24, pink},   {29, magenta}, {33, maroon},  // "Enter search text here"
            {34, maroon}, {35, navy},   {41, blue},   {46, navy},
            {51, light},  {66, light},  {68, navy},                   // the folders set to search
        };
        QList<QPair<double, QColor>> stops;
        for (const auto& [row, colour] : rows)
            stops.append({row / 68.0, colour});
        save(strip(69, stops), QStringLiteral("pictures/imgBG5.png"));
    }
}

// ---------------------------------------------------------------- the sunset

struct Branch {
    QPointF from;
    double angle;  // degrees, 90 is straight up
    double length;
    double width;
    // Levels of branching still to come; a branch with depth 0 is drawn but grows no children.
    int depth;
};

// Draws one branch as a curve and then calls itself for each child, starting at this branch's tip.
// All branches draw on the one generator, so adding, removing or reordering a random call reshapes
// everything that follows, including the grass that sunset draws from it afterwards. The painter's
// brush is the caller's; the pen is set here for each branch.
void drawTree(QPainter& p, QRandomGenerator& rnd, const Branch& b)
{
    // Screen y grows downwards, so the sine is subtracted to make 90 degrees point up. The trunk,
    // at 91 degrees and 60 long, ends about 1 pixel left of its foot and 60 above it.
    const double rad = qDegreesToRadians(b.angle);
    // A slight bend: the branch is a curve, not a straight stick.
    const QPointF to = b.from + QPointF(std::cos(rad) * b.length, -std::sin(rad) * b.length);
    // Moves the control point sideways, at right angles to the branch, by up to an eighth of its
    // length either way. The curve itself strays half as far: for the trunk of 60, up to 7.5 for
    // the control point and 3.75 for the line.
    const double bend = (rnd.generateDouble() - 0.5) * b.length * 0.25;
    const QPointF mid = (b.from + to) / 2 + QPointF(-std::sin(rad) * bend, -std::cos(rad) * bend);
    QPainterPath path(b.from);
    path.quadTo(mid, to);
    p.setPen(QPen(Qt::black, b.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    // Checked after drawing, so the last twigs still appear. The shortest twig that can grow from
    // the trunk sunset passes is 60 times 0.66 to the eighth, about 2.2, so there it is the depth
    // that ends the tree; the length check matters for shorter or deeper ones.
    if (b.depth == 0 || b.length < 2)
        return;
    // The two thickest levels, depths 8 and 7 here, fork in two; below them each branch gets two
    // or three children at random.
    const int children = b.depth > 6 ? 2 : 2 + int(rnd.bounded(2));
    for (int i = 0; i < children; ++i) {
        const double spread = 18 + rnd.generateDouble() * 24;
        // Two children go to either side as -1 and 1. Three give -1, 0 and 1, so the middle one
        // carries straight on, apart from the jitter of up to 7 degrees added to its angle.
        const double side = children == 2 ? (i == 0 ? -1 : 1) : (i - 1);
        Branch c;
        c.from = to;
        c.angle = b.angle + side * spread + (rnd.generateDouble() - 0.5) * 14;
        c.length = b.length * (0.66 + rnd.generateDouble() * 0.14);
        // The floor keeps the finest twigs visible. From a trunk of 12 the width falls to about
        // 0.65 at depth 1 and would be 0.43 at depth 0, where 0.6 takes over.
        c.width = std::max(0.6, b.width * 0.66);
        c.depth = b.depth - 1;
        drawTree(p, rnd, c);
    }
}

// Paints from back to front: sky, glow, sun, clouds, ground, tree, grass. The order matters, as
// the black ground is what hides the lower part of the sun. The grain comes last and is worked
// into the finished pixels. Clouds, tree and grain have separate fixed seeds, so changing the
// random calls of one leaves the pattern of the others alone.
void sunset()
{
    const int w = 480, h = 300;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The horizon lies above the main window's folder area, whose labels then sit on
    // the dark ground.
    const double horizon = h * 0.72;

    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0.00, QColor(0x22, 0x08, 0x3c));
    sky.setColorAt(0.30, QColor(0x5c, 0x14, 0x5a));
    sky.setColorAt(0.55, QColor(0xa8, 0x1e, 0x48));
    sky.setColorAt(0.75, QColor(0xe0, 0x42, 0x2a));
    sky.setColorAt(0.90, QColor(0xf8, 0x86, 0x2c));
    sky.setColorAt(1.00, QColor(0xff, 0xc0, 0x5a));
    p.fillRect(QRectF(0, 0, w, horizon + 2), sky);

    // The sun, half sunk, with a glow around it.
    const QPointF sun(w * 0.34, horizon - 6);
    // The glow's last stop has no alpha, so beyond 170 pixels from the sun the sky stays as it
    // was.
    QRadialGradient glow(sun, 170);
    glow.setColorAt(0.0, QColor(255, 236, 170, 200));
    glow.setColorAt(0.25, QColor(255, 170, 80, 110));
    glow.setColorAt(1.0, QColor(255, 120, 60, 0));
    p.fillRect(QRectF(0, 0, w, horizon + 2), glow);
    QRadialGradient disc(sun, 34);
    disc.setColorAt(0.0, QColor(255, 252, 220));
    disc.setColorAt(0.8, QColor(255, 214, 120));
    disc.setColorAt(1.0, QColor(255, 170, 70));
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(sun, 34, 34);

    // Long thin clouds lit from below.
    QRandomGenerator rnd(1962);
    for (int i = 0; i < 14; ++i) {
        // Keeps the clouds between 30 and 176, clear of the top edge and of the horizon at 216.
        // Their left ends may start up to 60 pixels outside the picture, so some are cut by the
        // edge.
        const double y = 30 + rnd.generateDouble() * (horizon - 70);
        const double x = -60 + rnd.generateDouble() * w;
        const double len = 120 + rnd.generateDouble() * 240;
        const double thick = 3 + rnd.generateDouble() * 7;
        // Height decides the tint: clouds near the top lean to purple, and those near the horizon
        // to the orange of the sky there.
        const double t = y / horizon;
        QColor c = mix(QColor(0x90, 0x40, 0x90), QColor(0xff, 0x90, 0x60), t);
        c.setAlpha(70 + int(rnd.bounded(70)));
        QLinearGradient g(x, 0, x + len, 0);
        // The ends use the cloud's own colour without alpha, so each ellipse fades out along its
        // length. No outline is drawn, because the NoPen set for the sun still holds, here and for
        // the ground.
        g.setColorAt(0.0, QColor(c.red(), c.green(), c.blue(), 0));
        g.setColorAt(0.3, c);
        g.setColorAt(0.7, c);
        g.setColorAt(1.0, QColor(c.red(), c.green(), c.blue(), 0));
        p.setBrush(g);
        p.drawEllipse(QRectF(x, y, len, thick));
    }

    // Black ground with a gentle rise where the tree stands.
    QPainterPath ground;
    // The ridge is two curves joined at 62 % of the width; it then runs down to the bottom corners
    // to close the black area. At the tree's foot, x = 336, it passes at about y = 208, which is
    // where the trunk starts. Move one and the other must follow.
    ground.moveTo(0, horizon + 4);
    ground.cubicTo(w * 0.25, horizon - 2, w * 0.45, horizon + 6, w * 0.62, horizon - 4);
    ground.cubicTo(w * 0.75, horizon - 14, w * 0.88, horizon - 10, w, horizon - 2);
    ground.lineTo(w, h);
    ground.lineTo(0, h);
    ground.closeSubpath();
    p.setBrush(Qt::black);
    p.drawPath(ground);

    // The bare tree.
    QRandomGenerator treeRnd(4711);
    drawTree(p, treeRnd, Branch{QPointF(w * 0.70, horizon - 8), 91, 60, 12, 8});
    // A few grass tufts along the ground.
    p.setPen(QPen(Qt::black, 1.2));
    for (int i = 0; i < 120; ++i) {
        const double x = treeRnd.generateDouble() * w;
        const double base = horizon + 2;
        p.drawLine(QPointF(x, base), QPointF(x + (treeRnd.generateDouble() - 0.5) * 5,
                                              base - 2 - treeRnd.generateDouble() * 6));
    }
    // The painter has to be finished with the image before its pixels are changed directly below.
    p.end();

    // Film grain, so that it reads as a photograph.
    QRandomGenerator grain(77);
    for (int y = 0; y < h; ++y) {
        // Format_RGB32 stores one QRgb for each pixel, which makes this cast valid; another format
        // would need other code here.
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Gives -4 to 4. The same amount goes to red, green and blue, so the grain changes
            // brightness and leaves the hue nearly alone. The bounds matter because qRgb keeps the
            // low eight bits: 254 + 4 would wrap round to 2 instead of stopping at 255.
            const int n = int(grain.bounded(9)) - 4;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255),
                           qBound(0, qBlue(c) + n, 255));
        }
    }
    save(image, QStringLiteral("pictures/imgBG6.jpg"), 88);
}

// ---------------------------------------------------------------- glyphs

/** Paints path as a white shape with a dark outline, readable on any back colour. */
void glyph(QPainter& p, const QPainterPath& path, const QColor& fill = Qt::white, double outline = 3)
{
    // The stroke is centred on the edge of the path, and the fill painted over it covers its inner
    // half: an outline of 3 shows as a 1.5 pixel border outside the shape. Shapes near the edge of
    // the canvas need that much room. The painter is left with no pen and with the fill as its
    // brush.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x10, 0x10, 0x10), outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(path);
}

// Subtracting the inner circle leaves a real hole, so whatever lies underneath shows through: the
// button's back in search, the lens in icon.
QPainterPath ring(const QPointF& c, double outer, double inner)
{
    QPainterPath path;
    path.addEllipse(c, outer, outer);
    QPainterPath hole;
    hole.addEllipse(c, inner, inner);
    return path.subtracted(hole);
}

// Returns the outline of the stroke as an area, which can be united with other shapes and bordered
// by glyph as one piece. The round caps reach half the width beyond a and b.
QPainterPath thickLine(const QPointF& a, const QPointF& b, double width)
{
    QPainterPath line(a);
    line.lineTo(b);
    QPainterPathStroker s;
    s.setWidth(width);
    s.setCapStyle(Qt::RoundCap);
    s.setJoinStyle(Qt::RoundJoin);
    return s.createStroke(line);
}

// Does for an open curve or a bent line what thickLine does for a straight one.
QPainterPath thickPath(const QPainterPath& centre, double width)
{
    QPainterPathStroker s;
    s.setWidth(width);
    s.setCapStyle(Qt::RoundCap);
    s.setJoinStyle(Qt::RoundJoin);
    return s.createStroke(centre);
}

QPainterPath triangle(const QPointF& a, const QPointF& b, const QPointF& c)
{
    QPainterPath path(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    return path;
}

/** An eighth note: head at (x, y), stem up by height, flag to the right. */
QPainterPath note(double x, double y, double size)
{
    QPainterPath path;
    QPainterPath head;
    head.addEllipse(QPointF(x, y), size * 0.34, size * 0.25);
    QTransform t;
    // QTransform applies the last call first: the head is moved to the origin, tilted, and moved
    // back. Without the two moves it would swing round the picture's corner instead of its own
    // centre.
    t.translate(x, y);
    t.rotate(-22);
    t.translate(-x, -y);
    path = t.map(head);
    // Slightly less than the head's half-width of 0.34, so that stem and head overlap and unite
    // into one shape.
    const double stemX = x + size * 0.29;
    path = path.united(thickLine(QPointF(stemX, y - size * 0.08), QPointF(stemX, y - size * 1.05),
                                 size * 0.11));
    QPainterPath flag(QPointF(stemX, y - size * 1.05));
    flag.cubicTo(QPointF(stemX + size * 0.10, y - size * 0.70),
                 QPointF(stemX + size * 0.55, y - size * 0.75),
                 QPointF(stemX + size * 0.38, y - size * 0.32));
    path = path.united(thickPath(flag, size * 0.11));
    return path;
}

// The drawings below use fixed coordinates on a 36 pixel square, so changing this number alone
// would crop them or leave a margin. preview also takes its cell size from it.
constexpr int kButton = 36;

/** A picture button: transparent, kButton pixels square, drawn by draw. */
QImage drawButton(const std::function<void(QPainter&)>& draw)
{
    QImage image = canvas(kButton, kButton);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return image;
}

QImage search()
{
    return drawButton([&](QPainter& p) {
        // The handle's round cap overlaps the ring, and uniting the two before glyph lets the
        // border run round the whole, with no dark line where they meet.
        QPainterPath path = ring(QPointF(15, 15), 10, 6.5);
        path = path.united(thickLine(QPointF(22.5, 22.5), QPointF(30.5, 30.5), 5.5));
        glyph(p, path);
    });
}

QImage stop()
{
    return drawButton([&](QPainter& p) {
        QPainterPath oct;
        for (int i = 0; i < 8; ++i) {
            // Starting at 22.5 degrees puts flat sides at the top, bottom, left and right;
            // starting at 0 would stand the octagon on a corner. The first corner falls at about
            // (30.9, 23.4).
            const double a = qDegreesToRadians(22.5 + 45.0 * i);
            const QPointF pt(18 + 14 * std::cos(a), 18 + 14 * std::sin(a));
            if (i == 0)
                oct.moveTo(pt);
            else
                oct.lineTo(pt);
        }
        oct.closeSubpath();
        glyph(p, oct, QColor(0xd0, 0x10, 0x10));
        QPainterPath bar;
        bar.addRoundedRect(QRectF(10, 15.5, 16, 5), 1.5, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(bar);
    });
}

QPainterPath heart(const QPointF& c, double s)
{
    // Starts and ends at the lower tip, 0.9 s below c; the notch on top is 0.35 s above it. With c
    // at (14, 18) and s = 5 that gives a tip at 22.5 and a notch at 16.25.
    QPainterPath path(QPointF(c.x(), c.y() + s * 0.9));
    path.cubicTo(c.x() - s * 1.3, c.y() + s * 0.1, c.x() - s * 0.9, c.y() - s * 1.0,
                 c.x(), c.y() - s * 0.35);
    path.cubicTo(c.x() + s * 0.9, c.y() - s * 1.0, c.x() + s * 1.3, c.y() + s * 0.1,
                 c.x(), c.y() + s * 0.9);
    return path;
}

QImage playFav()
{
    return drawButton([&](QPainter& p) {
        glyph(p, triangle(QPointF(7, 5), QPointF(29, 18), QPointF(7, 31)));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xe0, 0x18, 0x40));
        p.drawPath(heart(QPointF(14, 18), 5));
    });
}

QImage editFav()
{
    return drawButton([&](QPainter& p) {
        QPainterPath sheet;
        sheet.addRoundedRect(QRectF(5, 4, 20, 27), 2, 2);
        glyph(p, sheet);
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.6, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(14, 10 + 5 * i), QPointF(21, 10 + 5 * i));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xe0, 0x18, 0x40));
        for (int i = 0; i < 4; ++i)
            p.drawPath(heart(QPointF(10, 10.5 + 5 * i), 1.9));
        // The pencil across the corner.
        QPainterPath pencil = thickLine(QPointF(30, 14), QPointF(19, 29), 5);
        glyph(p, pencil, QColor(0xf4, 0xc0, 0x30), 2.5);
        // Only the brush is set, because glyph has just left the painter without a pen; the point
        // therefore gets no border.
        p.setBrush(QColor(0x20, 0x20, 0x20));
        p.drawPath(triangle(QPointF(17.2, 28.2), QPointF(20.6, 30.7), QPointF(16.5, 32.5)));
    });
}

/**
 * The Auto-Play switch, as wide as its button: a track that says OFF (grey,
 * knob left) or ON (red, knob right), readable on the green of most schemes.
 */
QImage autoPlay(bool on)
{
    // Wider than the square buttons, so it cannot go through drawButton and sets up its own canvas
    // and painter.
    QImage image = canvas(52, 30);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(2.5, 4.5, 47, 21), 10.5, 10.5);
    glyph(p, track, on ? QColor(0xe0, 0x20, 0x20) : QColor(0x80, 0x80, 0x80));
    // 13 and 39 are the centres of the track's rounded ends (2.5 + 10.5 and 49.5 - 10.5), so the
    // knob sits evenly in whichever end it is at. The word goes in the part left free.
    const QPointF knob(on ? 39 : 13, 15);
    QPainterPath k;
    k.addEllipse(knob, 7.5, 7.5);
    glyph(p, k, Qt::white, 2);
    // Where this font is not installed Qt substitutes another, and the lettering in the two files
    // changes with it.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    const QRectF words = on ? QRectF(5, 4.5, 28, 21) : QRectF(20, 4.5, 28, 21);
    p.drawText(words, Qt::AlignCenter, on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    return image;
}

QImage closeButton()
{
    return drawButton([&](QPainter& p) {
        // The bars are united first; drawn one after the other, the second would lay its dark
        // border across the first.
        QPainterPath x = thickLine(QPointF(9, 9), QPointF(27, 27), 6);
        x = x.united(thickLine(QPointF(27, 9), QPointF(9, 27), 6));
        glyph(p, x);
    });
}

QImage exitToTray()
{
    return drawButton([&](QPainter& p) {
        QPainterPath tray;
        tray.moveTo(4, 20);
        tray.lineTo(4, 31);
        tray.lineTo(32, 31);
        tray.lineTo(32, 20);
        glyph(p, thickPath(tray, 4.5));
        QPainterPath arrow = thickLine(QPointF(18, 4), QPointF(18, 17), 5);
        arrow = arrow.united(triangle(QPointF(10, 15), QPointF(26, 15), QPointF(18, 25)));
        // A glyph of its own, since the arrow stands apart from the tray: its tip ends at y = 25,
        // above the tray's floor.
        glyph(p, arrow);
    });
}

QImage playAll()
{
    return drawButton([&](QPainter& p) {
        QPainterPath lines;
        for (int i = 0; i < 3; ++i)
            lines = lines.united(thickLine(QPointF(4, 9 + 9 * i), QPointF(15, 9 + 9 * i), 4));
        glyph(p, lines);
        glyph(p, triangle(QPointF(19, 7), QPointF(33, 18), QPointF(19, 29)));
    });
}

QImage randomButton()
{
    return drawButton([&](QPainter& p) {
        // Two S-curves that swap heights, from 10 to 26 and back. They end at x = 26, inside the
        // arrowheads that begin at 24, so that uniting them leaves no gap.
        QPainterPath a(QPointF(4, 10));
        a.cubicTo(QPointF(16, 10), QPointF(16, 26), QPointF(26, 26));
        QPainterPath b(QPointF(4, 26));
        b.cubicTo(QPointF(16, 26), QPointF(16, 10), QPointF(26, 10));
        QPainterPath path = thickPath(a, 4).united(thickPath(b, 4));
        path = path.united(triangle(QPointF(24, 4.5), QPointF(33, 10), QPointF(24, 15.5)));
        path = path.united(triangle(QPointF(24, 20.5), QPointF(33, 26), QPointF(24, 31.5)));
        glyph(p, path);
    });
}

QImage browse()
{
    return drawButton([&](QPainter& p) {
        QPainterPath folder;
        folder.moveTo(3, 9);
        folder.lineTo(13, 9);
        folder.lineTo(16, 12);
        folder.lineTo(33, 12);
        folder.lineTo(33, 31);
        folder.lineTo(3, 31);
        folder.closeSubpath();
        glyph(p, folder, QColor(0xf4, 0xc8, 0x50));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x20, 0x20, 0x60));
        p.drawPath(note(15, 26, 11));
    });
}

/** The Results window's Clear Favorites box: a heart struck through. */
QImage clearFav()
{
    return drawButton([&](QPainter& p) {
        glyph(p, heart(QPointF(18, 17), 13), QColor(0xe0, 0x18, 0x40));
        // Drawn separately and after the heart, so that the stroke keeps its dark border where it
        // crosses the red.
        glyph(p, thickLine(QPointF(6, 31), QPointF(31, 5), 4.5));
    });
}

/** The Results window's Show Details box: a sheet of lines. */
QImage details()
{
    return drawButton([&](QPainter& p) {
        QPainterPath sheet;
        sheet.addRoundedRect(QRectF(4, 5, 28, 26), 2, 2);
        glyph(p, sheet);
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2.4, Qt::SolidLine, Qt::RoundCap));
        // Odd rows stop at 22 and even ones at 27, which makes them look like lines of text.
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(9, 11 + 5 * i), QPointF(i % 2 ? 22 : 27, 11 + 5 * i));
    });
}

// ---------------------------------------------------------------- icon and emblem

/** The product icon: a magnifying glass with a note in its lens. */
QImage icon(int size)
{
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything below is laid out on a 64 by 64 grid, and the scale fits it to the size asked
    // for, pen widths included.
    p.scale(size / 64.0, size / 64.0);
    const QPointF c(26, 26);
    // Handle.
    p.setPen(QPen(QColor(0x20, 0x10, 0x08), 13, Qt::SolidLine, Qt::RoundCap));
    // Two strokes make a bordered handle: 13 wide in dark, then 9 wide in brown. Its inner end
    // reaches under the glass, so the lens must be painted after it.
    p.drawLine(QPointF(41, 41), QPointF(57, 57));
    p.setPen(QPen(QColor(0x8a, 0x4a, 0x1c), 9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(42, 42), QPointF(56, 56));
    // Lens.
    QRadialGradient lens(c + QPointF(-6, -6), 26);
    lens.setColorAt(0, QColor(0xf0, 0xfa, 0xff));
    lens.setColorAt(1, QColor(0x88, 0xc4, 0xf0));
    p.setPen(Qt::NoPen);
    p.setBrush(lens);
    // One unit larger than the rim's inner radius of 19, so no gap shows between glass and rim.
    p.drawEllipse(c, 20, 20);
    // Rim.
    QLinearGradient rim(0, 4, 0, 48);
    rim.setColorAt(0, QColor(0xf4, 0xd8, 0x70));
    rim.setColorAt(1, QColor(0xa0, 0x70, 0x10));
    p.setBrush(rim);
    // The pen shrinks with the scale: at 16 pixels a width of 1.5 would come out below 0.4 pixel,
    // so small icons get 2.5, about 0.6.
    p.setPen(QPen(QColor(0x30, 0x20, 0x08), size >= 32 ? 1.5 : 2.5));
    p.drawPath(ring(c, 24, 19));
    // The note.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x14, 0x1e, 0x5a));
    p.drawPath(note(22, 34, 17));
    // A glint.
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawEllipse(QPointF(17, 15), 4.5, 2.5);
    return image;
}

/** The emblem: the head of a hound in profile, ear hanging, nose to the ground. */
QImage emblem()
{
    const int w = 80, h = 64;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QPainterPath head;
    head.moveTo(10, 60);                                 // back of the neck, low
    head.cubicTo(8, 40, 14, 20, 30, 12);                 // neck up to the crown
    head.cubicTo(38, 8, 46, 10, 52, 16);                 // skull
    head.cubicTo(58, 21, 64, 26, 72, 32);                // forehead down the long muzzle
    head.cubicTo(77, 35, 78, 40, 74, 43);                // nose
    head.cubicTo(68, 46, 60, 45, 54, 46);                // lips
    head.cubicTo(50, 47, 46, 50, 42, 50);                // jowl
    head.cubicTo(36, 50, 34, 56, 34, 60);                // throat
    head.closeSubpath();

    QLinearGradient coat(0, 8, 0, 60);
    coat.setColorAt(0, QColor(0xc8, 0x86, 0x3c));
    coat.setColorAt(1, QColor(0x7a, 0x44, 0x14));
    p.setPen(QPen(QColor(0x2a, 0x14, 0x04), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(coat);
    p.drawPath(head);

    // The long ear hanging from the crown.
    QPainterPath ear;
    ear.moveTo(33, 15);
    ear.cubicTo(42, 16, 44, 28, 42, 40);
    ear.cubicTo(41, 48, 36, 54, 31, 52);
    ear.cubicTo(26, 50, 25, 38, 26, 28);
    ear.cubicTo(27, 21, 29, 16, 33, 15);
    QLinearGradient earColour(26, 15, 42, 52);
    earColour.setColorAt(0, QColor(0x6a, 0x36, 0x10));
    earColour.setColorAt(1, QColor(0x3e, 0x1c, 0x06));
    p.setBrush(earColour);
    // Keeps the pen set for the head, so both have the same outline; drawn after it, the ear
    // covers part of its edge.
    p.drawPath(ear);

    // Nose, eye and mouth line.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x18, 0x0c, 0x04));
    p.drawEllipse(QPointF(73.5, 37.5), 3.6, 3.0);
    p.setBrush(QColor(0x20, 0x10, 0x04));
    p.drawEllipse(QPointF(51, 22.5), 2.6, 2.2);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QPointF(51.8, 21.8), 0.9, 0.9);
    p.setPen(QPen(QColor(0x2a, 0x14, 0x04), 1.4, Qt::SolidLine, Qt::RoundCap));
    // Needed because drawPath also fills open curves: with the glint's white brush still set, the
    // mouth and brow would become pale slivers.
    p.setBrush(Qt::NoBrush);
    QPainterPath mouth(QPointF(70, 43));
    mouth.cubicTo(64, 42.5, 58, 42, 53, 44);
    p.drawPath(mouth);
    // Brow.
    QPainterPath brow(QPointF(46, 19));
    brow.quadTo(51, 17, 56, 20.5);
    p.drawPath(brow);
    // Collar.
    p.setPen(QPen(QColor(0xc0, 0x10, 0x20), 4, Qt::SolidLine, Qt::FlatCap));
    QPainterPath collar(QPointF(11, 54));
    collar.quadTo(22, 58, 34.5, 56);
    p.drawPath(collar);
    return image;
}

/** A contact sheet of the written pictures, to look at them all at once. */
void preview(const QString& path)
{
    // Must match the file names main saves, without the suffix; a new button has to be added in
    // both places to show up here. The sheet is made from the files on disk and draws no picture
    // itself, so it needs an earlier plain run.
    const QStringList buttons = {QStringLiteral("search"),       QStringLiteral("stop"),
                                 QStringLiteral("playfav"),      QStringLiteral("editfav"),
                                 QStringLiteral("autoplay_off"), QStringLiteral("autoplay_on"),
                                 QStringLiteral("close"),        QStringLiteral("exittray"),
                                 QStringLiteral("playall"),      QStringLiteral("random"),
                                 QStringLiteral("browse"),       QStringLiteral("clearfav"),
                                 QStringLiteral("details")};
    const QList<QColor> backs = {QColor(0, 255, 0), QColor(0, 0, 0), QColor(0, 0, 255),
                                 QColor(255, 255, 120), QColor(255, 0, 0)};
    // Room for a button at double size, 72, plus 8: the coloured square is 76 and leaves 4 between
    // rows.
    const int cell = kButton * 2 + 8;
    QImage sheet(1300, 40 + backs.size() * cell + 260 + 280, QImage::Format_RGB32);
    sheet.fill(QColor(0x60, 0x60, 0x60));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int row = 0; row < backs.size(); ++row) {
        for (int i = 0; i < buttons.size(); ++i) {
            const QRect r(10 + i * (cell + 4), 10 + row * cell, cell - 4, cell - 4);
            p.fillRect(r, backs[row]);
            // A file that cannot be read gives a null image, which draws nothing and leaves a
            // plain coloured square.
            const QImage b(g_out + QStringLiteral("/pictures/") + buttons[i] + QStringLiteral(".png"));
            // Keeps the proportions: a 36 pixel button doubles to 72 by 72, while the 52 by 30
            // switch becomes 72 by 41 and is centred by the offsets below.
            const QSize shown = b.size().scaled(kButton * 2, kButton * 2, Qt::KeepAspectRatio);
            p.drawImage(QRect(QPoint(r.x() + 2 + (kButton * 2 - shown.width()) / 2,
                                     r.y() + 2 + (kButton * 2 - shown.height()) / 2),
                              shown),
                        b);
        }
    }
    int y = 20 + backs.size() * cell;
    for (int i = 1; i <= 6; ++i) {
        const QString name = QStringLiteral("/pictures/imgBG%1.%2").arg(i).arg(i == 6 ? QStringLiteral("jpg") : QStringLiteral("png"));
        const QImage bg(g_out + name);
        // Stretches the picture to fill the rectangle, which turns the strips one pixel wide into
        // full backgrounds.
        p.drawImage(QRect(10 + (i - 1) * 210, y, 200, 233), bg);
    }
    y += 250;
    const QImage big(g_out + QStringLiteral("/pictures/imgBG6.jpg"));
    p.drawImage(QPoint(10, y), big);
    int x = 500;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QImage ic(g_out + QStringLiteral("/icons/songhound-%1.png").arg(size));
        // Shown at its own size, unscaled, to judge how each one really looks; x moves on by that
        // size plus a gap.
        p.drawImage(QPoint(x, y), ic);
        x += size + 10;
    }
    const QImage em(g_out + QStringLiteral("/pictures/emblem.png"));
    p.fillRect(QRect(500, y + 130, 80 * 3 + 10, 64 * 3 + 10), Qt::black);
    p.drawImage(QRect(505, y + 135, 80 * 3, 64 * 3), em);
    p.drawImage(QPoint(770, y + 200), em);
    p.end();
    // The path is used as given, not taken as relative to g_out.
    sheet.save(path);
}

} // namespace

int main(int argc, char* argv[])
{
    // Needed before the text in autoPlay can be drawn. It also removes the options Qt itself
    // knows, such as -platform, from argc and argv, so the check below counts only what is left.
    QGuiApplication app(argc, argv);
    if (argc != 2 && !(argc == 4 && qstrcmp(argv[2], "--preview") == 0)) {
        std::fprintf(stderr, "usage: makepictures <resources folder> [--preview <sheet.png>]\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    if (argc == 4) {
        // Returns before any drawing, so a preview run leaves the pictures in the resources folder
        // as they are.
        preview(QString::fromLocal8Bit(argv[3]));
        return 0;
    }

    backgrounds();
    sunset();

    save(search(), QStringLiteral("pictures/search.png"));
    save(stop(), QStringLiteral("pictures/stop.png"));
    save(playFav(), QStringLiteral("pictures/playfav.png"));
    save(editFav(), QStringLiteral("pictures/editfav.png"));
    save(autoPlay(false), QStringLiteral("pictures/autoplay_off.png"));
    save(autoPlay(true), QStringLiteral("pictures/autoplay_on.png"));
    save(closeButton(), QStringLiteral("pictures/close.png"));
    save(exitToTray(), QStringLiteral("pictures/exittray.png"));
    save(playAll(), QStringLiteral("pictures/playall.png"));
    save(randomButton(), QStringLiteral("pictures/random.png"));
    save(browse(), QStringLiteral("pictures/browse.png"));
    save(clearFav(), QStringLiteral("pictures/clearfav.png"));
    save(details(), QStringLiteral("pictures/details.png"));

    save(emblem(), QStringLiteral("pictures/emblem.png"));
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        save(icon(size), QStringLiteral("icons/songhound-%1.png").arg(size));
    // Lets a calling script tell a failed write (1) from wrong arguments (2).
    return g_failures == 0 ? 0 : 1;
}
