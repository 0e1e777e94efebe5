// Writes the application's icon, the warning triangle, as files for the platforms' shells:
//
//     dbsetup_icon_writer ico <file.ico>          16, 32, 48 and 256 pixels, for the .exe
//     dbsetup_icon_writer png <pixels> <file.png> one size, for the Linux desktop
//
// It runs on the build machine, also when the program itself is built for another platform.

#include "Pictures.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <cstdio>
#include <vector>

namespace {

void AppendLE16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void AppendLE32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

QByteArray Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A device-independent bitmap as icons hold it: the header with double height, the 32-bit
// colours bottom-up, then the 1-bit transparency mask (rows padded to 32 bits).
QByteArray IconBitmap(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const int size = image.width();
    QByteArray out;
    AppendLE32(out, 40);
    AppendLE32(out, quint32(size));
    AppendLE32(out, quint32(2 * size));
    AppendLE16(out, 1);  // planes
    AppendLE16(out, 32); // bits per pixel
    for (int field = 0; field < 6; ++field)
        AppendLE32(out, 0); // uncompressed; sizes and colour counts unused
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x)
            AppendLE32(out, image.pixel(x, y)); // 0xAARRGGBB is B, G, R, A in little endian
    const int maskStride = ((size + 31) / 32) * 4;
    for (int y = size - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < size; ++x)
            if (qAlpha(image.pixel(x, y)) == 0)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        out.append(row);
    }
    return out;
}

// The small sizes as bitmaps, which every version of Windows reads; 256 pixels as PNG, which is
// how Windows stores that size.
QByteArray Ico()
{
    const std::vector<int> sizes = {16, 32, 48, 256};
    std::vector<QByteArray> images;
    for (int size : sizes) {
        const QImage picture = Pictures::RenderPicture(Picture::WarningIcon, size);
        images.push_back(size < 256 ? IconBitmap(picture) : Png(picture));
    }
    QByteArray out;
    AppendLE16(out, 0); // reserved
    AppendLE16(out, 1); // icon
    AppendLE16(out, quint16(sizes.size()));
    quint32 offset = quint32(6 + 16 * sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        out.append(char(sizes[i] % 256)); // 0 stands for 256
        out.append(char(sizes[i] % 256));
        out.append('\0'); // no palette
        out.append('\0');
        AppendLE16(out, 1);  // planes
        AppendLE16(out, 32); // bits per pixel
        AppendLE32(out, quint32(images[i].size()));
        AppendLE32(out, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray& image : images)
        out.append(image);
    return out;
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool written = false;
    if (arguments.size() == 3 && arguments[1] == QLatin1String("ico")) {
        written = Write(arguments[2], Ico());
    } else if (arguments.size() == 4 && arguments[1] == QLatin1String("png")) {
        const int size = arguments[2].toInt();
        written = size > 0 &&
                  Write(arguments[3], Png(Pictures::RenderPicture(Picture::WarningIcon, size)));
    } else {
        std::fputs("usage: dbsetup_icon_writer ico <file> | png <pixels> <file>\n", stderr);
        return 2;
    }
    if (!written) {
        std::fputs("dbsetup_icon_writer: cannot write the icon\n", stderr);
        return 1;
    }
    return 0;
}
