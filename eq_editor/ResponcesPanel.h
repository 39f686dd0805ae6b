// The summed response of the equaliser's used, powered bands, one curve per routing. The curves
// are computed on the thread "sum_calc" from the processing filters and handed to paint through
// two buffers, each guarded by a lock that paint only tries.
#pragma once

#include "eq_editor/Padding.h"
#include "eq_widgets/UIBase.h"
#include "engine/eq/ProEqController.h"

#include <JuceHeader.h>
#include <array>
#include <atomic>

namespace peq
{
class ResponcesPanel : public juce::Component,
                       public Padding<float>,
                       private juce::Thread,
                       public juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr int numRoutings = 5;
    // The time after which the thread runs a pass when nothing woke it. Read before each wait:
    // tests that check the wake-ups lengthen it before they make a layer.
    static inline std::atomic<int> passIntervalMs { 1000 / 25 };
    static constexpr int threadStopTimeoutMs = 2000;

    ResponcesPanel(ProEqController<float>& controller, UIBase& style);
    ~ResponcesPanel() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void parameterChanged(const juce::String& parameterID, float newValue) override;

    void setMaximumDb(float db);

    // One summing pass; returns whether it published new curves. The thread runs it every 40 ms
    // or when woken; tests may call it on a layer whose thread they stopped.
    bool runPass();

    // A copy of the front curve of a routing (empty while it has none).
    juce::Path copyFrontCurve(int routing) const;

    // Whether a used, powered band has this routing.
    bool isRoutingActive(int routing) const;

    using juce::Thread::isThreadRunning;
    using juce::Thread::stopThread;
    int getPassCount() const noexcept { return passCount.load(); }

    std::atomic<float> maximumDb { 0.0f };

private:
    struct Buffer
    {
        juce::CriticalSection lock;
        std::array<juce::Path, numRoutings> paths;
    };

    struct RepaintRequest : juce::AsyncUpdater
    {
        explicit RepaintRequest(juce::Component& c) : owner(c) {}
        ~RepaintRequest() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override { owner.repaint(); }
        juce::Component& owner;
    };

    void run() override;
    void removeListeners();
    // Whether the calling thread is "sum_calc" and has been asked to stop.
    bool exitRequested() const;

    ProEqController<float>& controller;
    UIBase& style;
    juce::StringArray listenedIDs;

    // Published by resized for the thread.
    std::atomic<float> innerLeft { 0.0f }, innerTop { 0.0f }, innerWidth { 0.0f }, innerHeight { 0.0f };

    std::array<Buffer, 2> buffers;
    std::atomic<int> front { 0 };

    // Thread only.
    std::array<juce::AudioBuffer<float>, numRoutings> points;
    std::array<bool, numRoutings> wasActive {};
    std::array<bool, numRoutings> pointsCleared {};

    std::atomic<int> passCount { 0 };
    RepaintRequest repaintRequest { *this };

    JUCE_DECLARE_NON_COPYABLE(ResponcesPanel)
};
} // namespace peq
