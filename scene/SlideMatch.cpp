// The slide-matching rule: mean colour per cell of a coarse grid, compared with a small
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
    const std::size_t cellCount = std::size_t(s.columns) * s.rows;
    std::vector<std::uint64_t> sum(cellCount * 3, 0);
    std::vector<std::uint32_t> count(cellCount, 0);
    // Every pixel counts once, in the cell its position falls in; a sum per row of the
    // grid keeps the work one pass over the picture.
    std::vector<int> cellOfX(std::size_t(s.width));
    for (int x = 0; x < s.width; ++x)
        cellOfX[std::size_t(x)] = int(qint64(x) * s.columns / s.width);
    for (int y = 0; y < s.height; ++y) {
        const int row = int(qint64(y) * s.rows / s.height);
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        std::uint64_t *rowSum = &sum[std::size_t(row) * s.columns * 3];
        std::uint32_t *rowCount = &count[std::size_t(row) * s.columns];
        for (int x = 0; x < s.width; ++x) {
            const QRgb p = line[x];
            const int c = cellOfX[std::size_t(x)];
            rowSum[3 * c] += qRed(p);
            rowSum[3 * c + 1] += qGreen(p);
            rowSum[3 * c + 2] += qBlue(p);
            ++rowCount[c];
        }
    }
    s.cells.resize(sum.size());
    for (std::size_t i = 0; i < sum.size(); ++i) {
        const std::uint32_t n = count[i / 3];
        s.cells[i] = std::uint8_t(n ? (sum[i] + n / 2) / n : 0);
    }
    return s;
}

int changedCells(const SlideSignature &a, const SlideSignature &b)
{
    if (a.isNull() || b.isNull() || a.width != b.width || a.height != b.height || a.cells.size() != b.cells.size())
        return -1;
    int changed = 0;
    for (std::size_t i = 0; i < a.cells.size(); i += 3) {
        int most = 0;
        for (std::size_t k = i; k < i + 3; ++k)
            most = std::max(most, std::abs(int(a.cells[k]) - int(b.cells[k])));
        changed += most > kSlideCellTolerance;
    }
    return changed;
}

bool sameSlide(const SlideSignature &a, const SlideSignature &b)
{
    const int changed = changedCells(a, b);
    if (changed < 0)
        return false;
    const int allowed = std::max(kSlideMinCellsAllowed, int(double(a.cells.size() / 3) * kSlideChangedShare));
    return changed <= allowed;
}
