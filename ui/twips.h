#pragma once

#include <QRect>
#include <cmath>

namespace korvane::widgets {

// The window is laid out in twips; at 96 dots per inch 15 twips are a pixel.
inline int pixelsFromTwips(double twips)
{
    return static_cast<int>(std::lround(twips / 15.0));
}

inline QRect rectFromTwips(int left, int top, int width, int height)
{
    return { pixelsFromTwips(left), pixelsFromTwips(top), pixelsFromTwips(width), pixelsFromTwips(height) };
}

} // namespace korvane::widgets
