// Insets of an equaliser display layer and the inner area they leave; every layer of the display
// computes its inner area the same way.
#pragma once

#include <algorithm>

namespace peq
{
template <typename T>
class Padding
{
public:
    struct InnerArea
    {
        T left, top, width, height;
        bool isEmpty() const noexcept { return ! (width > T(0) && height > T(0)); }
    };

    void setPadding(T newTop, T newBottom, T newLeft, T newRight) noexcept
    {
        paddingTop = newTop;
        paddingBottom = newBottom;
        paddingLeft = newLeft;
        paddingRight = newRight;
    }

    void setPadding(const Padding& other) noexcept
    {
        setPadding(other.paddingTop, other.paddingBottom, other.paddingLeft, other.paddingRight);
    }

    // The area inside the insets of a layer of the given size; insets never pass the far edge.
    InnerArea innerArea(T width, T height) const noexcept
    {
        const T l = std::min(width, paddingLeft);
        const T r = std::min(width - l, paddingRight);
        const T t = std::min(height, paddingTop);
        const T b = std::min(height - t, paddingBottom);
        return { l, t, width - l - r, height - t - b };
    }

    T paddingTop {}, paddingBottom {}, paddingLeft {}, paddingRight {};
};
} // namespace peq
