#pragma once
// The bitmap buttons' stock glyphs, drawn at run time at the size the display needs, so that
// they stay crisp at every density.

#include <stdint.h>

namespace winui {

enum class StockGlyph { Ok, Cancel };

// Premultiplied BGRA, top-down, `size` x `size` pixels into `pixels` (size * size entries).
// `disabled` draws the greyed twin used while the button is disabled.
void RenderStockGlyph(StockGlyph glyph, bool disabled, int size, uint32_t* pixels) noexcept;

}  // namespace winui
