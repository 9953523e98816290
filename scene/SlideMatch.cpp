// The slide-matching rule: mean grey per cell of a coarse grid, compared with a small
// tolerance per cell and a small number of cells allowed to differ.
#include "SlideMatch.h"

#include <algorithm>
#include <cstdlib>

SlideSignature slideSignature(const QImage &picture)
{
    SlideSignature s;
    if (picture.isNull())
        return s;
    const QImage img = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
                           ? picture
                           : picture.convertToFormat(QImage::Format_RGB32);
    s.width = img.width();
    s.height = img.height();
    s.columns = std::min(kSlideGridColumns, s.width);
    s.rows = std::clamp(int((qint64(s.height) * s.columns + s.width / 2) / s.width), 1,
                        std::min(kSlideGridColumns, s.height));
    std::vector<std::uint64_t> sum(std::size_t(s.columns) * s.rows, 0);
    std::vector<std::uint32_t> count(sum.size(), 0);
    // Every pixel counts once, in the cell its position falls in; a sum per row of the
    // grid keeps the work one pass over the picture.
    std::vector<int> cellOfX(std::size_t(s.width));
    for (int x = 0; x < s.width; ++x)
        cellOfX[std::size_t(x)] = int(qint64(x) * s.columns / s.width);
    for (int y = 0; y < s.height; ++y) {
        const int row = int(qint64(y) * s.rows / s.height);
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        std::uint64_t *rowSum = &sum[std::size_t(row) * s.columns];
        std::uint32_t *rowCount = &count[std::size_t(row) * s.columns];
        for (int x = 0; x < s.width; ++x) {
            const QRgb p = line[x];
            // Integer luma, weights summing to 256.
            const unsigned grey = (77 * qRed(p) + 150 * qGreen(p) + 29 * qBlue(p)) >> 8;
            const int c = cellOfX[std::size_t(x)];
            rowSum[c] += grey;
            ++rowCount[c];
        }
    }
    s.cells.resize(sum.size());
    for (std::size_t i = 0; i < sum.size(); ++i)
        s.cells[i] = std::uint8_t(count[i] ? (sum[i] + count[i] / 2) / count[i] : 0);
    return s;
}

int changedCells(const SlideSignature &a, const SlideSignature &b)
{
    if (a.isNull() || b.isNull() || a.width != b.width || a.height != b.height || a.cells.size() != b.cells.size())
        return -1;
    int changed = 0;
    for (std::size_t i = 0; i < a.cells.size(); ++i)
        changed += std::abs(int(a.cells[i]) - int(b.cells[i])) > kSlideCellTolerance;
    return changed;
}

bool sameSlide(const SlideSignature &a, const SlideSignature &b)
{
    const int changed = changedCells(a, b);
    if (changed < 0)
        return false;
    const int allowed = std::max(kSlideMinCellsAllowed, int(double(a.cells.size()) * kSlideChangedShare));
    return changed <= allowed;
}
