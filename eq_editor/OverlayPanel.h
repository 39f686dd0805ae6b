// The top layer of the equaliser display. It holds the three band handle layers and takes every
// mouse gesture on the display that misses a handle and the band pop-up: a lasso over handles, a
// double-click that adds a band, the wheel bound to the selected band's Q or slope. It turns the
// pointer's place into the hovered band every 100 ms and opens the pop-up of that band. While
// the editor's own gestures change the selected band, the other lasso-selected bands follow.
#pragma once

#include "eq_editor/BandDraggersPanel.h"
#include "eq_editor/FlaggedAsyncUpdater.h"
#include "eq_editor/Padding.h"
#include "eq_widgets/UIBase.h"
#include "engine/eq/ProEqController.h"

#include <JuceHeader.h>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace peq
{
class BandPopup;

class OverlayPanel : public juce::Component,
                     public Padding<float>,
                     public juce::AudioProcessorValueTreeState::Listener,
                     public FlaggedAsyncUpdater,
                     public juce::ChangeListener,
                     public juce::LassoSource<unsigned long>
{
public:
    static constexpr int numBands = 3;

    // Where the pointer is (screen coordinates) and whether a mouse button is held.
    struct PointerState
    {
        juce::Point<float> screenPosition;
        bool buttonHeld = false;
    };

    // Runs the hover test while the pointer is over the panel. The test stops it once the
    // pointer has left; the pointer coming back over the panel or any of its children starts
    // it again at once. It also keeps where the last mouse event over the panel or its
    // children happened, leaving included.
    class CheckMousePosTimer : public juce::Timer,
                               public juce::MouseListener
    {
    public:
        static constexpr int intervalMs = 100;

        explicit CheckMousePosTimer(OverlayPanel& o) : owner(o) {}
        void timerCallback() override { owner.checkMousePosition(); }

        void mouseEnter(const juce::MouseEvent& e) override { remember(e); wake(); }
        void mouseMove(const juce::MouseEvent& e) override { remember(e); wake(); }
        void mouseDrag(const juce::MouseEvent& e) override { remember(e); wake(); }
        void mouseUp(const juce::MouseEvent& e) override { remember(e); wake(); }
        void mouseDown(const juce::MouseEvent& e) override { remember(e); }
        void mouseExit(const juce::MouseEvent& e) override { remember(e); }

        void wake()
        {
            if (! isTimerRunning())
                startTimer(intervalMs);
        }

        // Screen position of the last mouse event handled; none before the first.
        std::optional<juce::Point<float>> lastEventPosition() const { return lastEvent; }

    private:
        void remember(const juce::MouseEvent& e)
        {
            if (e.eventComponent != nullptr)
                lastEvent = e.eventComponent->localPointToGlobal(e.position);
        }

        OverlayPanel& owner;
        std::optional<juce::Point<float>> lastEvent;
    };

    // Marks the editor's own edits of the selected band (wheel, pop-up entry); only these, and
    // handle drags, carry the lasso-selected bands along.
    class ScopedOwnEdit
    {
    public:
        explicit ScopedOwnEdit(OverlayPanel& o) : owner(o) { ++owner.ownEdits; }
        ~ScopedOwnEdit() { --owner.ownEdits; }

    private:
        OverlayPanel& owner;
        JUCE_DECLARE_NON_COPYABLE(ScopedOwnEdit)
    };

    OverlayPanel(ProEqController<float>& controller, UIBase& style);
    ~OverlayPanel() override;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void resized() override;

    void parameterChanged(const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;
    void changeListenerCallback(juce::ChangeBroadcaster*) override;

    void findLassoItemsInArea(juce::Array<unsigned long>& results, const juce::Rectangle<int>& area) override;
    juce::SelectedItemSet<unsigned long>& getLassoSelection() override { return selection; }

    void updateWheelAttachment();
    void setHighlightedBand(int band);

    // The hover test the timer runs.
    void checkMousePosition();

    BandDraggersPanel& getBandLayer(int band) { return *bandLayers[(size_t) band]; }
    BandPopup* getPopup() const { return popup.get(); }
    juce::Slider& getWheelSlider() { return wheelSlider; }
    bool hasWheelBinding() const { return wheelBinding != nullptr; }
    juce::String getWheelParameterID() const { return wheelParameterID; }
    float getMaximumDb() const noexcept { return maximumDb.load(); }
    int getFocusedBand() const noexcept { return (int) focusedBand.load(); }
    bool isLassoSelected(int band) const { return lassoSelected[(size_t) band].load(); }
    juce::LassoComponent<unsigned long>& getLasso() { return lasso; }
    CheckMousePosTimer& getHoverTimer() { return *hoverTimer; }

    ProEqController<float>& getController() noexcept { return controller; }
    UIBase& getStyle() noexcept { return style; }

    // Where the hover test reads the pointer; `handledPointer` unless replaced.
    std::function<PointerState()> pointerState;

    // The pointer as the input handled so far has it: where the last mouse event over the panel
    // happened (before the first one, where the mouse is now). The mouse itself may be further
    // on: on a busy message thread, keys typed into the pop-up and the move that followed them
    // may still wait to be handled, and the pop-up must not close under that typing.
    PointerState handledPointer() const;

private:
    friend class BandPopup;

    juce::String bandParameterID(const char* name, unsigned long band) const;
    bool isOwnEdit() const;
    void applySelectedBand();
    void applyMaximumDb();
    void applyUsed();
    void groupEdit(const juce::String& name, float newValue);
    void deletePopup();
    // Runs the work of a parameter key now on the message thread, or hands it over to it.
    void onMessageThread(const juce::String& key);

    ProEqController<float>& controller;
    UIBase& style;
    std::array<std::unique_ptr<BandDraggersPanel>, numBands> bandLayers;
    juce::Slider wheelSlider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> wheelBinding;
    juce::String wheelParameterID;
    std::recursive_mutex wheelMutex;
    std::atomic<float> maximumDb { 30.0f };
    std::atomic<unsigned long> focusedBand { 0 }, pendingSelectedBand { 0 };
    unsigned long listenedBand = 0;
    bool listeningToFocusedBand = false;
    std::atomic<int> highlightedBand { -1 };
    std::atomic<int> pendingMaximumIndex { 2 };
    juce::LassoComponent<unsigned long> lasso;
    juce::SelectedItemSet<unsigned long> selection;
    std::atomic<double> lastFreq { 0.0 }, lastGain { 0.0 }, lastQ { 0.0 };
    std::array<std::atomic<bool>, numBands> lassoSelected {};
    std::array<std::atomic<bool>, numBands> usedBands {};
    int lastHoverResult = -1;
    int ownEdits = 0;
    std::unique_ptr<CheckMousePosTimer> hoverTimer;
    std::unique_ptr<BandPopup> popup;

    JUCE_DECLARE_NON_COPYABLE(OverlayPanel)
};
} // namespace peq
