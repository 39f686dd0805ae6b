#pragma once

namespace juce::EmbeddedFont
{
// Roboto Regular as TrueType data in the program's read-only data; never freed.
const unsigned char* robotoRegularData() noexcept;
int robotoRegularSize() noexcept;
} // namespace juce::EmbeddedFont
