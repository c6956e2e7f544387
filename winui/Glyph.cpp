/*
 * Rasterises a check mark or a cross into the caller's buffer, keeping no state between calls.
 * Each pixel's sample points are mapped to design units and tested for their distance to the two
 * strokes. The share that lies within half a stroke width becomes the pixel's alpha, and the
 * colour is multiplied by it.
 */
#include "Glyph.h"

namespace winui {

namespace {

// Strokes are drawn on a 16-unit design square and scaled to the requested size.
struct Stroke {
    float x0, y0, x1, y1;
};

constexpr Stroke kCheckMark[] = {{3.0f, 8.5f, 6.5f, 12.0f}, {6.5f, 12.0f, 13.0f, 4.0f}};
constexpr Stroke kCross[] = {{4.0f, 4.0f, 12.0f, 12.0f}, {12.0f, 4.0f, 4.0f, 12.0f}};
constexpr float kStrokeWidth = 2.4f;

struct Colour {
    uint8_t r, g, b;
};
constexpr Colour kGreen = {0x00, 0x80, 0x00};
constexpr Colour kRed = {0xC0, 0x00, 0x00};
constexpr Colour kGrey = {0x80, 0x80, 0x80};

float SquaredDistanceToSegment(float px, float py, const Stroke& s)
{
    const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    // The point's projection on the segment, 0 at its start and 1 at its end. Clamping it measures
    // points beyond an end from that end, which rounds the stroke's caps. A stroke of zero length
    // would divide by zero.
    float t = ((px - s.x0) * dx + (py - s.y0) * dy) / (dx * dx + dy * dy);
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    const float ex = s.x0 + t * dx - px, ey = s.y0 + t * dy - py;
    return ex * ex + ey * ey;
}

}  // namespace

void RenderStockGlyph(StockGlyph glyph, bool disabled, int size, uint32_t* pixels) noexcept
{
    const Stroke* strokes = glyph == StockGlyph::Ok ? kCheckMark : kCross;
    const Colour colour = disabled ? kGrey : (glyph == StockGlyph::Ok ? kGreen : kRed);
    // Compared squared, which spares a square root for each sample: 1.2 * 1.2 = 1.44.
    const float halfWidthSquared = (kStrokeWidth / 2) * (kStrokeWidth / 2);
    // 4 x 4 samples a pixel give the edges 16 levels of coverage.
    constexpr int kSamples = 4;
    const float unitsPerSample = 16.0f / static_cast<float>(size * kSamples);

    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int covered = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float px = (static_cast<float>(x * kSamples + sx) + 0.5f) * unitsPerSample;
                    const float py = (static_cast<float>(y * kSamples + sy) + 0.5f) * unitsPerSample;
                    // One test for both strokes, so a sample where they overlap counts once and
                    // alpha cannot pass 255.
                    if (SquaredDistanceToSegment(px, py, strokes[0]) <= halfWidthSquared ||
                        SquaredDistanceToSegment(px, py, strokes[1]) <= halfWidthSquared)
                        ++covered;
                }
            }
            // With 8 of 16 samples covered, alpha is 127 and a red of 192 is stored as 95.
            const uint32_t alpha = static_cast<uint32_t>(covered * 255 / (kSamples * kSamples));
            const uint32_t r = colour.r * alpha / 255, g = colour.g * alpha / 255, b = colour.b * alpha / 255;
            pixels[y * size + x] = (alpha << 24) | (r << 16) | (g << 8) | b;
        }
    }
}

}  // namespace winui
