// Whether two desktop snapshots show the same slide: a small thumbnail of each picture
// (its signature) compared cell by cell, with room for a clock or a cursor.
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

// A snapshot reduced to a grid of cells, each the mean colour (red, green, blue) of the
// pixels it covers. The grid has kSlideGridColumns columns and as many rows as the
// picture's shape asks for (at most as many as columns), so it stays within 12 KiB.
// Colour, not grey: two slides of equal brightness but different colours differ.
struct SlideSignature {
    int width = 0, height = 0; // of the picture, in device pixels
    int columns = 0, rows = 0;
    std::vector<std::uint8_t> cells; // row by row, three bytes a cell

    bool isNull() const { return cells.empty(); }
    std::size_t bytes() const { return cells.size() + sizeof(*this); }
};

constexpr int kSlideGridColumns = 64;
// A cell differs when one of its colour channels moves by more than this many levels
// (of 255).
constexpr int kSlideCellTolerance = 6;
// Two pictures of the same size show the same slide when at most this share of their
// cells differ (and never fewer than kSlideMinCellsAllowed): a clock, a blinking cursor
// or a small notification in a corner stays under it, a different slide does not.
constexpr double kSlideChangedShare = 0.01;
constexpr int kSlideMinCellsAllowed = 4;

SlideSignature slideSignature(const QImage &picture);
// Cells that differ by more than the tolerance; -1 when the grids cannot be compared.
int changedCells(const SlideSignature &a, const SlideSignature &b);
bool sameSlide(const SlideSignature &a, const SlideSignature &b);
