// The summed response of the equaliser's used, powered bands, one curve per routing. The curves
// are computed on the thread "sum_calc" from the processing filters and handed to paint through
// two buffers, each guarded by a lock that paint only tries. The equaliser wakes the thread once
// it has applied a change of a band's frequency, gain or Q.
#pragma once

#include "eq_editor/Padding.h"
#include "eq_widgets/UIBase.h"
#include "engine/eq/ProEqController.h"

#include <JuceHeader.h>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace peq
{
class ResponcesPanel : public juce::Component,
                       public Padding<float>,
                       private ProEqProcessor<float>::BandListener
{
public:
    static constexpr int numRoutings = 5;
    // The time after which the thread runs a pass when nothing woke it. Read before each wait:
    // tests that check the wake-ups lengthen it before they make a layer.
    static inline std::atomic<int> passIntervalMs { 1000 / 25 };

    ResponcesPanel(ProEqController<float>& controller, UIBase& style);
    ~ResponcesPanel() override;

    void paint(juce::Graphics&) override;
    void resized() override;

    void setMaximumDb(float db);

    // One summing pass; returns whether it published new curves. The thread runs it every 40 ms
    // or when woken; tests may call it on a layer whose thread they stopped.
    bool runPass();

    // A copy of the front curve of a routing (empty while it has none).
    juce::Path copyFrontCurve(int routing) const;

    // Whether a used, powered band has this routing.
    bool isRoutingActive(int routing) const;

    bool isThreadRunning() const;
    // Asks "sum_calc" to stop and waits at most timeoutMs; never kills it. Returns whether it
    // has ended.
    bool stopThread(int timeoutMs);
    int getPassCount() const noexcept;

    float getMaximumDb() const noexcept;

private:
    // The thread "sum_calc" and everything it uses: its curves and the equaliser's bands (not
    // the equaliser). The layer shares it; a thread still in its pass when the layer goes is
    // left to end by itself, and this is deleted after it has.
    struct Sums;

    struct RepaintRequest : juce::AsyncUpdater
    {
        explicit RepaintRequest(juce::Component& c) : owner(c) {}
        ~RepaintRequest() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override { owner.repaint(); }
        juce::Component& owner;
    };

    void bandChanged(int band, const juce::String& name) override;

    ProEqController<float>& controller;
    UIBase& style;
    RepaintRequest repaintRequest { *this };
    std::shared_ptr<Sums> sums;

    JUCE_DECLARE_NON_COPYABLE(ResponcesPanel)
};
} // namespace peq
