// The bitmap buttons' stock glyphs as drawn at the sizes the densities need.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "winui/Glyph.h"

namespace {

using winui::StockGlyph;

struct Pixel {
    unsigned a, r, g, b;
};

Pixel Unpack(uint32_t bgra) { return {bgra >> 24, (bgra >> 16) & 0xFF, (bgra >> 8) & 0xFF, bgra & 0xFF}; }

std::vector<uint32_t> Render(StockGlyph glyph, bool disabled, int size)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size, 0xDEADBEEF);
    winui::RenderStockGlyph(glyph, disabled, size, pixels.data());
    return pixels;
}

struct GlyphCase {
    StockGlyph glyph;
    int size;
};

std::string CaseName(const testing::TestParamInfo<GlyphCase>& info)
{
    return std::string(info.param.glyph == StockGlyph::Ok ? "Ok" : "Cancel") + std::to_string(info.param.size);
}

class StockGlyphs : public testing::TestWithParam<GlyphCase> {};

TEST_P(StockGlyphs, ArePremultipliedWithTransparentCornersAndSolidInk)
{
    const auto [glyph, size] = GetParam();
    for (const bool disabled : {false, true}) {
        SCOPED_TRACE(disabled ? "disabled" : "normal");
        const std::vector<uint32_t> pixels = Render(glyph, disabled, size);
        int solid = 0;
        for (int i = 0; i < size * size; ++i) {
            const Pixel p = Unpack(pixels[i]);
            ASSERT_TRUE(p.r <= p.a && p.g <= p.a && p.b <= p.a)
                << "pixel " << i % size << "," << i / size << " 0x" << std::hex << pixels[i];
            solid += p.a == 255;
        }
        EXPECT_GT(solid, 0) << "no fully covered pixel: the stroke vanished";
        for (const int corner : {0, size - 1, size * (size - 1), size * size - 1})
            EXPECT_EQ(pixels[corner], 0u) << "corner pixel " << corner;
    }
}

TEST_P(StockGlyphs, NormalInkIsGreenForOkAndRedForCancel)
{
    const auto [glyph, size] = GetParam();
    const std::vector<uint32_t> pixels = Render(glyph, false, size);
    int inked = 0;
    for (int i = 0; i < size * size; ++i) {
        const Pixel p = Unpack(pixels[i]);
        if (p.a == 0) continue;
        ++inked;
        const bool dominant = glyph == StockGlyph::Ok ? p.g > p.r && p.g > p.b : p.r > p.g && p.r > p.b;
        ASSERT_TRUE(dominant) << "pixel " << i % size << "," << i / size << " 0x" << std::hex << pixels[i];
    }
    EXPECT_GT(inked, size) << "too little ink for a glyph";
}

TEST_P(StockGlyphs, DisabledTwinIsGreyWithTheSameShape)
{
    const auto [glyph, size] = GetParam();
    const std::vector<uint32_t> normal = Render(glyph, false, size);
    const std::vector<uint32_t> disabled = Render(glyph, true, size);
    for (int i = 0; i < size * size; ++i) {
        const Pixel n = Unpack(normal[i]), d = Unpack(disabled[i]);
        ASSERT_EQ(d.a, n.a) << "alpha of pixel " << i % size << "," << i / size;
        ASSERT_TRUE(d.r == d.g && d.g == d.b)
            << "pixel " << i % size << "," << i / size << " 0x" << std::hex << disabled[i];
    }
    EXPECT_NE(normal, disabled);
}

TEST_P(StockGlyphs, OnlyTheCrossIsMirrorSymmetric)
{
    const auto [glyph, size] = GetParam();
    const std::vector<uint32_t> pixels = Render(glyph, false, size);
    int asymmetric = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size / 2; ++x) asymmetric += pixels[y * size + x] != pixels[y * size + size - 1 - x];
    if (glyph == StockGlyph::Cancel) {
        EXPECT_EQ(asymmetric, 0);
    } else {
        EXPECT_GT(asymmetric, size) << "the check mark must lean, not mirror";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, StockGlyphs,
                         testing::Values(GlyphCase{StockGlyph::Ok, 16}, GlyphCase{StockGlyph::Ok, 24},
                                         GlyphCase{StockGlyph::Ok, 32}, GlyphCase{StockGlyph::Cancel, 16},
                                         GlyphCase{StockGlyph::Cancel, 24}, GlyphCase{StockGlyph::Cancel, 32}),
                         CaseName);

}  // namespace
