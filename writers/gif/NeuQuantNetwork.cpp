/*
 * Reduces an image's colours to a small palette by training a line of neurons on sampled pixels,
 * then finds the palette entry nearest to a given colour. Learn runs a contest for each sample,
 * pulls the winner and its neighbours on the line towards it, and periodically shrinks the alpha
 * and radius that govern those moves. The calls go in the order Learn, Finish, BuildIndex,
 * IndexOf: Finish brings the neurons from the x16 scale to bytes and records their palette
 * positions, BuildIndex sorts them by green, and the search relies on that order.
 */
#include "writers/gif/NeuQuantNetwork.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

#include "base/Error.h"

namespace quoralt {

namespace {

constexpr std::int32_t MaxDistance = std::numeric_limits<std::int32_t>::max();
// Frequencies and biases are fixed-point with 16 fraction bits.
constexpr std::int32_t BiasUnit = 65536;
// Beta is BiasUnit / 1024 and BetaGamma is Beta x 1024, matching the two 1024 factors in Contest.
constexpr std::int32_t Beta = 64;              // frequency gain of the closest neuron
constexpr std::int32_t BetaGamma = 65536;      // bias loss of the closest neuron
constexpr std::int32_t RadPowerUnit = 262144;  // neighbour moves: alpha x 256 of this

// A sum below zero turns into a huge unsigned number and ends at 255: -9 gives 268435455 after the
// shift. At the top, 4088 gives 256 and is cut to 255.
std::int32_t Limit255(std::int32_t value) {
    // (v + 8) >> 4 as an unsigned shift: rounds the x16 value back to a byte.
    const std::uint32_t scaled = static_cast<std::uint32_t>(value + 8) >> 4;
    return static_cast<std::int32_t>(std::min<std::uint32_t>(scaled, 255));
}

// Moves each channel by amount / unit of its difference: 1000 towards 2000 with 512 / 1024 gives
// 1500. Multiplying first keeps the precision; differences up to 4096 and amounts up to 262144
// give at most 2^30, which fits 32 bits.
void MoveTowards(NeuQuantNetwork::Neuron& n, std::int32_t blue, std::int32_t green, std::int32_t red,
                 std::int32_t amount, std::int32_t unit) {
    n.Blue -= ((n.Blue - blue) * amount) / unit;
    n.Green -= ((n.Green - green) * amount) / unit;
    n.Red -= ((n.Red - red) * amount) / unit;
}

}  // namespace

int NeuQuantSamplingFactor(std::int64_t pixelCount) {
    if (pixelCount < 2000) {
        return 1;
    }
    // (P - 2000) x 13 / 148000 + 2, rounded to nearest with halves to even,
    // done in exact integers: the same result as the real-number rule.
    constexpr std::int64_t divisor = 148000;
    // For 10000 pixels this is 400000: factor 2, remainder 104000. Twice the remainder exceeds the
    // divisor, so the result is 3.
    const std::int64_t numerator = (pixelCount - 2000) * 13 + 2 * divisor;
    std::int64_t factor = numerator / divisor;
    const std::int64_t twiceRemainder = 2 * (numerator % divisor);
    if (twiceRemainder > divisor || (twiceRemainder == divisor && factor % 2 != 0)) {
        ++factor;
    }
    return static_cast<int>(std::clamp<std::int64_t>(factor, 1, 30));
}

// A returned prime that passed the test shares no factor with the pixel count, so stepping modulo
// that count visits each pixel before repeating one. For 1497 bytes, 499 divides and 491 is
// returned.
int NeuQuantStep(std::int64_t byteCount) {
    for (const int prime : {499, 491, 487}) {
        if (byteCount % prime != 0) {
            return prime;
        }
    }
    return 503;
}

NeuQuantNetwork::NeuQuantNetwork(int colorCount) {
    if (colorCount < 1) {
        throw Error("The colour count must be at least 1", ErrorKind::InvalidInput);
    }
    const auto count = static_cast<std::size_t>(colorCount);
    neurons_.resize(count);
    frequency_.assign(count, BiasUnit / colorCount);
    bias_.assign(count, 0);
    radPower_.assign(count / 8, 0);
    for (int i = 0; i < colorCount; ++i) {
        Neuron& n = neurons_[static_cast<std::size_t>(i)];
        n.Blue = n.Green = n.Red = (i * 4096) / colorCount;
    }
    // The radius is kept x64 so that it can shrink by fractions. 256 colours give 2048 and rad_
    // 32; below 16 colours rad_ starts at 0 and neighbours do not move. rad_ never grows past
    // colorCount / 8, the size of radPower_.
    radius_ = (colorCount / 8) * 64;
    rad_ = radius_ / 64;
    if (rad_ <= 1) {
        rad_ = 0;
    }
    ComputeRadPower();
}

// The weight falls with the square of the distance j: with alpha_ 1024 and rad_ 32, entry 16 is
// 1024 x 192 = 196608, three quarters of RadPowerUnit. A rad_ of 0 skips the loop and so the
// division by zero.
void NeuQuantNetwork::ComputeRadPower() {
    const std::int32_t radSquared = rad_ * rad_;
    for (std::int32_t j = 0; j < rad_; ++j) {
        radPower_[static_cast<std::size_t>(j)] = alpha_ * (((radSquared - j * j) * 256) / radSquared);
    }
}

// One pass settles two contests: closest goes by plain distance and has its frequency and bias
// adjusted, while the returned winner goes by distance less bias. Ties keep the lower index.
int NeuQuantNetwork::Contest(std::int32_t blue, std::int32_t green, std::int32_t red) {
    std::int32_t bestDistance = MaxDistance;
    std::int32_t bestBiasDistance = MaxDistance;
    int closest = 0;
    int winner = 0;
    const int count = ColorCount();
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const Neuron& n = neurons_[at];
        const std::int32_t distance =
            std::abs(n.Blue - blue) + std::abs(n.Green - green) + std::abs(n.Red - red);
        if (distance < bestDistance) {
            bestDistance = distance;
            closest = i;
        }
        // The bias is shifted as an unsigned number: a neuron whose bias went
        // negative (one that has been closest) gets a large head start.
        const auto biasTerm = static_cast<std::int32_t>(static_cast<std::uint32_t>(bias_[at]) >> 12);
        // A bias taken from 0 to -65536 shifts to 1048560, far more than the distance between two
        // colours.
        const std::int32_t biasDistance = distance - biasTerm;
        if (biasDistance < bestBiasDistance) {
            bestBiasDistance = biasDistance;
            winner = i;
        }
        // A frequency of 4096 loses 4 and adds 4096 to the bias; one below 1024 loses nothing. The
        // new bias counts from the next contest on.
        const std::int32_t betaFrequency = frequency_[at] / 1024;
        frequency_[at] -= betaFrequency;
        bias_[at] += betaFrequency * 1024;
    }
    frequency_[static_cast<std::size_t>(closest)] += Beta;
    bias_[static_cast<std::size_t>(closest)] -= BetaGamma;
    return winner;
}

void NeuQuantNetwork::MoveNeighbours(int winner, std::int32_t blue, std::int32_t green, std::int32_t red) {
    // Both bounds are exclusive. With winner 2 and rad_ 4, neurons 3 to 5 and 1 to 0 move. The
    // step starts at 1 because LearnSample has already moved the winner.
    const int low = std::max(winner - rad_, -1);
    const int high = std::min(winner + rad_, ColorCount());
    int above = winner + 1;
    int below = winner - 1;
    std::size_t step = 1;
    while (above < high || below > low) {
        const std::int32_t amount = radPower_[step++];
        if (above < high) {
            MoveTowards(neurons_[static_cast<std::size_t>(above++)], blue, green, red, amount, RadPowerUnit);
        }
        if (below > low) {
            MoveTowards(neurons_[static_cast<std::size_t>(below--)], blue, green, red, amount, RadPowerUnit);
        }
    }
}

void NeuQuantNetwork::LearnSample(std::int32_t blue, std::int32_t green, std::int32_t red) {
    const int winner = Contest(blue, green, red);
    // While alpha_ is still InitialAlpha the winner lands exactly on the colour.
    MoveTowards(neurons_[static_cast<std::size_t>(winner)], blue, green, red, alpha_, InitialAlpha);
    if (rad_ > 0) {
        MoveNeighbours(winner, blue, green, red);
    }
}

// From 1024 and 2048, with a decrement of 30, alpha_ becomes 990, radius_ 1980 and rad_ 30. The
// weights depend on alpha_ and rad_, so they are rebuilt last.
void NeuQuantNetwork::ShrinkAfterCycle(std::int32_t alphaDecrement) {
    alpha_ -= alpha_ / alphaDecrement;
    radius_ -= radius_ / RadiusDecrease;
    rad_ = radius_ / 64;
    if (rad_ <= 1) {
        rad_ = 0;
    }
    ComputeRadPower();
}

void NeuQuantNetwork::Learn(const RasterImage& image) {
    const int width = image.Width();
    const std::int64_t pixelCount = static_cast<std::int64_t>(width) * image.Height();
    if (pixelCount == 0) {
        return;
    }
    const std::int64_t byteCount = 3 * pixelCount;
    const int factor = NeuQuantSamplingFactor(pixelCount);
    const std::int32_t alphaDecrement = 30 + (factor - 1) / 3;
    // 307200 pixels give factor 29, 10593 samples and a cycle of 105, hence 100 shrinks. Below 200
    // samples the cycle is 1 and each sample is followed by a shrink.
    const std::int64_t samples = byteCount / (3 * factor);
    const std::int64_t cycle = std::max<std::int64_t>(samples / 100, 1);
    const std::int64_t step = NeuQuantStep(byteCount);

    std::int64_t position = 0;
    for (std::int64_t s = 1; s <= samples; ++s) {
        const std::uint8_t* pixel =
            image.Pixel(static_cast<int>(position % width), static_cast<int>(position / width));
        LearnSample(pixel[0] * 16, pixel[1] * 16, pixel[2] * 16);
        // Wraps around the image; the remainder also keeps an image smaller
        // than the step (under 503 pixels) inside its bounds.
        position = (position + step) % pixelCount;
        if (s % cycle == 0) {
            ShrinkAfterCycle(alphaDecrement);
        }
    }
}

void NeuQuantNetwork::Finish(std::span<std::uint8_t> colorMap) {
    if (colorMap.size() < 3 * neurons_.size()) {
        throw Error("The colour map is too small", ErrorKind::InvalidInput);
    }
    for (std::size_t i = 0; i < neurons_.size(); ++i) {
        Neuron& n = neurons_[i];
        n.Blue = Limit255(n.Blue);
        n.Green = Limit255(n.Green);
        n.Red = Limit255(n.Red);
        // Saved before BuildIndex reorders the neurons, since the colour map keeps the present
        // order.
        n.Index = static_cast<std::int32_t>(i);
        colorMap[3 * i] = static_cast<std::uint8_t>(n.Blue);
        colorMap[3 * i + 1] = static_cast<std::uint8_t>(n.Green);
        colorMap[3 * i + 2] = static_cast<std::uint8_t>(n.Red);
    }
}

// Each green value gets a position to start searching from: the middle of its run of neurons, or
// the next higher green if it has none. Sorted greens 10, 10, 10, 40 give 1 for green 10, 3 for
// greens 11 to 39 and 3 from 40 up. Greens must already be 0 to 255, as they index the table.
void NeuQuantNetwork::BuildIndex() {
    const int count = ColorCount();
    greenIndex_.assign(256, 0);
    std::int32_t previous = 0;
    int start = 0;
    for (int i = 0; i < count; ++i) {
        // Selection sort: the first neuron with the smallest green moves to i.
        int smallest = i;
        for (int j = i + 1; j < count; ++j) {
            if (neurons_[static_cast<std::size_t>(j)].Green <
                neurons_[static_cast<std::size_t>(smallest)].Green) {
                smallest = j;
            }
        }
        std::swap(neurons_[static_cast<std::size_t>(i)], neurons_[static_cast<std::size_t>(smallest)]);
        const std::int32_t green = neurons_[static_cast<std::size_t>(i)].Green;
        if (green != previous) {
            greenIndex_[static_cast<std::size_t>(previous)] = (start + i) / 2;
            for (std::int32_t j = previous + 1; j < green; ++j) {
                greenIndex_[static_cast<std::size_t>(j)] = i;
            }
            previous = green;
            start = i;
        }
    }
    greenIndex_[static_cast<std::size_t>(previous)] = (start + count - 1) / 2;
    for (std::int32_t j = previous + 1; j < 256; ++j) {
        greenIndex_[static_cast<std::size_t>(j)] = count - 1;
    }
}

int NeuQuantNetwork::IndexOf(std::uint8_t blue, std::uint8_t green, std::uint8_t red) const {
    const int count = ColorCount();
    // Byte colours differ by at most 765, so the first neuron examined always beats this start
    // value; -1 is left for a network without neurons.
    std::int32_t bestDistance = 1000;
    int best = -1;
    int up = greenIndex_.empty() ? 0 : greenIndex_[green];
    int down = up - 1;
    // Walk outward from the neurons of this green; a side stops as soon as
    // the green difference alone reaches the best distance.
    auto consider = [&](const Neuron& n, std::int32_t distance) {
        // The absolute value matters for a green above the largest one: up then starts at the last
        // neuron and the difference is negative.
        distance = std::abs(distance) + std::abs(n.Blue - blue);
        if (distance < bestDistance) {
            distance += std::abs(n.Red - red);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = n.Index;
            }
        }
    };
    while (up < count || down >= 0) {
        if (up < count) {
            const Neuron& n = neurons_[static_cast<std::size_t>(up)];
            const std::int32_t distance = n.Green - green;
            if (distance >= bestDistance) {
                up = count;
            } else {
                ++up;
                consider(n, distance);
            }
        }
        if (down >= 0) {
            const Neuron& n = neurons_[static_cast<std::size_t>(down)];
            const std::int32_t distance = green - n.Green;
            if (distance >= bestDistance) {
                down = -1;
            } else {
                --down;
                consider(n, distance);
            }
        }
    }
    return best;
}

}  // namespace quoralt
