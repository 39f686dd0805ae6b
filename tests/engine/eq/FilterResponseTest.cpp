// Magnitude responses of designed band filters, evaluated from the float coefficients the audio
// thread runs.
#include "engine/eq/BandFilter.h"
#include "engine/eq/SectionDesign.h"

#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using Filter = peq::BandFilter;

// One band's settings: sample rate, type value, order, centre or corner frequency, gain in dB, and
// Q.
struct Design
{
    double fs;
    int type, order;
    double f0, gainDb, q;
};

void configure(peq::BandFilter& filter, const Design& d)
{
    // Block size and channel count do not enter the coefficients. The probes read stages straight
    // after the setters, with no explicit design() call.
    filter.prepare({ d.fs, 64, 2 });
    filter.setType(d.type);
    filter.setOrder((size_t) d.order);
    filter.setGain(d.gainDb);
    filter.setQ(d.q);
    filter.setFrequency((float) d.f0);
}

double responseDb(peq::BandFilter& filter, double f)
{
    // The cascade's magnitude is the product of each active stage's magnitude, so its dB value is
    // the sum of the stage dB values. With no stages the product stays 1, which is 0 dB, and that
    // is how the flat cases pass.
    double magnitude = 1.0;
    for (size_t j = 0; j < filter.numStages.load(); ++j)
        magnitude *= filter.stages[j].coefficients->getMagnitudeForFrequency(f, filter.spec.sampleRate);
    // A magnitude of exactly 0 gives minus infinity here. That is why the notch zero is tested
    // with a bound, not a tolerance.
    return 20.0 * std::log10(magnitude);
}

struct Probe
{
    std::string label;
    Design design;
    double freq, expectedDb, toleranceDb;
};

std::vector<Probe> probes()
{
    std::vector<Probe> p;
    // Keeps the top probes just below Nyquist, at 23995.2 Hz for 48 kHz.
    const double nyquistFraction = 0.4999;

    for (double fs : { 44100.0, 48000.0, 192000.0 })
    {
        const auto rate = " @" + std::to_string((int) fs);
        // Each probe names a design, a frequency, the expected dB value and a tolerance.
        // Tolerances are 0.01 dB where the value is treated as exact, and up to 0.2 dB near
        // Nyquist and for the plateau.
        p.push_back({ "peak centre" + rate, { fs, Filter::Peak, 2, 1000, 12, 1 }, 1000, 12.0, 0.01 });
        p.push_back({ "peak dc" + rate, { fs, Filter::Peak, 2, 1000, 12, 1 }, 0, 0.0, 0.01 });
        // The analogue prototype itself is still 0.05 dB off flat at 22 kHz.
        p.push_back({ "peak nyquist" + rate, { fs, Filter::Peak, 2, 1000, -12, 1 }, fs / 2, 0.0, 0.1 });
        p.push_back({ "low shelf 2nd dc" + rate, { fs, Filter::LowShelf, 2, 1000, 12, 0.707 }, 0, 12.0, 0.01 });
        p.push_back({ "high shelf 4th corner" + rate, { fs, Filter::HighShelf, 4, 1000, 12, 0.707 }, 1000, 6.0, 0.1 });
        // Half power at the corner: 20·log10(1/√2) ≈ -3.01 dB.
        p.push_back({ "first-order low pass" + rate, { fs, Filter::LowPass, 1, 1000, 0, 0.707 }, 1000, -3.01, 0.05 });
        p.push_back({ "first-order high pass" + rate, { fs, Filter::HighPass, 1, 1000, 0, 0.707 }, 1000, -3.01, 0.05 });
        p.push_back({ "low pass 4th corner" + rate, { fs, Filter::LowPass, 4, 1000, 0, 0.707 }, 1000, -3.01, 0.05 });
        p.push_back({ "high pass 8th corner" + rate, { fs, Filter::HighPass, 8, 200, 0, 0.707 }, 200, -3.01, 0.05 });
        p.push_back({ "high pass 8th pass band" + rate, { fs, Filter::HighPass, 8, 200, 0, 0.707 }, 4000, 0.0, 0.01 });
        p.push_back({ "plateau centre" + rate, { fs, Filter::Peak, 8, 1000, 9, 1 }, 1000, 9.0, 0.2 });
    }

    // Shelves and tilt at every order: half the gain at the corner, the full gain on their side.
    for (int order : { 1, 2, 4, 6, 8, 12, 16 })
    {
        const auto o = " order " + std::to_string(order);
        const double fs = 48000.0;
        p.push_back({ "high shelf dc" + o, { fs, Filter::HighShelf, order, 1000, 12, 0.707 }, 0, 0.0, 0.01 });
        p.push_back({ "high shelf corner" + o, { fs, Filter::HighShelf, order, 1000, 12, 0.707 }, 1000, 6.0, 0.1 });
        p.push_back({ "high shelf top" + o, { fs, Filter::HighShelf, order, 1000, 12, 0.707 }, fs * nyquistFraction, 12.0, 0.2 });
        p.push_back({ "low shelf dc" + o, { fs, Filter::LowShelf, order, 1000, 12, 0.707 }, 0, 12.0, 0.01 });
        p.push_back({ "low shelf corner" + o, { fs, Filter::LowShelf, order, 1000, 12, 0.707 }, 1000, 6.0, 0.1 });
        p.push_back({ "low shelf cut corner" + o, { fs, Filter::LowShelf, order, 1000, -12, 0.707 }, 1000, -6.0, 0.1 });
        // A +12 dB tilt runs from -6 dB at 0 Hz to +6 dB at the top and crosses 0 dB at the
        // corner.
        p.push_back({ "tilt dc" + o, { fs, Filter::TiltShelf, order, 1000, 12, 0.707 }, 0, -6.0, 0.01 });
        p.push_back({ "tilt corner" + o, { fs, Filter::TiltShelf, order, 1000, 12, 0.707 }, 1000, 0.0, 0.1 });
        p.push_back({ "tilt top" + o, { fs, Filter::TiltShelf, order, 1000, 12, 0.707 }, fs * nyquistFraction, 6.0, 0.2 });
    }

    // Butterworth low pass: -3 dB at the corner, 6 dB per octave per order above it.
    const std::pair<int, double> lowPassOctave[] { { 2, -12.3 }, { 4, -24.1 }, { 8, -48.2 }, { 16, -96.3 } };
    // One octave above the corner the analogue Butterworth gives -10·log10(1 + 4^order). For order
    // 2 that is -10·log10(17) ≈ -12.30 dB. The 0.15 dB tolerance covers the digital design's
    // deviation.
    for (const auto& [order, atOctave] : lowPassOctave)
    {
        const auto o = " order " + std::to_string(order);
        p.push_back({ "low pass corner" + o, { 48000, Filter::LowPass, order, 1000, 0, 0.707 }, 1000, -3.01, 0.02 });
        p.push_back({ "low pass octave" + o, { 48000, Filter::LowPass, order, 1000, 0, 0.707 }, 2000, atOctave, 0.15 });
        p.push_back({ "low pass dc" + o, { 48000, Filter::LowPass, order, 1000, 0, 0.707 }, 0, 0.0, 0.01 });
        p.push_back({ "high pass corner" + o, { 48000, Filter::HighPass, order, 1000, 0, 0.707 }, 1000, -3.01, 0.02 });
    }

    // Filter::Notch and band pass: -3 dB at both band edges for every order; the band pass passes its
    // centre at 0 dB, the notch removes it.
    for (double f0 : { 100.0, 1000.0, 5000.0 })
    {
        // The probes put the -3 dB edges at f0 / d and f0 · d, symmetric on a log scale around the
        // centre.
        const double d = peq::design::bandEdgeRatio(2.0);
        for (int order : { 2, 4, 8 })
        {
            const auto tag = " " + std::to_string((int) f0) + " Hz order " + std::to_string(order);
            p.push_back({ "notch lower edge" + tag, { 48000, Filter::Notch, order, f0, 0, 2 }, f0 / d, -3.0, 0.1 });
            p.push_back({ "notch upper edge" + tag, { 48000, Filter::Notch, order, f0, 0, 2 }, f0 * d, -3.0, 0.1 });
            p.push_back({ "notch dc" + tag, { 48000, Filter::Notch, order, f0, 0, 2 }, 0, 0.0, 0.01 });
            p.push_back({ "band pass centre" + tag, { 48000, Filter::BandPass, order, f0, 0, 2 }, f0, 0.0, 0.05 });
            p.push_back({ "band pass lower edge" + tag, { 48000, Filter::BandPass, order, f0, 0, 2 }, f0 / d, -3.0, 0.1 });
            p.push_back({ "band pass upper edge" + tag, { 48000, Filter::BandPass, order, f0, 0, 2 }, f0 * d, -3.0, 0.1 });
        }
    }

    // Filter::Plateau: the gain between the edges, half of it at each edge, flat outside.
    {
        // The plateau's edges come from bandEdgeRatio with its Q of 1. Each edge sits at half of 9
        // dB, 4.5 dB.
        const double d = peq::design::bandEdgeRatio(1.0);
        const Design plateau { 48000, Filter::Peak, 8, 1000, 9, 1 };
        p.push_back({ "plateau lower edge", plateau, 1000 / d, 4.5, 0.2 });
        p.push_back({ "plateau upper edge", plateau, 1000 * d, 4.5, 0.2 });
        p.push_back({ "plateau dc", plateau, 0, 0.0, 0.01 });
        p.push_back({ "plateau top", plateau, 23900, 0.0, 0.05 });
        // Type Plateau at order 16 must reach the same 9 dB at the centre as the order-8 peak
        // above.
        p.push_back({ "plateau by type 8", { 48000, Filter::Plateau, 16, 1000, 9, 1 }, 1000, 9.0, 0.2 });
        // An edge beyond the usable range drops its shelf: the plateau reaches to that end (the
        // float coefficients of shelves near 0 Hz cost a few hundredths of a dB).
        p.push_back({ "plateau near nyquist", { 48000, Filter::Peak, 8, 20000, 6, 1 }, 23900, 6.0, 0.1 });
        p.push_back({ "plateau near nyquist, below", { 48000, Filter::Peak, 8, 20000, 6, 1 }, 100, 0.0, 0.01 });
        // A -6 dB plateau at 12 Hz with Q 0.5 holds its cut all the way down to 0 Hz and is flat
        // again by 2 kHz.
        p.push_back({ "plateau near dc", { 48000, Filter::Peak, 8, 12, -6, 0.5 }, 0, -6.0, 0.1 });
        p.push_back({ "plateau near dc, above", { 48000, Filter::Peak, 8, 12, -6, 0.5 }, 2000, 0.0, 0.01 });
    }

    // Orders without a section of their own leave the band flat.
    p.push_back({ "peak 6 dB/oct is flat", { 48000, Filter::Peak, 1, 1000, 12, 1 }, 1000, 0.0, 1e-6 });
    p.push_back({ "notch 6 dB/oct is flat", { 48000, Filter::Notch, 1, 1000, 0, 2 }, 1000, 0.0, 1e-6 });
    p.push_back({ "band pass 6 dB/oct is flat", { 48000, Filter::BandPass, 1, 1000, 0, 2 }, 50, 0.0, 1e-6 });
    // Type 11 lies beyond the eight-entry type list, and the band stays flat.
    p.push_back({ "unknown type is flat", { 48000, 11, 4, 1000, 12, 1 }, 1000, 0.0, 1e-6 });
    return p;
}
} // namespace

TEST(FilterResponse, DesignedCoefficientsMeetTheirMagnitudes)
{
    for (const auto& probe : probes())
    {
        peq::BandFilter filter;
        configure(filter, probe.design);
        const double db = responseDb(filter, probe.freq);
        EXPECT_NEAR(db, probe.expectedDb, probe.toleranceDb) << probe.label << " at " << probe.freq << " Hz";
    }
}

TEST(FilterResponse, NotchReachesItsZeroAtTheCentre)
{
    for (int order : { 2, 4, 8 })
    {
        peq::BandFilter filter;
        configure(filter, { 48000, Filter::Notch, order, 1000, 0, 2 });
        // The exact zero gives minus infinity in dB, so the check is a bound of -60 dB.
        EXPECT_LT(responseDb(filter, 1000.0), -60.0) << order;
    }
}

TEST(FilterResponse, SectionCountFollowsTypeAndOrder)
{
    struct Case
    {
        int type, order;
        size_t sections;
    };
    // Pass and shelf types use one section per two orders (12 gives 6, 16 gives 8), and order 1
    // still gets one. A peak from order 4 up has one section per order. A notch at order 1 and a
    // plateau at order 2 get none. The out-of-list type 10 keeps a single section.
    const Case cases[] {
        { Filter::Peak, 1, 1 },     { Filter::Peak, 2, 1 },      { Filter::Peak, 4, 4 },     { Filter::Peak, 16, 16 },  { Filter::LowShelf, 1, 1 },
        { Filter::LowShelf, 12, 6 }, { Filter::LowPass, 16, 8 }, { Filter::HighPass, 6, 3 }, { Filter::Notch, 1, 0 },   { Filter::Notch, 8, 4 },
        { Filter::BandPass, 4, 2 }, { Filter::TiltShelf, 2, 1 },      { Filter::Plateau, 2, 0 },  { Filter::Plateau, 8, 8 }, { 10, 8, 1 },
    };
    for (const auto& c : cases)
    {
        peq::BandFilter filter;
        configure(filter, { 48000, c.type, c.order, 1000, 6, 1 });
        EXPECT_EQ(filter.numStages.load(), c.sections) << "type " << c.type << " order " << c.order;
    }
}

TEST(SpreadQ, GivesButterworthPolesAndKeepsTheBandQ)
{
    // r is 1/√2.
    const double r = 0.7071067811865476;
    // At order 4 the two section Qs are the fourth-order Butterworth values. Their product is
    // 0.5411961 · 1.3065630 ≈ 0.7071, the band Q.
    const auto four = peq::design::spreadQ(r, 4);
    ASSERT_EQ(four.size(), 2u);
    EXPECT_NEAR(four[0], 0.5411961, 1e-6);
    EXPECT_NEAR(four[1], 1.3065630, 1e-6);

    const auto six = peq::design::spreadQ(r, 6);
    ASSERT_EQ(six.size(), 3u);
    // The six-order spread keeps r as its middle Q. The product 0.5176381 · 0.7071068 · 1.9318517
    // again comes to about 0.7071.
    EXPECT_NEAR(six[0], 0.5176381, 1e-6);
    EXPECT_NEAR(six[1], r, 1e-9);
    EXPECT_NEAR(six[2], 1.9318517, 1e-6);

    // Order 2 gives one section carrying the band Q unchanged. Order 1 has no second-order
    // section, so the list is empty.
    EXPECT_NEAR(peq::design::spreadQ(3.0, 2).at(0), 3.0, 1e-12);
    EXPECT_TRUE(peq::design::spreadQ(3.0, 1).empty());
}

TEST(ShelfSection, StaysFiniteWhenNoMatchingPointIsRealisable)
{
    // Extreme corners and Qs (band frequencies from 10 Hz at 192 kHz to 20 kHz at 44.1 kHz, the
    // band Q range) push the matching search to its fallback; the section must still be usable:
    // finite coefficients and the shelf's level at 0 Hz.
    for (double w0 : { 3.3e-4, 0.01, 1.0, 2.85 })
        for (double q : { 0.025, 0.5, (double) 0.707f, 5.0, 40.0 })
            for (double g : { 0.001, 0.25, 4.0, 1000.0 })
            {
                // w0 is in radians per sample: 3.3e-4 ≈ 2π·10/192000 and 2.85 ≈ 2π·20000/44100.
                const auto s = peq::design::shelf(w0, g, q);
                for (double c : { s.a0, s.a1, s.a2, s.b0, s.b1, s.b2 })
                    ASSERT_TRUE(std::isfinite(c)) << w0 << " " << q << " " << g;
                // At 0 Hz (z = 1) the gain is the sum of the b coefficients over the sum of the a
                // coefficients. It must be 1/√g, for example 0.5 for g = 4, and the tolerance
                // scales with it to stay relative.
                const double dc = (s.b0 + s.b1 + s.b2) / (s.a0 + s.a1 + s.a2);
                EXPECT_NEAR(std::abs(dc), 1.0 / std::sqrt(g), 1e-6 / std::sqrt(g) + 1e-9) << w0 << " " << q << " " << g;
            }
}
