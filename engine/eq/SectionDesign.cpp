/*
 * Designs the equaliser's second-order and first-order sections. Most poles are analogue prototype
 * poles mapped by z = exp(s). Numerators, and for the notch the denominator, are fitted as
 * squared-magnitude terms T0, T1, T2 so the digital response equals the analogue one at chosen
 * frequencies. Phi weighs the terms at a frequency, solveThree or solveTwo fit them, and
 * polynomialFromTerms turns them back into coefficients. The append functions then cascade or
 * repeat sections into a SectionList.
 */
#include "engine/eq/SectionDesign.h"

#include <algorithm>
#include <cmath>

namespace peq::design
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double sqrt2 = 1.41421356237309504880;

// Weights of |P(e^jW)|^2 = T0 phi0 + T1 phi1 + T2 phi2 for a polynomial described by T0, T1, T2.
struct Phi
{
    // phi0 = cos^2(W/2) and phi2 = sin^2 W. W = 0 gives (1, 0, 0) and W = pi gives (0, 1, 0), so
    // T0 and T1 are the squared magnitudes at those two points.
    double p0, p1, p2;

    explicit Phi(double w)
    {
        const double s = std::sin(w * 0.5);
        p1 = s * s;
        p0 = 1.0 - p1;
        p2 = 4.0 * p0 * p1;
    }
};

struct Terms
{
    double t0 = 0.0, t1 = 0.0, t2 = 0.0;

    double at(const Phi& phi) const { return t0 * phi.p0 + t1 * phi.p1 + t2 * phi.p2; }
};

Terms denominatorTerms(double a1, double a2)
{
    const double sum = 1.0 + a1 + a2, diff = 1.0 - a1 + a2;
    return { sum * sum, diff * diff, -4.0 * a2 };
}

struct PolePair
{
    double a1, a2;
};

// Impulse invariance of the roots of s^2 + 2 zeta w s + w^2, which lie at radius exp(-zeta w);
// above zeta = 1 the roots are real and cosh replaces cos.
PolePair matchedPoles(double zeta, double w)
{
    const double r = std::exp(-zeta * w);
    const double c = zeta <= 1.0 ? std::cos(std::sqrt(1.0 - zeta * zeta) * w)
                                 : std::cosh(std::sqrt(zeta * zeta - 1.0) * w);
    return { -2.0 * r * c, std::exp(-2.0 * zeta * w) };
}

struct Poly
{
    double c0, c1, c2;
};

// The polynomial c0 + c1 z^-1 + c2 z^-2 whose squared magnitude has the terms t.
Poly polynomialFromTerms(const Terms& t)
{
    const double s0 = std::sqrt(std::max(0.0, t.t0));
    const double s1 = std::sqrt(std::max(0.0, t.t1));
    // s0 = c0 + c1 + c2 and s1 = c0 - c1 + c2, so w = c0 + c2. With c0 c2 = -T2/4, c0 is the
    // larger root of x^2 - w x - T2/4.
    const double w = (s0 + s1) * 0.5;
    const double c0 = (w + std::sqrt(std::max(0.0, w * w + t.t2))) * 0.5;
    return { c0, (s0 - s1) * 0.5, -t.t2 / (4.0 * c0) };
}

// Solves T0 phi0(W_k) + T1 phi1(W_k) + T2 phi2(W_k) = target_k for three frequencies.
Terms solveThree(const double (&w)[3], const double (&target)[3])
{
    double m[3][4];
    for (int k = 0; k < 3; ++k)
    {
        const Phi phi(w[k]);
        m[k][0] = phi.p0;
        m[k][1] = phi.p1;
        m[k][2] = phi.p2;
        m[k][3] = target[k];
    }

    for (int col = 0; col < 3; ++col)
    {
        int pivot = col;
        for (int r = col + 1; r < 3; ++r)
            if (std::abs(m[r][col]) > std::abs(m[pivot][col]))
                pivot = r;
        if (pivot != col)
            for (int c = 0; c < 4; ++c)
                std::swap(m[col][c], m[pivot][c]);

        for (int r = col + 1; r < 3; ++r)
        {
            const double f = m[r][col] / m[col][col];
            for (int c = col; c < 4; ++c)
                m[r][c] -= f * m[col][c];
        }
    }

    double x[3];
    for (int r = 2; r >= 0; --r)
    {
        double v = m[r][3];
        for (int c = r + 1; c < 3; ++c)
            v -= m[r][c] * x[c];
        x[r] = v / m[r][r];
    }
    return { x[0], x[1], x[2] };
}

// With T0 known, solves for T1 and T2 from the equations at two frequencies.
Terms solveTwo(double t0, double wa, double targetA, double wb, double targetB)
{
    const Phi pa(wa), pb(wb);
    const double ra = targetA - t0 * pa.p0, rb = targetB - t0 * pb.p0;
    const double det = pa.p1 * pb.p2 - pa.p2 * pb.p1;
    return { t0, (ra * pb.p2 - pa.p2 * rb) / det, (pa.p1 * rb - ra * pb.p1) / det };
}

// Returns the root z of x = -2z / (1 + z)^2, written without dividing by x, so x = 0 gives z = 0.
// For example, x = 4 gives -4 / (1 + 4 + 3) = -0.5.
double onePole(double x)
{
    return -x / (1.0 + x + std::sqrt(1.0 + 2.0 * x));
}

Section fromParts(const PolePair& den, const Poly& num)
{
    return { 1.0, den.a1, den.a2, num.c0, num.c1, num.c2 };
}

void scaleNumerator(Section& s, double k)
{
    s.b0 *= k;
    s.b1 *= k;
    s.b2 *= k;
}
} // namespace

double bandEdgeRatio(double q)
{
    // Equals 1/(2q) + sqrt(1 + 1/(4q^2)), so the two edges are w0/q apart. For example, q = 2/3
    // gives D = 0.75 + 1.25 = 2.
    return std::exp(std::asinh(1.0 / (2.0 * q)));
}

std::vector<double> spreadQ(double q, int order)
{
    std::vector<double> qs;
    if (order < 2)
        return qs;

    const int k = order / 2;
    const double c = std::pow(q * sqrt2, 1.0 / k);
    const double s = 12.0 * std::log10(q * sqrt2) / std::pow((double) order, 1.5);
    // For q = 1/sqrt 2, c = 1 and s = 0, which leaves the Butterworth Qs: 0.541 and 1.307 for
    // order 4. The exponents are symmetric about zero, so the Qs' product is c^k = q sqrt 2 times
    // the Butterworth product.
    for (int i = 0; i < k; ++i)
        qs.push_back(std::pow(2.0, (i - k / 2.0 + 0.5) * s) * c / (2.0 * std::cos((2 * i + 1) * pi / (4.0 * k))));
    return qs;
}

Section constantGain(double gain)
{
    return { 1.0, 0.0, 0.0, gain, 0.0, 0.0 };
}

Section matchedLowPass(double w0, double q)
{
    const auto den = matchedPoles(1.0 / (2.0 * q), w0);
    const auto terms = denominatorTerms(den.a1, den.a2);
    // Squared magnitude of w0^2 / (s^2 + s w0/q + w0^2), which is 1 at w = 0 and q^2 at w0.
    const auto analogue = [w0, q](double w) {
        const double d = w0 * w0 - w * w, e = w0 * w / q;
        return w0 * w0 * w0 * w0 / (d * d + e * e);
    };

    double w[3];
    // At small w0, rows for 0, w0/2 and w0 are nearly dependent, because phi0 is near 1 and phi2
    // near 4 phi1; matching at pi and the midpoint avoids that. Otherwise matching at 0 fixes the
    // DC gain at 1.
    if (w0 <= pi / 32.0)
    {
        w[0] = pi;
        w[1] = w0;
        w[2] = (w0 + pi) * 0.5;
    }
    else
    {
        w[0] = 0.0;
        w[1] = w0 * 0.5;
        w[2] = w0;
    }

    double target[3];
    for (int k = 0; k < 3; ++k)
        target[k] = terms.at(Phi(w[k])) * analogue(w[k]);
    return fromParts(den, polynomialFromTerms(solveThree(w, target)));
}

Section matchedHighPass(double w0, double q)
{
    const auto den = matchedPoles(1.0 / (2.0 * q), w0);
    const Phi phi(w0);
    // b0 (1 - z^-1)^2 has squared magnitude 16 b0^2 phi1^2 at w0, and the analogue high-pass has
    // magnitude q there.
    const double b0 = q * std::sqrt(denominatorTerms(den.a1, den.a2).at(phi)) / (4.0 * phi.p1);
    return { 1.0, den.a1, den.a2, b0, -2.0 * b0, b0 };
}

Section matchedPeak(double w0, double gain, double q)
{
    const auto den = matchedPoles(1.0 / (2.0 * q * std::sqrt(gain)), w0);
    const auto a = denominatorTerms(den.a1, den.a2);
    const Phi phi(w0);
    const double g2 = gain * gain;
    // As a function of phi1, d|A|^2/dphi1 = T1 - T0 + 4 (phi0 - phi1) T2; r2 is that slope at w0
    // times gain^2.
    const double r2 = (a.t1 - a.t0 + 4.0 * (phi.p0 - phi.p1) * a.t2) * g2;

    Terms b;
    b.t0 = a.t0;
    // B0 = A0 keeps the DC gain at 1. B2 and B1 then make |B|^2 equal gain^2 |A|^2 at w0 in both
    // value and slope, so the response has its extremum, gain, at w0.
    b.t2 = (a.at(phi) * g2 - r2 * phi.p1 - a.t0) / (4.0 * phi.p1 * phi.p1);
    b.t1 = r2 + a.t0 + 4.0 * (phi.p1 - phi.p0) * b.t2;
    return fromParts(den, polynomialFromTerms(b));
}

Section shelf(double w0, double g, double q)
{
    // A boost is designed as the cut by 1/g and then inverted by swapping numerator and
    // denominator.
    const bool boost = g > 1.0;
    if (boost)
        g = 1.0 / g;

    const double c = std::sqrt(g), d = std::sqrt(c), e = d / (2.0 * q);
    const double cw = d >= e ? std::cos(std::sqrt(d * d - e * e) * w0) : std::cosh(std::sqrt(e * e - d * d) * w0);
    const PolePair den { -2.0 * std::exp(-e * w0) * cw, std::exp(-2.0 * e * w0) };
    const auto a = denominatorTerms(den.a1, den.a2);

    const double k = (d * w0 / q) * (d * w0 / q);
    const auto analogue = [w0, c, k](double w) {
        const double n = w0 * w0 - c * w * w, m = c * w0 * w0 - w * w;
        return (n * n + k * w * w) / (m * m + k * w * w);
    };

    // Matching frequencies: the two frequencies where the analogue shelf is steepest when they
    // exist on the axis, otherwise half the corner and the corner itself.
    double w1 = w0 * 0.5, j0 = w0;
    const double l = -2.0 * (g + 1.0) * (w0 * q) * (w0 * q);
    const double m = (2.0 * q * q - 1.0) * c;
    // rp and rm solve m W^2 + l W + w0^4 m = 0 for W = w^2 and multiply to w0^4, so the two
    // frequencies sit geometrically either side of w0.
    const double disc = l * l - 4.0 * w0 * w0 * w0 * w0 * m * m;
    if (disc > 0.0)
    {
        const double rp = (std::sqrt(disc) - l) / (2.0 * m);
        const double rm = (-l - std::sqrt(disc)) / (2.0 * m);
        if (rp >= 0.0 && rm >= 0.0)
        {
            const double t = std::sqrt(rp), u = std::sqrt(rm);
            if (t >= pi && u >= pi)
            {
                w1 = pi * 0.5;
                j0 = pi;
            }
            else
            {
                w1 = std::min(t, u);
                j0 = std::min(pi, std::max(t, u));
            }
        }
    }

    // B0 = A0 / g gives the digital section the analogue shelf's DC magnitude of 1/sqrt g.
    const double b0Term = a.t0 / (c * c);
    const auto attempt = [&](double j) {
        return solveTwo(b0Term, w1, a.at(Phi(w1)) * analogue(w1), j, a.at(Phi(j)) * analogue(j));
    };
    const auto usable = [](const Terms& t) {
        const double w = (std::sqrt(std::max(0.0, t.t0)) + std::sqrt(std::max(0.0, t.t1))) * 0.5;
        return t.t0 > 0.0 && t.t1 > 0.0 && w * w + t.t2 > 0.0;
    };

    // Move the upper matching point towards pi until the numerator is realisable; give up after
    // twenty attempts and keep the first one (the clamps in polynomialFromTerms keep it finite).
    double j = j0;
    Terms b = attempt(j);
    for (int tries = 1; tries < 20 && ! usable(b); ++tries)
    {
        j = (j + pi) * 0.5;
        b = attempt(j);
    }
    if (! usable(b))
        b = attempt(j0);

    const auto num = polynomialFromTerms(b);
    // After the swap the section has a0 = num.c0 rather than 1, and runs from 1/sqrt g at 0 to
    // sqrt g towards pi for the caller's g.
    if (boost)
        return { num.c0, num.c1, num.c2, 1.0, den.a1, den.a2 };
    return { 1.0, den.a1, den.a2, num.c0, num.c1, num.c2 };
}

Section firstOrderLowPass(double w0)
{
    const double fc = w0 / pi;
    // fc is w0 over Nyquist. r is the analogue low-pass squared magnitude at k pi, which lies
    // between pi/2 (fc near 0) and pi/sqrt 2 (fc = 1).
    const double k = std::sqrt(1.0 + fc * fc) * 0.5;
    const double r = fc * fc / (k * k + fc * fc);
    const double p = std::exp(-w0);
    const double x = r * 2.0 * p / ((1.0 - p) * (1.0 - p)) + (r - 1.0) / (1.0 - std::cos(k * pi));
    const double z = onePole(x);
    const double b0 = (1.0 - p) / (1.0 + z);
    return { 1.0, -p, 0.0, b0, z * b0, 0.0 };
}

Section firstOrderHighPass(double w0)
{
    const double h = w0 * 0.5;
    // r is the analogue high-pass squared magnitude h^2/(h^2 + w0^2) at h = w0/2, which is 0.2 for
    // every w0.
    const double r = h * h / (w0 * w0 + h * h);
    const double p = std::exp(-w0);
    const double sh = std::sin(h * 0.5);
    const double s = sh * sh;
    // Sets 4 b0^2 phi1 of b0 (1 - z^-1) equal to r times (1 - p)^2 phi0 + (1 + p)^2 phi1 at h,
    // with phi1 = s.
    const double b0 = 0.5 * std::sqrt(((1.0 + p) * (1.0 + p) * s + (1.0 - s) * (1.0 - p) * (1.0 - p)) * r / s);
    return { 1.0, -p, 0.0, b0, -b0, 0.0 };
}

namespace
{
constexpr double twoOverPiSquared = 0.20264236728467555;

struct ShelfPoles
{
    double u, v;
};

ShelfPoles firstOrderShelfPoles(double w0, double gain)
{
    // u and v differ only in using gain against 1/gain, so gain 1 makes them equal and makes each
    // shelf below flat.
    const double fc = w0 / pi, fm = 0.75 * fc;
    const double kappa = -1.0 / (1.0 - std::cos(pi * fm));
    const double u = onePole((1.0 / (fm * fm) + gain / (fc * fc)) * twoOverPiSquared + kappa);
    const double v = onePole((1.0 / (fm * fm) + 1.0 / (gain * fc * fc)) * twoOverPiSquared + kappa);
    return { u, v };
}
} // namespace

Section firstOrderHighShelf(double w0, double gain)
{
    const auto [u, v] = firstOrderShelfPoles(w0, gain);
    const double ra = std::sqrt(gain);
    const double t = ((1.0 + v) / (1.0 + u)) / ra;
    return { 1.0, v, 0.0, t * ra, u * t * ra, 0.0 };
}

Section firstOrderLowShelf(double w0, double gain)
{
    const auto [u, v] = firstOrderShelfPoles(w0, gain);
    const double ra = std::sqrt(gain);
    // u and v swap roles here, and t sets the DC gain to ra / sqrt(1/gain) = gain.
    const double t = ((1.0 + u) / (1.0 + v)) / std::sqrt(1.0 / gain);
    return { 1.0, u, 0.0, t * ra, v * t * ra, 0.0 };
}

Section firstOrderTiltShelf(double w0, double gain)
{
    const auto [u, v] = firstOrderShelfPoles(w0, gain);
    const double t = ((1.0 + v) / (1.0 + u)) / std::sqrt(gain);
    return { 1.0, v, 0.0, t, u * t, 0.0 };
}

namespace
{
enum class ShelfCascade
{
    high, // sections shelving up by g, numerators lifted by sqrt(g)
    low,  // sections shelving by 1/g, numerators lifted by sqrt(g)
    tilt  // sections shelving up by g as they are
};

// The gain is shared evenly: each of the m sections of spreadQ(shelfQ, order) gets g = gain^(1/m).
void appendShelfCascade(SectionList& out, ShelfCascade kind, double w0, double gain, double shelfQ, int order)
{
    const auto qs = spreadQ(shelfQ, order);
    if (qs.empty())
        return;
    const double g = std::pow(gain, 1.0 / (double) qs.size());
    for (double q : qs)
    {
        // shelf runs from 1/sqrt g at DC to sqrt g. The sqrt g lift turns that into 1 to g for
        // high, and, with 1/g, into g to 1 for low.
        auto s = shelf(w0, kind == ShelfCascade::low ? 1.0 / g : g, q);
        if (kind != ShelfCascade::tilt)
            scaleNumerator(s, std::sqrt(g));
        out.push_back(s);
    }
}
} // namespace

void appendHighShelfCascade(SectionList& out, double w0, double gain, double shelfQ, int order)
{
    appendShelfCascade(out, ShelfCascade::high, w0, gain, shelfQ, order);
}

void appendLowShelfCascade(SectionList& out, double w0, double gain, double shelfQ, int order)
{
    appendShelfCascade(out, ShelfCascade::low, w0, gain, shelfQ, order);
}

void appendTiltCascade(SectionList& out, double w0, double gain, double shelfQ, int order)
{
    appendShelfCascade(out, ShelfCascade::tilt, w0, gain, shelfQ, order);
}

void appendPlateau(SectionList& out, double w0, double gain, double q, int order)
{
    if (order <= 2)
        return;

    constexpr double butterworthQ = 0.7071067811865476;
    const double d = bandEdgeRatio(q);

    // Low shelves of 1/gain at the lower edge and gain at the upper edge multiply to gain between
    // the edges and 1 outside. An edge too near 0 or pi becomes a single flat section instead.
    if (w0 / d > pi / 2400.0)
        appendLowShelfCascade(out, w0 / d, 1.0 / gain, butterworthQ, order);
    else
        out.push_back(constantGain(1.0));

    if (w0 * d < 11.0 * pi / 12.0)
        appendLowShelfCascade(out, w0 * d, gain, butterworthQ, order);
    else
        out.push_back(constantGain(gain));
}

void appendNotch(SectionList& out, double w0, double q, int order)
{
    if (order < 2)
        return;

    // Each of the n/2 equal sections sits at -6/n dB at the band edge, the cascade at -3 dB.
    const double ge = std::pow(10.0, -0.3 / order);
    const double we = w0 / bandEdgeRatio(q);
    // Chosen so the analogue notch's squared magnitude d^2/(d^2 + e^2) equals ge^2 at the band
    // edge we.
    const double qs = ge * we * w0 / (std::sqrt(1.0 - ge * ge) * (w0 * w0 - we * we));

    const double t = -2.0 * std::cos(w0);
    // Zeros on the unit circle at w0: 1 + t z^-1 + z^-2 has these terms, with T2 = -4 c0 c2 = -4.
    const Terms n { (2.0 + t) * (2.0 + t), (2.0 - t) * (2.0 - t), -4.0 };
    const auto analogue = [w0, qs](double w) {
        const double d = w0 * w0 - w * w, e = w0 * w / qs;
        return d * d / (d * d + e * e);
    };

    const double ds = bandEdgeRatio(qs);
    const double wl = w0 / ds, wu = w0 * ds;
    // The analogue response is zero at w0, so the matching points avoid it. When the upper edge
    // passes pi, the midpoint of wl and w0 takes its place.
    const double w3 = wu < pi ? wu : (w0 + wl) * 0.5;
    const double w[3] { 0.0, wl, w3 };
    double target[3];
    for (int k = 0; k < 3; ++k)
        target[k] = n.at(Phi(w[k])) / analogue(w[k]);

    const auto den = polynomialFromTerms(solveThree(w, target));
    const Section s { den.c0, den.c1, den.c2, 1.0, t, 1.0 };
    for (int i = 0; i < order / 2; ++i)
        out.push_back(s);
}

void appendBandPass(SectionList& out, double w0, double q, int order)
{
    if (order < 2)
        return;

    const double ge = std::pow(10.0, -0.3 / order);
    const double we = w0 / bandEdgeRatio(q);
    // For order 2, ge is about 0.708 and qs comes out close to q; qs is floored at 0.025.
    const double qs = std::max(0.025, std::sqrt(1.0 - ge * ge) * we * w0 / (ge * (w0 * w0 - we * we)));
    const auto den = matchedPoles(1.0 / (2.0 * qs), w0);
    const auto a = denominatorTerms(den.a1, den.a2);

    Terms b;
    // T0 = 0 puts a zero at DC. B1 and B2 match |A|^2 at w0 in value and slope, the matchedPeak
    // rule with gain 1, which gives a unity peak at w0.
    if (w0 > pi / 32.0)
    {
        const Phi phi(w0);
        const double r2 = a.t1 - a.t0 + 4.0 * (phi.p0 - phi.p1) * a.t2;
        b.t2 = (a.at(phi) - r2 * phi.p1) / (4.0 * phi.p1 * phi.p1);
        b.t1 = r2 + 4.0 * (phi.p1 - phi.p0) * b.t2;
    }
    else
    {
        // For small w0 the slope match gives way to a value match at the section's upper edge,
        // where the analogue band-pass is at half power.
        const double wm = bandEdgeRatio(qs) * w0;
        const double k = (w0 / qs) * (w0 / qs);
        const double dm = w0 * w0 - wm * wm;
        const double targetM = a.at(Phi(wm)) * k * wm * wm / (dm * dm + k * wm * wm);
        b = solveTwo(0.0, w0, a.at(Phi(w0)), wm, targetM);
    }

    const double s1 = std::sqrt(std::max(0.0, b.t1));
    const double w = s1 * 0.5;
    const double b0 = (w + std::sqrt(std::max(0.0, w * w + b.t2))) * 0.5;
    const Section s { 1.0, den.a1, den.a2, b0, -s1 * 0.5, -b.t2 / (4.0 * b0) };
    for (int i = 0; i < order / 2; ++i)
        out.push_back(s);
}
} // namespace peq::design
