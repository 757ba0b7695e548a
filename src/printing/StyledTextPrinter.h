#pragma once

namespace tavix {

// Hands out a styled text block by block: each block is as much of the text
// not yet printed as fits into a given height, broken between lines.
class StyledTextPrinter
{
public:
    virtual ~StyledTextPrinter() = default;
    // Draws the next block with its top-left corner at (x, y), in points.
    virtual void drawBlock(int x, int y, int height) = 0;
    // True once the whole text has been drawn (at once for an empty text).
    virtual bool atEnd() const = 0;
};

} // namespace tavix
