// Second-order (and first-order) section designs of the equaliser's band filters. Poles are
// placed by impulse invariance of the analogue prototype's poles; numerators are chosen so the
// digital magnitude equals the analogue one at chosen frequencies. Everything is double precision.
#pragma once

#include <vector>

namespace peq
{
// b0 + b1 z^-1 + b2 z^-2 over a0 + a1 z^-1 + a2 z^-2; a first-order section has a2 = b2 = 0.
struct Section
{
    double a0 = 1.0, a1 = 0.0, a2 = 0.0, b0 = 1.0, b1 = 0.0, b2 = 0.0;
};

using SectionList = std::vector<Section>;

namespace design
{
// Band-edge ratio of a Q: edges at w0 / D and w0 * D.
double bandEdgeRatio(double q);

// Q values of the sections of a steep filter of order n (Butterworth poles for Q = 1/sqrt 2).
std::vector<double> spreadQ(double q, int order);

// A section that passes the signal scaled by gain. Numerator and denominator hold no poles on
// the unit circle, so whatever state an earlier design left in it is flushed after two samples.
Section constantGain(double gain);

Section matchedLowPass(double w0, double q);
Section matchedHighPass(double w0, double q);
Section matchedPeak(double w0, double gain, double q);

// Shelf element with magnitude 1/sqrt(g) at 0 and sqrt(g) towards pi.
Section shelf(double w0, double g, double q);

Section firstOrderLowPass(double w0);
Section firstOrderHighPass(double w0);
Section firstOrderHighShelf(double w0, double gain);
Section firstOrderLowShelf(double w0, double gain);
Section firstOrderTiltShelf(double w0, double gain);

// Cascades of order n >= 2 built from spreadQ(shelfQ, n); gain is linear.
void appendHighShelfCascade(SectionList& out, double w0, double gain, double shelfQ, int order);
void appendLowShelfCascade(SectionList& out, double w0, double gain, double shelfQ, int order);
void appendTiltCascade(SectionList& out, double w0, double gain, double shelfQ, int order);

// Gain between the band edges and 1 outside; nothing for orders up to 2.
void appendPlateau(SectionList& out, double w0, double gain, double q, int order);
void appendNotch(SectionList& out, double w0, double q, int order);
void appendBandPass(SectionList& out, double w0, double q, int order);
} // namespace design
} // namespace peq
