// SPDX-License-Identifier: GPL-3.0-or-later
// Draws Korvane's icon, the one source of every size of it: a light tile
// with the three disturbed passes in their colors, blue X-Y, red Y-Z and green
// X-Z. Writes the scalable SVG, PNG pictures of the sizes asked for, and
// Windows icons holding PNG pictures of the sizes Windows shows:
//   draw_icon OUT.svg [SIZE:OUT.png | ico:OUT.ico]...
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextStream>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "window/pass_colors.h"

namespace {

constexpr double Design = 256; // the drawing's own coordinates

struct Pass {
  QColor Color;
  double RadiusX;
  double RadiusY;
};

const QColor Tile(0xEC, 0xE9, 0xD8);
const QColor Frame(0x55, 0x55, 0x55);
const Pass Passes[] = {{korvane::PassColors[korvane::PlaneXY], 90, 90},
                       {korvane::PassColors[korvane::PlaneYZ], 34, 92},
                       {korvane::PassColors[korvane::PlaneXZ], 92, 34}};

// A fixed little generator, so every build draws the same wobble.
class Wobble {
public:
  double Next() {
    State = State * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(State >> 40) / static_cast<double>(1ULL << 24);
  }

private:
  std::uint64_t State = 2024;
};

std::vector<QPolygonF> PassOutlines() {
  Wobble wobble;
  std::vector<QPolygonF> outlines;
  for (const Pass &pass : Passes) {
    QPolygonF outline;
    for (double angle = 0; angle < 2 * std::numbers::pi; angle += 0.08 + 0.1 * wobble.Next()) {
      const double push = 1 + 0.09 * (wobble.Next() - 0.5);
      outline << QPointF(128 + pass.RadiusX * push * std::cos(angle),
                         128 + pass.RadiusY * push * std::sin(angle));
    }
    outlines.push_back(outline);
  }
  return outlines;
}

void Paint(QPainter &painter, const std::vector<QPolygonF> &outlines) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Frame, 6));
  painter.setBrush(Tile);
  painter.drawRoundedRect(QRectF(8, 8, 240, 240), 24, 24);
  painter.setBrush(Qt::NoBrush);
  for (std::size_t i = 0; i < outlines.size(); ++i) {
    painter.setPen(QPen(Passes[i].Color, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolygon(outlines[i]);
  }
}

bool WriteSvg(const QString &name, const std::vector<QPolygonF> &outlines) {
  QFile file(name);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  QTextStream out(&file);
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
         "viewBox=\"0 0 256 256\">\n"
      << "  <rect x=\"8\" y=\"8\" width=\"240\" height=\"240\" rx=\"24\" fill=\"" << Tile.name()
      << "\" stroke=\"" << Frame.name() << "\" stroke-width=\"6\"/>\n";
  for (std::size_t i = 0; i < outlines.size(); ++i) {
    out << "  <polygon fill=\"none\" stroke=\"" << Passes[i].Color.name()
        << "\" stroke-width=\"9\" stroke-linejoin=\"round\" points=\"";
    for (const QPointF &point : outlines[i])
      out << QString::number(point.x(), 'f', 1) << ',' << QString::number(point.y(), 'f', 1) << ' ';
    out << "\"/>\n";
  }
  out << "</svg>\n";
  return out.status() == QTextStream::Ok;
}

QImage Picture(int size, const std::vector<QPolygonF> &outlines) {
  QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.scale(size / Design, size / Design);
  Paint(painter, outlines);
  painter.end();
  return picture;
}

bool WritePng(int size, const QString &name, const std::vector<QPolygonF> &outlines) {
  return Picture(size, outlines).save(name, "PNG");
}

QByteArray PngBytes(int size, const std::vector<QPolygonF> &outlines) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  Picture(size, outlines).save(&buffer, "PNG");
  return bytes;
}

void AppendLittleEndian(QByteArray &bytes, std::uint32_t value, int length) {
  for (int i = 0; i < length; ++i)
    bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// An icon file: its header, a directory entry for each picture (width and
// height 0 stand for 256), then the pictures as PNG, which Windows takes
// for every size.
bool WriteIco(const QString &name, const std::vector<QPolygonF> &outlines) {
  constexpr int Sizes[] = {16, 32, 48, 256};
  constexpr int HeaderBytes = 6;
  constexpr int EntryBytes = 16;
  QByteArray icon;
  AppendLittleEndian(icon, 0, 2);
  AppendLittleEndian(icon, 1, 2);
  AppendLittleEndian(icon, std::size(Sizes), 2);
  QByteArray pictures;
  for (const int size : Sizes) {
    const QByteArray png = PngBytes(size, outlines);
    const std::uint32_t offset = HeaderBytes + EntryBytes * std::size(Sizes) + pictures.size();
    icon.append(static_cast<char>(size % 256));
    icon.append(static_cast<char>(size % 256));
    AppendLittleEndian(icon, 0, 2);
    AppendLittleEndian(icon, 1, 2);
    AppendLittleEndian(icon, 32, 2);
    AppendLittleEndian(icon, png.size(), 4);
    AppendLittleEndian(icon, offset, 4);
    pictures.append(png);
  }
  QFile file(name);
  return file.open(QIODevice::WriteOnly) &&
         file.write(icon + pictures) == icon.size() + pictures.size();
}

} // namespace

int main(int argc, char *argv[]) {
  if (argc < 2)
    return 2;
  const std::vector<QPolygonF> outlines = PassOutlines();
  if (!WriteSvg(argv[1], outlines))
    return 1;
  for (int i = 2; i < argc; ++i) {
    const QString request = QString::fromLocal8Bit(argv[i]);
    const qsizetype colon = request.indexOf(':');
    const bool written =
        request.startsWith("ico:")
            ? WriteIco(request.mid(colon + 1), outlines)
            : colon >= 1 && WritePng(request.left(colon).toInt(), request.mid(colon + 1), outlines);
    if (!written)
      return 1;
  }
  return 0;
}
