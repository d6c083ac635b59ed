#pragma once
// A bitmap font as OpenGL display lists: one list per character 0..121, each a glBitmap of the glyph
// rasterised by Qt (no antialiasing), drawn at the current raster position. The lists belong to the
// context that is current at Create; a font object is owned by one view and created, used and
// destroyed with that view's context current.
#include <QFont>

namespace platform {

class CGlBitmapFont {
public:
    static constexpr int kGlyphCount = 122;

    CGlBitmapFont() = default;
    CGlBitmapFont(const CGlBitmapFont&) = delete;
    CGlBitmapFont& operator=(const CGlBitmapFont&) = delete;

    // Builds the lists in the current context. faceName null or empty: the system's default face.
    // height in pixels; weight 100 (thin) .. 900 (black). False when no lists could be made (the font
    // then prints nothing). A font that exists is destroyed first.
    bool Create(const char* faceName, int height, int weight);
    // Deletes the lists (context current); nothing when there are none.
    void Destroy();
    // Draws the text at the current raster position (set the colour before the raster position).
    // Bytes past the font's last character are skipped. Nothing without lists or with null text.
    void Print(const char* text) const;

    unsigned int ListBase() const { return m_listBase; }
    const QFont& Font() const { return m_font; }

private:
    unsigned int m_listBase = 0; // 0: no lists
    QFont m_font;
};

} // namespace platform
