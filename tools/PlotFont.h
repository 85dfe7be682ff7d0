#pragma once
// A 3 x 5 pixel font for the tools' plots and pictures (car_trace, ai_oval): digits, Latin
// letters (capitals drawn as small ones), '.', '/', '-', ':' and the blank. Header only.
//
//     DrawPlotText(x, y, "lap 1 38.20 s", 2, [&](int px, int py) { canvas.Put(px, py, colour); });

#include <cctype>
#include <cstddef>
#include <cstring>

constexpr int kPlotGlyphWidth = 3;
constexpr int kPlotGlyphHeight = 5;

// Rows top to bottom, '#' set.
struct PlotGlyph {
    char c;
    const char* rows;  // 15 characters
};

inline constexpr PlotGlyph kPlotGlyphs[] = {
{'0', "####.##.##.####"}, {'1', ".#.##..#..#.###"}, {'2', "###..#####..###"}, {'3', "###..#.##..####"},
    {'4', "#.##.####..#..#"}, {'5', "####..###..####"}, {'6', "####..####.####"}, {'7', "###..#..#.#..#."},
    {'8', "####.#####.####"}, {'9', "####.####..####"}, {'a', ".#.#.#####.##.#"}, {'b', "##.#.###.#.###."},
    {'c', "####..#..#..###"}, {'d', "##.#.##.##.###."}, {'e', "####..##.#..###"}, {'f', "####..##.#..#.."},
    {'g', "####..#.##.####"}, {'h', "#.##.#####.##.#"}, {'i', "###.#..#..#.###"}, {'j', "..#..#..##.####"},
    {'k', "#.##.###.#.##.#"}, {'l', "#..#..#..#..###"}, {'m', "#.########.##.#"}, {'n', "##.#.##.##.##.#"},
    {'o', "####.##.##.####"}, {'p', "####.#####..#.."}, {'q', "####.##.####..#"}, {'r', "##.#.###.#.##.#"},
    {'s', "####..###..####"}, {'t', "###.#..#..#..#."}, {'u', "#.##.##.##.####"}, {'v', "#.##.##.##.#.#."},
    {'w', "#.##.########.#"}, {'x', "#.##.#.#.#.##.#"}, {'y', "#.##.#.#..#..#."}, {'z', "###..#.#.#..###"},
    {'.', ".............#."}, {'/', "..#..#.#.#..#.."}, {'-', "......###......"}, {':', "....#.....#...."},
};

// Draws text with its lower-left corner at (x, y), y up, each font cell scale x scale pixels, by
// calling put(x, y) for every lit pixel; characters without a glyph leave a blank.
template <class Put>
void DrawPlotText(int x, int y, const char* text, int scale, Put put)
{
    for (const char* p = text; *p; ++p, x += (kPlotGlyphWidth + 1) * scale) {
        const char ch = char(std::tolower(static_cast<unsigned char>(*p)));
        const PlotGlyph* glyph = nullptr;
        for (const PlotGlyph& g : kPlotGlyphs) {
            if (g.c == ch)
                glyph = &g;
        }
        if (!glyph)
            continue;
        const std::size_t length = std::strlen(glyph->rows);
        for (int row = 0; row < kPlotGlyphHeight; ++row) {
            for (int column = 0; column < kPlotGlyphWidth; ++column) {
                const std::size_t index = std::size_t(row * kPlotGlyphWidth + column);
                if (index >= length || glyph->rows[index] != '#')
                    continue;
                for (int sy = 0; sy < scale; ++sy) {
                    for (int sx = 0; sx < scale; ++sx)
                        put(x + column * scale + sx, y + (kPlotGlyphHeight - 1 - row) * scale + sy);
                }
            }
        }
    }
}
