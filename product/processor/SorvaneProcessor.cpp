#include "product/processor/SorvaneProcessor.h"

#include "product/editor/editor/SorvaneEditor.h"
#include "product/processor/params/PluginParameters.h"

SorvaneProcessor::SorvaneProcessor()
    : cmn::PluginProcessor(createPluginParameters)
{
    dryWetRamp = findRamp("dry_wet");
    easyPowerRamp = findRamp("easy_power");
    externalSideChainParameter = parameters.getRawParameterValue("ext-side-chain");

    normalEngine = std::make_unique<CompressorEngine>();

    // The equaliser listens to the band parameters from here on; the starting bands and the
    // 30 dB display range are written as gestures and then dropped from the undo history.
    eqController = std::make_unique<peq::ProEqController<float>>(parameters, otherParameters);
    eqController->writeStartingBands();
    parameters.copyState();
    otherParameters.copyState();
    undoManager.clearUndoHistory();

    scInputMeter = std::make_unique<mtr::MeterProcessor<float>>();
    scOutputMeter = std::make_unique<mtr::MeterProcessor<float>>();
    grMeter = std::make_unique<mtr::GrMeterProcessor>();

    loadStateHook = [this](juce::XmlElement& element)
    {
        showPlots = element.hasAttribute("show.plots") ? element.getStringAttribute("show.plots").getIntValue() : -1;
    };
    saveStateHook = [this](juce::XmlElement& element) { element.setAttribute("show.plots", showPlots.load()); };

    // The default state (and the "default" preset) holds the starting bands.
    writeStateToXml(defaultState);
    stateA = defaultState;
    stateB = defaultState;

    easyEngine = std::make_unique<CompressorEngine>();
    for (auto* detector : { easyEngine->detectorLeft.get(), easyEngine->detectorRight.get() })
    {
        detector->setAutoAttack(true);
        detector->setAutoRelease(true);
    }
    easyEngine->setAutoMakeUp(true);
}

SorvaneProcessor::~SorvaneProcessor()
{
    // A meter whose thread is still in a pass after the bounded wait leaves that pass to end
    // by itself, with the meter's own state only.
    scInputMeter.reset();
    scOutputMeter.reset();
    grMeter.reset();
    easyEngine.reset();
    eqController.reset();
    normalEngine.reset();
}

void SorvaneProcessor::setAudition(bool shouldAudition) noexcept
{
    for (auto* engine : { normalEngine.get(), easyEngine.get() })
        if (engine != nullptr)
            engine->audition = shouldAudition;
}

juce::AudioProcessorEditor* SorvaneProcessor::createEditor()
{
    return new SorvaneEditor(*this);
}

juce::String SorvaneProcessor::getManualUrl() const
{
    return juce::String("https://www.ov-audio.example/") + "doc/ov-sorvane-manual.pdf";
}

juce::String SorvaneProcessor::getPresetFileExtension() const
{
    return ".ovsv_preset";
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SorvaneProcessor();
}
