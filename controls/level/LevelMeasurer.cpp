#include "controls/level/LevelMeasurer.h"

namespace cmn
{

void LevelMeasurer::Client::reset() noexcept
{
    const juce::SpinLock::ScopedLockType sl (spinLock);
    for (auto& v : heldDb)
        v = emptyDb;
}

float LevelMeasurer::Client::takeHeldDb (int channel) noexcept
{
    if (channel < 0 || channel >= maxChannels)
        return emptyDb;

    const juce::SpinLock::ScopedLockType sl (spinLock);
    const auto v = heldDb[channel];
    heldDb[channel] = emptyDb;
    return v;
}

int LevelMeasurer::Client::getChannelCount() const noexcept
{
    const juce::SpinLock::ScopedLockType sl (spinLock);
    return channelCount;
}

void LevelMeasurer::process (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    // The message thread holds clientLock while it registers, removes or resets displays: skip
    // this block rather than wait for it. The displays keep what they hold until they take it,
    // so a skipped block only delays the next level. Without a display nothing is measured.
    const juce::ScopedTryLock sl (clientLock);

    if (! sl.isLocked() || clients.isEmpty())
        return;

    const auto n = juce::jmin (buffer.getNumChannels(), maxChannels);
    const auto count = juce::jmin (juce::jmax (numSamples, 0), buffer.getNumSamples());

    float levels[maxChannels];

    for (int c = 0; c < n; ++c)
    {
        levels[c] = silenceDb;

        if (! buffer.hasBeenCleared() && count > 0)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (c), count);
            const auto peak = juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));

            // One comparison per channel and block keeps infinities and NaNs (for which it is
            // false) out of the held levels. Nothing above the top is held either: a display
            // would fall back from the whole height of such a level, for half a minute after
            // one sample of 1e30.
            if (! (peak <= std::numeric_limits<float>::max()))
                levels[c] = topDb;
            else if (peak > 0.0f)
                levels[c] = juce::jmin (20.0f * std::log10 (peak), topDb);
        }
    }

    for (auto* client : clients)
    {
        const juce::SpinLock::ScopedLockType csl (client->spinLock);

        for (int c = 0; c < n; ++c)
            if (levels[c] >= client->heldDb[c])
                client->heldDb[c] = levels[c];

        client->channelCount = n;
    }
}

void LevelMeasurer::reset() noexcept
{
    const juce::ScopedLock sl (clientLock);
    for (auto* client : clients)
        client->reset();
}

void LevelMeasurer::addClient (Client* client)
{
    if (client == nullptr)
        return;

    const juce::ScopedLock sl (clientLock);
    clients.addIfNotAlreadyThere (client);
}

void LevelMeasurer::removeClient (Client* client)
{
    const juce::ScopedLock sl (clientLock);
    clients.removeAllInstancesOf (client);
}

} // namespace cmn
