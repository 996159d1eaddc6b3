/*
 * Pins down the arithmetic of the neural colour quantiser, whose results depend on exact integer
 * rounding and on the order of steps. The first tests take the pieces singly: sampling factor,
 * step, initial state, contest, learning and shrinking. Learn is then compared with a second
 * network driven by hand through LearnSample and ShrinkAfterCycle in the expected pixel order. The
 * last tests cover what follows training: Finish brings the neurons to bytes, BuildIndex sorts
 * them by green, and IndexOf searches the sorted list. Neuron values are 16 times a byte value
 * until Finish.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "writers/gif/NeuQuantNetwork.h"

namespace quoralt {
namespace {

using Neuron = NeuQuantNetwork::Neuron;

void ExpectNeuron(const Neuron& n, int blue, int green, int red) {
    EXPECT_EQ(n.Blue, blue);
    EXPECT_EQ(n.Green, green);
    EXPECT_EQ(n.Red, red);
}

// The halves 8.5 and 21.5 go to the even neighbours 8 and 22. They lie on a line rising by 13 per
// 148000 pixels, which crosses 29.5 between 315076 and 315077, hence that pair. The last count is
// 2 to the power 32, which 32 bits cannot hold.
TEST(NeuQuantSamplingFactor, FollowsThePixelCountWithHalvesToEven) {
    const std::vector<std::pair<std::int64_t, int>> cases = {
        {1, 1},       {1999, 1},    {2000, 2},      {76000, 8} /* 8.5 */,       {224000, 22} /* 21.5 */,
        {315076, 29}, {315077, 30}, {10240000, 30}, {std::int64_t{4} << 30, 30}};
    for (const auto& [pixels, factor] : cases) {
        EXPECT_EQ(NeuQuantSamplingFactor(pixels), factor) << pixels << " pixels";
    }
}

// A prime that does not divide the byte count shares no factor with the pixel count either, so
// stepping by it around the image reaches every pixel once before repeating. When 499, 491 and 487
// all divide the count, 503 is returned.
TEST(NeuQuantStep, TakesTheFirstPrimeThatDoesNotDivideTheByteCount) {
    const std::vector<std::pair<std::int64_t, int>> cases = {
        {3, 499}, {3 * 499, 491}, {3 * 499 * 491, 487}, {std::int64_t{3} * 499 * 491 * 487, 503}};
    for (const auto& [bytes, step] : cases) {
        EXPECT_EQ(NeuQuantStep(bytes), step) << bytes << " bytes";
    }
}

TEST(NeuQuantNetwork, StartsOnTheGreyDiagonal) {
    NeuQuantNetwork network(256);
    // Neuron i of 256 starts at 16 x i in all three channels, so 255 starts at 4080.
    ExpectNeuron(network.Neurons()[0], 0, 0, 0);
    ExpectNeuron(network.Neurons()[10], 160, 160, 160);
    ExpectNeuron(network.Neurons()[255], 4080, 4080, 4080);
    EXPECT_EQ(network.Frequency(7), 256);
    EXPECT_EQ(network.Bias(7), 0);
    EXPECT_EQ(network.Alpha(), 1024);
    EXPECT_EQ(network.Radius(), 2048);
    // The radius is kept in 64ths of a neuron: 2048 / 64 = 32.
    EXPECT_EQ(network.Rad(), 32);
    // An assertion, because the entries up to 31 are read below. Each weight is alpha times a
    // factor of at most 256 that falls with the square of the distance.
    ASSERT_EQ(network.RadPower().size(), 32u);
    EXPECT_EQ(network.RadPower()[0], 262144);
    EXPECT_EQ(network.RadPower()[1], 261120);  // 1024 x (261888 / 1024 = 255.75 -> 255)
    EXPECT_EQ(network.RadPower()[31], 15360);  // 1024 x (16128 / 1024 = 15.75 -> 15)

    NeuQuantNetwork small(128);
    EXPECT_EQ(small.Radius(), 1024);
    EXPECT_EQ(small.Rad(), 16);
    EXPECT_EQ(NeuQuantNetwork(8).Rad(), 0);  // a radius of one neuron means no neighbours
}

// With all biases still zero the plain distance decides. Both neurons are 3 x 8 = 24 away, and
// only the kept one has its frequency raised by 64 and its bias lowered by 65536.
TEST(NeuQuantNetwork, ContestTiesKeepTheLowerIndex) {
    NeuQuantNetwork network(256);
    // Halfway between neurons 16 (256) and 17 (272).
    EXPECT_EQ(network.Contest(264, 264, 264), 16);
    EXPECT_EQ(network.Frequency(16), 320);
    EXPECT_EQ(network.Bias(16), -65536);
    EXPECT_EQ(network.Frequency(17), 256);
    EXPECT_EQ(network.Bias(17), 0);
}

// Contest tracks two neurons: it returns the one with the best biased distance, but updates the
// frequency and bias of the one that is closest without bias. Here they differ, 200 against 0. A
// signed shift would turn the negative bias into a small handicap and let neuron 0 win.
TEST(NeuQuantNetwork, ContestShiftsTheBiasUnsigned) {
    NeuQuantNetwork network(256);
    ASSERT_EQ(network.Contest(3200, 3200, 3200), 200);  // neuron 200 becomes closest once
    // Black is nearest to neuron 0, but neuron 200's negative bias, shifted as
    // an unsigned number, outweighs any distance.
    EXPECT_EQ(network.Contest(0, 0, 0), 200);
    EXPECT_EQ(network.Bias(0), -65536);  // neuron 0 was still the closest
    EXPECT_EQ(network.Frequency(0), 320);
}

TEST(NeuQuantNetwork, FrequencyAndBiasDecayOnceTheFrequencyReaches1024) {
    NeuQuantNetwork network(256);
    // Twelve wins raise the frequency by 12 x 64 = 768, from 256 to 1024, and lower the bias by 12
    // x 65536 = 786432. No decay shows yet.
    for (int i = 0; i < 12; ++i) {
        network.Contest(0, 0, 0);
    }
    EXPECT_EQ(network.Frequency(0), 1024);
    EXPECT_EQ(network.Bias(0), -786432);
    network.Contest(0, 0, 0);
    // The thirteenth contest first takes off 1024 / 1024 = 1 and gives 1024 back to the bias, then
    // adds the usual win of 64 and 65536.
    EXPECT_EQ(network.Frequency(0), 1024 - 1 + 64);
    EXPECT_EQ(network.Bias(0), -786432 + 1024 - 65536);
}

TEST(NeuQuantNetwork, LearnSampleMovesTheWinnerAndItsNeighbourhood) {
    NeuQuantNetwork network(256);
    // At the starting alpha of 1024 the winner moves all the way to the sample; neighbours move by
    // their weight out of 262144.
    network.LearnSample(0, 0, 0);
    ExpectNeuron(network.Neurons()[0], 0, 0, 0);
    ExpectNeuron(network.Neurons()[1], 1, 1, 1);         // 16 - (16 x 261120) / 262144
    ExpectNeuron(network.Neurons()[31], 467, 467, 467);  // 496 - (496 x 15360) / 262144
    ExpectNeuron(network.Neurons()[32], 512, 512, 512);  // outside the radius

    // A new network is needed: neuron 0 now has a negative bias and would win the next contest
    // whatever the colour, as ContestShiftsTheBiasUnsigned shows.
    NeuQuantNetwork middle(256);
    middle.LearnSample(1600, 1600, 1600);
    // 1584 - (-16 x 261120) / 262144: the quotient truncates toward zero (-15).
    ExpectNeuron(middle.Neurons()[99], 1599, 1599, 1599);
    ExpectNeuron(middle.Neurons()[101], 1601, 1601, 1601);
    ExpectNeuron(middle.Neurons()[68], 1088, 1088, 1088);  // lo = 100 - 32 is not moved
    ExpectNeuron(middle.Neurons()[132], 2112, 2112, 2112);
}

TEST(NeuQuantNetwork, CyclesShrinkAlphaAndTheRadius) {
    NeuQuantNetwork network(256);
    // The argument is a divisor: alpha and radius each lose a thirtieth, in whole numbers, and the
    // weights are recomputed from the new values.
    network.ShrinkAfterCycle(30);
    EXPECT_EQ(network.Alpha(), 990);    // 1024 - 1024 / 30
    EXPECT_EQ(network.Radius(), 1980);  // 2048 - 2048 / 30
    EXPECT_EQ(network.Rad(), 30);
    EXPECT_EQ(network.RadPower()[0], 253440);
    EXPECT_EQ(network.RadPower()[1], 252450);  // 990 x (230144 / 900 = 255.7 -> 255)

    // With alpha 990 the winner moves most of the way: 1600 - (-8 x 990) / 1024 = 1607.
    network.LearnSample(1608, 1600, 1600);
    EXPECT_EQ(network.Neurons()[100].Blue, 1607);
    EXPECT_EQ(network.Neurons()[100].Green, 1600);

    // The bound of 200 only keeps a radius that never shrinks from hanging the test; the check
    // after the loop tells whether zero was reached. A radius below 128 gives less than two
    // neurons, which counts as none.
    for (int i = 0; i < 200 && network.Rad() > 0; ++i) {
        network.ShrinkAfterCycle(30);
        if (network.Rad() == 0) {
            EXPECT_LT(network.Radius(), 128);  // rad = radius / 64 fell to 1
        }
    }
    EXPECT_EQ(network.Rad(), 0);
    // A copy, not a reference, as it must keep the values from before the sample.
    const Neuron before = network.Neurons()[151];
    network.LearnSample(2400, 2400, 2400);  // only the winner moves now
    ExpectNeuron(network.Neurons()[151], before.Blue, before.Green, before.Red);
}

TEST(NeuQuantNetwork, LearnSamplesPixelsInBlueGreenRedOrder) {
    RasterImage image(1, 1);
    image.SetPixel(0, 0, 10, 20, 30);
    NeuQuantNetwork network(256);
    network.Learn(image);
    ExpectNeuron(network.Neurons()[20], 160, 320, 480);  // the closest neuron takes the colour
    // Neuron 21 started at 336. Its blue is 176 too high and falls by 176 x 261120 / 262144 =
    // 175.3, cut to 175, giving 161. Its red is 144 too low and rises by 143, giving 479.
    ExpectNeuron(network.Neurons()[21], 161, 321, 479);
    EXPECT_EQ(network.Alpha(), 990);  // one sample is a whole cycle below 100 samples
    EXPECT_EQ(network.Rad(), 30);
}

TEST(NeuQuantNetwork, LearnStepsThroughTheImageByThePrimeFromTheTopRow) {
    RasterImage image(7, 3);  // 21 pixels, 63 bytes: step 499 = 16 (mod 21)
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 7; ++x) {
            // The channels vary differently with x and y, so a flipped row order or swapped
            // channels would train a different network.
            image.SetPixel(x, y, static_cast<std::uint8_t>(12 * x), static_cast<std::uint8_t>(80 * y),
                           static_cast<std::uint8_t>(250 - 9 * x - 30 * y));
        }
    }
    NeuQuantNetwork learnt(256);
    learnt.Learn(image);

    NeuQuantNetwork expected(256);
    // Pixel numbers counted from the top left, each 16 further on modulo 21. Every one of the 21
    // occurs once.
    const int order[] = {0, 16, 11, 6, 1, 17, 12, 7, 2, 18, 13, 8, 3, 19, 14, 9, 4, 20, 15, 10, 5};
    for (const int p : order) {
        // Number p is column p % 7 of row p / 7. The pixel's bytes are blue, green, red, scaled by
        // 16 to the neurons' range.
        const std::uint8_t* pixel = image.Pixel(p % 7, p / 7);
        expected.LearnSample(pixel[0] * 16, pixel[1] * 16, pixel[2] * 16);
        expected.ShrinkAfterCycle(30);  // fewer than 100 samples: every sample ends a cycle
    }
    for (int i = 0; i < 256; ++i) {
        const Neuron& a = learnt.Neurons()[static_cast<std::size_t>(i)];
        const Neuron& b = expected.Neurons()[static_cast<std::size_t>(i)];
        // Exact equality is intended: one sample out of order or one different rounding carries
        // through all later contests.
        ASSERT_TRUE(a.Blue == b.Blue && a.Green == b.Green && a.Red == b.Red) << "neuron " << i;
    }
    EXPECT_EQ(learnt.Alpha(), expected.Alpha());
}

TEST(NeuQuantNetwork, LearnStaysInsideAnImageSmallerThanTheStep) {
    RasterImage image(20, 15);  // 300 pixels: 499 would step past the end
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 20; ++x) {
            // x * y reaches 266 in the last corner and wraps to 10 in the cast; both networks read
            // the same image, so this does not affect the comparison.
            image.SetPixel(x, y, static_cast<std::uint8_t>(x * 13), static_cast<std::uint8_t>(y * 17),
                           static_cast<std::uint8_t>(x * y));
        }
    }
    NeuQuantNetwork learnt(256);
    learnt.Learn(image);

    // 300 samples in cycles of 3; the position wraps around the image
    // however far the step carries it: 0, 199, 98, 297, 196, ...
    NeuQuantNetwork expected(256);
    int p = 0;
    for (int s = 1; s <= 300; ++s) {
        const std::uint8_t* pixel = image.Pixel(p % 20, p / 20);
        expected.LearnSample(pixel[0] * 16, pixel[1] * 16, pixel[2] * 16);
        p = (p + 499) % 300;
        // 300 samples / 100 cycles = 3 samples per cycle. The shrink comes after the third sample,
        // so that sample is still learnt with the old alpha and radius.
        if (s % 3 == 0) {
            expected.ShrinkAfterCycle(30);
        }
    }
    for (int i = 0; i < 256; ++i) {
        const Neuron& a = learnt.Neurons()[static_cast<std::size_t>(i)];
        const Neuron& b = expected.Neurons()[static_cast<std::size_t>(i)];
        ASSERT_TRUE(a.Blue == b.Blue && a.Green == b.Green && a.Red == b.Red) << "neuron " << i;
    }
}

TEST(NeuQuantNetwork, FinishRoundsToBytesAndWritesTheMapInNeuronOrder) {
    NeuQuantNetwork network(256);
    // The Index given here is 0, so the values checked at the end must have been set by Finish.
    network.SetNeuron(100, {1608, 1607, 1600, 0});
    network.SetNeuron(255, {4095, 4088, 7, 0});
    std::array<std::uint8_t, 768> map{};
    network.Finish(map);
    // The map holds blue, green, red for each neuron, and adding 8 before the shift rounds to the
    // nearest byte.
    EXPECT_EQ(map[3 * 100], 101);      // (1608 + 8) >> 4
    EXPECT_EQ(map[3 * 100 + 1], 100);  // (1607 + 8) >> 4
    EXPECT_EQ(map[3 * 100 + 2], 100);
    EXPECT_EQ(map[3 * 255], 255);  // 4103 >> 4 = 256, limited
    EXPECT_EQ(map[3 * 255 + 1], 255);
    EXPECT_EQ(map[3 * 255 + 2], 0);  // 15 >> 4
    EXPECT_EQ(map[3 * 7], 7);        // untouched neurons give the grey ramp
    EXPECT_EQ(network.Neurons()[255].Index, 255);
    EXPECT_EQ(network.Neurons()[100].Index, 100);
}

// Neurons by hand, in byte units: blue marks the original position.
NeuQuantNetwork HandMadeNetwork() {
    NeuQuantNetwork network(8);
    const int greens[8] = {50, 10, 50, 10, 200, 10, 0, 255};
    for (int i = 0; i < 8; ++i) {
        // Index carries the neuron's original number through the sort. The distinct blues tell
        // apart neurons that share a green.
        network.SetNeuron(i, {i * 20, greens[i], 100, i});
    }
    network.BuildIndex();
    return network;
}

// Which of several equal greens comes first affects which neuron IndexOf meets first, so a stable
// sort would change results. Neuron 0 (green 50) is swapped to the back when 6 takes the front,
// which puts it behind neuron 2.
TEST(NeuQuantNetwork, BuildIndexSortsByGreenWithTheSelectionSort) {
    const NeuQuantNetwork network = HandMadeNetwork();
    // Selection sort swaps, so the two 50s end up as 2 before 0.
    const int expectedOrder[8] = {6, 1, 3, 5, 2, 0, 4, 7};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(network.Neurons()[static_cast<std::size_t>(i)].Index, expectedOrder[i]) << "position " << i;
    }
    // The sorted greens are 0, 10, 10, 10, 50, 50, 200, 255. A green that is present maps to the
    // middle between its first position and that of the next green; an absent one maps to the
    // first position with a higher green.
    const std::vector<std::int32_t>& index = network.GreenIndex();
    EXPECT_EQ(index[0], 0);
    EXPECT_EQ(index[1], 1);
    EXPECT_EQ(index[9], 1);
    EXPECT_EQ(index[10], 2);  // (1 + 4) / 2
    EXPECT_EQ(index[11], 4);
    EXPECT_EQ(index[49], 4);
    EXPECT_EQ(index[50], 5);  // (4 + 6) / 2
    EXPECT_EQ(index[51], 6);
    EXPECT_EQ(index[199], 6);
    EXPECT_EQ(index[200], 6);  // (6 + 7) / 2
    EXPECT_EQ(index[201], 7);
    EXPECT_EQ(index[255], 7);  // (7 + 7) / 2
}

TEST(NeuQuantNetwork, IndexOfWalksOutwardAndKeepsTheFirstOfEqualDistances) {
    const NeuQuantNetwork network = HandMadeNetwork();
    // Original neurons 1, 3 and 5 share green 10 (sorted positions 1 to 3); give
    // them one colour, at distance 1 from the query. The walk starts at
    // position 2, so neuron 3 is met first and keeps the distance.
    NeuQuantNetwork tied = network;
    // The first argument is the sorted position, the last field the original number. The greens
    // stay as they were, so the index built earlier still fits.
    tied.SetNeuron(1, {40, 10, 100, 1});
    tied.SetNeuron(2, {40, 10, 100, 3});
    tied.SetNeuron(3, {40, 10, 100, 5});
    EXPECT_EQ(tied.IndexOf(41, 10, 100), 3);

    // Everywhere the walk finds a nearest neuron (city-block distance).
    for (int b = 0; b < 256; b += 15) {
        for (int g = 0; g < 256; g += 5) {
            for (int r = 0; r < 256; r += 51) {
                // A full search gives the reference distance. Comparing distances rather than
                // numbers leaves ties open, since the tie rule is checked above.
                int best = 1 << 30;
                for (const Neuron& n : network.Neurons()) {
                    best = std::min(best, std::abs(n.Blue - b) + std::abs(n.Green - g) + std::abs(n.Red - r));
                }
                const int found = network.IndexOf(static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(g),
                                                  static_cast<std::uint8_t>(r));
                ASSERT_GE(found, 0);
                // IndexOf returns the original number, not a sorted position, so the neuron has to
                // be looked up by its Index.
                const Neuron& n = *std::find_if(network.Neurons().begin(), network.Neurons().end(),
                                                [&](const Neuron& m) { return m.Index == found; });
                ASSERT_EQ(std::abs(n.Blue - b) + std::abs(n.Green - g) + std::abs(n.Red - r), best)
                    << b << "," << g << "," << r;
            }
        }
    }
}

}  // namespace
}  // namespace quoralt
