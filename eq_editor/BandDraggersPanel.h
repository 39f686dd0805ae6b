// One band's handle layer on the equaliser display: the band's handle over the display's frequency
// and level maps, bound to the band's "freq" and "gain", with a travel area that follows the
// band's filter type. Parameter changes that touch components are carried out on the message
// thread; a change made on another thread is handed over through the layer's update.
#pragma once

#include "eq_editor/Dragger.h"
#include "eq_editor/DraggerParameterAttach.h"
#include "eq_editor/FlaggedAsyncUpdater.h"
#include "eq_editor/Padding.h"
#include "eq_widgets/UIBase.h"
#include "engine/eq/ProEqController.h"

#include <JuceHeader.h>
#include <atomic>
#include <memory>
#include <mutex>

namespace peq
{
class BandDraggersPanel : public juce::Component,
                          public Padding<float>,
                          public juce::AudioProcessorValueTreeState::Listener,
                          public FlaggedAsyncUpdater
{
public:
    // How a filter type moves its handle vertically.
    enum class TypeClass
    {
        peak,     // gain over the full display scale
        shelf,    // gain over half the display scale
        gainless, // fixed on the 0 dB line
        none      // a type that is not one of the eight filters
    };
    static TypeClass classOf(int type);

    BandDraggersPanel(unsigned long bandIndex, ProEqController<float>& controller, UIBase& style);
    ~BandDraggersPanel() override;

    void parameterChanged(const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;
    void paint(juce::Graphics&) override;
    void resized() override;

    // Rebinds the handle to the band's "freq" and "gain" for the current range and type.
    void attachDraggers();
    // Sizes the handle's travel area for the current type.
    void layoutDraggers();
    // Turns the handle's focus (its toggle state) on or off, later on the message thread. When
    // several calls are pending, each applies the latest wish: a stale "on" would otherwise
    // select its band again and start a tug of war between two bands.
    void setBandFocused(bool focused);

    void setMaximumDb(float db) { maximumDb.store(db); }
    float getMaximumDb() const noexcept { return maximumDb.load(); }
    int getType() const noexcept { return type.load(); }
    unsigned long getBandIndex() const noexcept { return bandIndex; }

    Dragger& getDragger() noexcept { return dragger; }
    DraggerParameterAttach* getAttachment() noexcept { return attachment.get(); }

    // The frequency axis of the handles: logarithmic from 10 Hz to 20 kHz.
    const juce::NormalisableRange<float> freqRange;

private:
    juce::String bandParameterID(const char* name) const;
    void applyUsed();
    void applyPowered();
    void applyType();
    void selectBand();

    const unsigned long bandIndex;
    ProEqController<float>& controller;
    UIBase& style;
    std::atomic<float> maximumDb { 30.0f };
    Dragger dragger;
    std::unique_ptr<DraggerParameterAttach> attachment;
    std::atomic<int> type { 0 };
    std::atomic<bool> used { false }, powered { false }, wantedFocus { false };
    std::recursive_mutex bindingMutex;
    juce::StringArray listenedIDs;

    JUCE_DECLARE_NON_COPYABLE(BandDraggersPanel)
};
} // namespace peq
