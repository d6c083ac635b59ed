/*
 * Draws text in OpenGL from one display list per character code. Create paints each character with
 * QPainter, packs the pixels into a 1-bit bitmap and compiles it into a list; Print then uses the
 * text's bytes as offsets from m_listBase. A zero m_listBase means there is no font, and Print
 * then does nothing. The calls need a current GL context.
 */
#include "platform/qt/GlBitmapFont.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace platform {

bool CGlBitmapFont::Create(const char* faceName, int height, int weight)
{
    Destroy();
    // The lists are consecutive, so base + c belongs to character c; 0 means that none could be
    // allocated.
    const GLuint base = glGenLists(kGlyphCount);
    if (base == 0) return false;

    QFont font;
    if (faceName && *faceName) font.setFamily(QString::fromUtf8(faceName));
    font.setPixelSize(std::max(1, height));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferBitmap));
    font.setHintingPreference(QFont::PreferFullHinting); // whole-pixel advances, as a bitmap font has
    m_font = font;

    const QFontMetrics fm(font);
    const int ascent = fm.ascent(), descent = fm.descent();
    const int cellHeight = std::max(1, ascent + descent);

    GLint oldAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &oldAlignment);
    // Rows are packed to whole bytes: a 9-pixel row takes 2 bytes, where an alignment of 4 would
    // make GL step by 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<GLubyte> bits;
    for (int c = 0; c < kGlyphCount; ++c) {
        glNewList(base + static_cast<GLuint>(c), GL_COMPILE);
        if (c < 32) { // control characters: nothing, no advance
            glBitmap(0, 0, 0, 0, 0, 0, nullptr);
            glEndList();
            continue;
        }
        const QChar ch(static_cast<char16_t>(c));
        const QRect box = fm.boundingRect(ch);
        const int advance = fm.horizontalAdvance(ch);
        // Moves a glyph that reaches left of its origin into the image. With left -1, right 6 and
        // advance 7, originX is 1 and width is 1 + max(7, 7) = 8.
        const int originX = std::max(0, -box.left());
        const int width = std::max(1, originX + std::max(advance, box.right() + 1));

        QImage image(width, cellHeight, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::TextAntialiasing, false);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(originX, ascent, QString(ch));
        }
        // Bottom-up rows, most significant bit first.
        const int rowBytes = (width + 7) / 8;
        bits.assign(static_cast<size_t>(rowBytes) * static_cast<size_t>(cellHeight), 0);
        for (int row = 0; row < cellHeight; ++row) {
            const int y = cellHeight - 1 - row;
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            // Pixel x = 9, for example, sets 0x80 >> 1 = 0x40 in byte 1 of its row.
            for (int x = 0; x < width; ++x)
                if (qRed(line[x]) > 127)
                    bits[static_cast<size_t>(row * rowBytes + x / 8)] |= static_cast<GLubyte>(0x80 >> (x % 8));
        }
        // The origin lies descent rows above the bottom, which puts the baseline at the raster
        // position; advance then moves that position on for the next character. GL copies the bits
        // into the list, so the buffer can be reused.
        glBitmap(width, cellHeight, static_cast<GLfloat>(originX), static_cast<GLfloat>(descent),
                 static_cast<GLfloat>(advance), 0, bits.data());
        glEndList();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, oldAlignment);
    m_listBase = base;
    return true;
}

void CGlBitmapFont::Destroy()
{
    if (m_listBase == 0) return;
    glDeleteLists(m_listBase, kGlyphCount);
    m_listBase = 0;
}

void CGlBitmapFont::Print(const char* text) const
{
    if (m_listBase == 0 || !text) return;
    std::string bytes;
    // A byte of kGlyphCount or more would call a list outside this font's block, so it is dropped.
    for (const char* p = text; *p; ++p)
        if (static_cast<unsigned char>(*p) < kGlyphCount) bytes.push_back(*p);
    if (bytes.empty()) return;
    // Saves the caller's list base, which glPopAttrib puts back.
    glPushAttrib(GL_LIST_BIT);
    glListBase(m_listBase);
    glCallLists(static_cast<GLsizei>(bytes.size()), GL_UNSIGNED_BYTE, bytes.data());
    glPopAttrib();
}

} // namespace platform
