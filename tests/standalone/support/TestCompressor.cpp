/*
 * A stereo compressor with three float parameters and a simple slider editor. prepareToPlay sets
 * the release coefficient and clears the two per-channel envelopes, and processBlock must be
 * called after it. processBlock first stores the input peak, the block size and a call count in
 * atomics, then changes the first two channels in place. The state is an XML element tagged
 * stateTag, with one attribute per parameter ID.
 */
#include "tests/standalone/support/TestCompressor.h"

#include <cmath>

namespace sorvane_test
{

namespace
{
    // One label and one slider per parameter, each slider tied to its parameter through an
    // attachment.
    class TestEditor : public juce::AudioProcessorEditor
    {
    public:
        explicit TestEditor(TestCompressor& p)
            : juce::AudioProcessorEditor(p)
        {
            for (auto* param : p.getParameters())
            {
                // Every parameter the constructor adds is an AudioParameterFloat, so this cast
                // finds one each time.
                auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(param);
                auto* slider = sliders.add(new juce::Slider(juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight));
                auto* label = labels.add(new juce::Label({}, ranged->getName(32)));
                attachments.add(new juce::SliderParameterAttachment(*ranged, *slider));
                addAndMakeVisible(slider);
                addAndMakeVisible(label);
            }
            setResizable(true, false);
            setResizeLimits(320, 200, 1200, 900);
            setSize(480, 260);
        }

        void paint(juce::Graphics& g) override
        {
            g.fillAll(juce::Colour(0xff17212b));
            g.setColour(juce::Colours::white);
            g.setFont(22.0f);
            g.drawText("OV Sorvane", getLocalBounds().removeFromTop(60), juce::Justification::centred);
        }

        void resized() override
        {
            auto area = getLocalBounds().reduced(16);
            // Skips past the title band that paint draws in the top 60 pixels.
            area.removeFromTop(50);
            for (int i = 0; i < sliders.size(); ++i)
            {
                // Rows are 40 px tall. At the starting size of 480 x 260 the 16 px margin and the
                // title band leave 178 px, enough for the three 120 px of rows.
                auto row = area.removeFromTop(40);
                labels[i]->setBounds(row.removeFromLeft(100));
                sliders[i]->setBounds(row);
            }
        }

    private:
        // Members are destroyed in reverse order: the attachments refer to the sliders, so they
        // are declared last and go first.
        juce::OwnedArray<juce::Slider> sliders;
        juce::OwnedArray<juce::Label> labels;
        juce::OwnedArray<juce::SliderParameterAttachment> attachments;
    };
}

// Only the main buses are checked in isBusesLayoutSupported, so the side-chain, the second input
// bus, may have any layout or be disabled.
TestCompressor::TestCompressor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true)
                               .withInput("Sidechain", juce::AudioChannelSet::stereo(), true)),
      builtAs(wrapperType)
{
    // With the defaults (threshold 0 dB, ratio 1, offset 0) the slope is zero and the processor
    // passes audio through unchanged.
    addParameter(threshold = new juce::AudioParameterFloat({ "threshold", 1 }, "Threshold",
                                                           juce::NormalisableRange<float>(-60.0f, 0.0f), 0.0f));
    addParameter(ratio = new juce::AudioParameterFloat({ "ratio", 1 }, "Ratio",
                                                       juce::NormalisableRange<float>(1.0f, 20.0f), 1.0f));
    addParameter(dc = new juce::AudioParameterFloat({ "dc", 1 }, "Offset",
                                                    juce::NormalisableRange<float>(-1.0f, 1.0f), 0.0f));
}

bool TestCompressor::isBusesLayoutSupported(const BusesLayout& layout) const
{
    return layout.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
        && layout.getMainInputChannelSet() == juce::AudioChannelSet::stereo();
}

void TestCompressor::prepareToPlay(double sampleRate, int)
{
    // One-pole release with a 50 ms time constant. At 48000 Hz this is exp(-1/2400), about 0.99958
    // per sample.
    releaseCoeff = (float) std::exp(-1.0 / (0.05 * sampleRate));
    // Clearing the envelopes lets each new run start as if from silence, so a live run and a
    // render can match.
    envelope[0] = envelope[1] = 0.0f;
}

void TestCompressor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int numSamples = buffer.getNumSamples();
    const int numInputs = getMainBusNumInputChannels();
    const int numOutputs = getMainBusNumOutputChannels();

    float peak = 0.0f;
    // Only main-bus input channels count toward the peak. Side-chain channels later in the buffer
    // are not included.
    for (int ch = 0; ch < juce::jmin(numInputs, buffer.getNumChannels()); ++ch)
        peak = juce::jmax(peak, buffer.getMagnitude(ch, 0, numSamples));
    lastInputPeak.store(peak);
    lastBlockSize.store(numSamples);
    processCalls.fetch_add(1);

    const float thresholdDb = threshold->get();
    // The fraction of the overshoot in dB that is removed; a ratio of 4 gives 0.75.
    const float slope = 1.0f - 1.0f / ratio->get();
    const float offset = dc->get();

    // At most two channels are processed, matching the two stored envelopes.
    for (int ch = 0; ch < juce::jmin(2, numOutputs, buffer.getNumChannels()); ++ch)
    {
        auto* data = buffer.getWritePointer(ch);
        float env = envelope[ch];
        for (int i = 0; i < numSamples; ++i)
        {
            const float level = std::abs(data[i]);
            // Instant attack: a louder sample replaces the envelope at once. A quieter one lets it
            // decay toward that level by releaseCoeff.
            env = level > env ? level : level + releaseCoeff * (env - level);
            // A zero envelope reads as -120 dB rather than minus infinity, so it stays below any
            // threshold in the -60 to 0 range.
            const float levelDb = juce::Decibels::gainToDecibels(env, -120.0f);
            // Example: threshold -20 dB, ratio 4 and envelope -8 dB give (12) x 0.75 = 9 dB of
            // reduction.
            const float reductionDb = levelDb > thresholdDb ? (levelDb - thresholdDb) * slope : 0.0f;
            // The offset is added after the gain, so a silent input comes out as a constant equal
            // to "dc".
            data[i] = data[i] * juce::Decibels::decibelsToGain(-reductionDb) + offset;
        }
        envelope[ch] = env;
    }
}

juce::AudioProcessorEditor* TestCompressor::createEditor()
{
    return new TestEditor(*this);
}

void TestCompressor::getStateInformation(juce::MemoryBlock& destination)
{
    juce::XmlElement state(stateTag);
    for (auto* param : getParameters())
        if (auto* p = dynamic_cast<juce::AudioParameterFloat*>(param))
            state.setAttribute(p->paramID, p->get());
    // The XML is wrapped by copyXmlToBinary, and setStateInformation reads it back with
    // getXmlFromBinary.
    copyXmlToBinary(state, destination);
}

void TestCompressor::setStateInformation(const void* data, int sizeInBytes)
{
    auto xml = getXmlFromBinary(data, sizeInBytes);
    // Data that does not parse, or that carries another tag, is ignored and leaves every parameter
    // as it was.
    if (xml == nullptr || ! xml->hasTagName(stateTag))
        return;

    for (auto* param : getParameters())
        if (auto* p = dynamic_cast<juce::AudioParameterFloat*>(param))
            if (xml->hasAttribute(p->paramID))
                *p = (float) xml->getDoubleAttribute(p->paramID);
}

} // namespace sorvane_test
