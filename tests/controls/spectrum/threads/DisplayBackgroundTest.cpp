// The display's background is set on the message thread while render passes read it on the
// render thread (run under ThreadSanitizer).
#include "tests/controls/spectrum/SpectrumTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST (DisplayBackground, SettingItWhileRenderPassesReadItKeepsToTheRenderLock)
{
    auto processor = spectrum_test::makeProcessor (0);
    juce::Component top;
    juce::Render3DManager renderer (top);
    cmn::SpectrumPanel panel (spectrum_test::unusedEditor(), renderer, *processor);
    auto& comp = *panel.comp;

    const juce::Colour first (0xff141009), second (0xff203040);
    std::atomic<bool> stop { false };
    std::atomic<int> passes { 0 }, torn { 0 };

    // What a render pass does: reads the fill colour under the render lock.
    std::thread render ([&]
    {
        while (! stop)
        {
            const juce::ScopedLock sl (comp.renderLock);
            const auto seen = comp.getBackground();
            if (seen != first && seen != second && seen != juce::Colour (0x00000000))
                ++torn;
            ++passes;
        }
    });

    for (int i = 0; i < 2000 || passes < 10; ++i)
        comp.setBackground ((i & 1) != 0 ? first : second);
    comp.setBackground (first);

    stop = true;
    render.join();
    EXPECT_EQ (torn.load(), 0);
    EXPECT_EQ (comp.getBackground(), first);
}
