#pragma once

#include <JuceHeader.h>

namespace cmn
{

/** Measures the peak level of each block the processor hands it and merges the levels into
    the records of the displays registered with it. It keeps no state of its own between
    blocks: each display takes its held values on its own timer and does its own ballistics. */
class LevelMeasurer : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<LevelMeasurer>;

    static constexpr int maxChannels = 6;
    /** Value of a held entry that holds nothing. */
    static constexpr float emptyDb = -100.0f;
    /** Level of a silent channel, an empty block or a cleared buffer. */
    static constexpr float silenceDb = -96.0f;
    /** The top of the measured range: a louder block, and one holding a sample that is not a
        finite number (an infinity or a NaN), is held at it, so the displays show the block as
        an over and then fall back from it as from any loud block, however loud it was. */
    static constexpr float topDb = 24.0f;

    /** The level record a display owns (usually as a base class) and registers with a
        measurer. Every member is guarded by spinLock. */
    struct Client
    {
        /** Per channel, the highest level in dB measured since the display last took it. */
        float heldDb[maxChannels] = { emptyDb, emptyDb, emptyDb, emptyDb, emptyDb, emptyDb };
        /** Channel count of the last measured block (at most maxChannels). */
        int channelCount = 0;
        juce::SpinLock spinLock;

        /** Forgets every held level; the channel count stays. */
        void reset() noexcept;

        /** Reads and clears one held level (emptyDb when nothing is held). */
        float takeHeldDb (int channel) noexcept;

        int getChannelCount() const noexcept;
    };

    LevelMeasurer() = default;
    ~LevelMeasurer() override = default;

    /** Audio thread: measures the first numSamples samples of up to six channels of the
        buffer and merges the levels into every registered client. Allocates nothing and never
        waits: while clientLock is held elsewhere the block is skipped. */
    void process (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    /** Resets every registered client's record. */
    void reset() noexcept;

    /** Registration helpers: both take clientLock (blocking; message thread). */
    void addClient (Client* client);
    void removeClient (Client* client);

    /** Registered records, in registration order; not owned. Guarded by clientLock. */
    juce::Array<Client*> clients;
    juce::CriticalSection clientLock;

    JUCE_DECLARE_NON_COPYABLE (LevelMeasurer)
};

} // namespace cmn
