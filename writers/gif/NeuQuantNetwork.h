#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "image/RasterImage.h"

namespace quoralt {

// How many pixels the learning skips between samples: 1 for small images,
// growing with the pixel count up to 30 (a typical capture).
int NeuQuantSamplingFactor(std::int64_t pixelCount);

// Step through the image, in pixels: a prime that does not divide the byte
// count (3 x pixels), so the samples do not line up with rows or colours.
int NeuQuantStep(std::int64_t byteCount);

// The NeuQuant colour quantizer: a Kohonen self-organising map of N neurons
// over the RGB cube. Every value is a signed 32-bit integer with the exact
// rounding of the algorithm, so a given image always gives the same map.
class NeuQuantNetwork {
public:
    struct Neuron {
        std::int32_t Blue = 0;  // x16 while learning, 0..255 after Finish
        std::int32_t Green = 0;
        std::int32_t Red = 0;
        std::int32_t Index = 0;  // colour-map entry, set by Finish
    };

    static constexpr std::int32_t InitialAlpha = 1024;
    static constexpr std::int32_t RadiusDecrease = 30;

    // N = colorCount neurons spread along the grey diagonal.
    explicit NeuQuantNetwork(int colorCount);

    // Trains on a sample of the image's pixels (the whole schedule).
    void Learn(const RasterImage& image);

    // One learning step for a colour scaled by 16: the contest, then the
    // winner and its neighbourhood move towards the colour.
    void LearnSample(std::int32_t blue, std::int32_t green, std::int32_t red);
    // End of a learning cycle: alpha and the radius shrink.
    void ShrinkAfterCycle(std::int32_t alphaDecrement);

    // Finds the winner for a colour scaled by 16 and updates the frequencies and biases.
    int Contest(std::int32_t blue, std::int32_t green, std::int32_t red);

    // Scales the neurons back to bytes and writes them to colorMap in neuron
    // order, 3 bytes each, blue-green-red; colorMap must hold 3 x N bytes.
    void Finish(std::span<std::uint8_t> colorMap);
    // Sorts the neurons by green and builds the green index for IndexOf.
    void BuildIndex();
    // The colour-map index of the nearest neuron (city-block distance).
    int IndexOf(std::uint8_t blue, std::uint8_t green, std::uint8_t red) const;

    // Replaces one neuron; for a network built by hand rather than learnt.
    void SetNeuron(int i, const Neuron& neuron) { neurons_.at(static_cast<std::size_t>(i)) = neuron; }

    int ColorCount() const { return static_cast<int>(neurons_.size()); }
    const std::vector<Neuron>& Neurons() const { return neurons_; }
    std::int32_t Frequency(int i) const { return frequency_[static_cast<std::size_t>(i)]; }
    std::int32_t Bias(int i) const { return bias_[static_cast<std::size_t>(i)]; }
    std::int32_t Alpha() const { return alpha_; }
    std::int32_t Radius() const { return radius_; }
    std::int32_t Rad() const { return rad_; }
    const std::vector<std::int32_t>& RadPower() const { return radPower_; }
    const std::vector<std::int32_t>& GreenIndex() const { return greenIndex_; }

private:
    void ComputeRadPower();
    void MoveNeighbours(int winner, std::int32_t blue, std::int32_t green, std::int32_t red);

    std::vector<Neuron> neurons_;
    std::vector<std::int32_t> frequency_;
    std::vector<std::int32_t> bias_;
    std::vector<std::int32_t> radPower_;
    std::vector<std::int32_t> greenIndex_;
    std::int32_t alpha_ = InitialAlpha;
    std::int32_t radius_ = 0;
    std::int32_t rad_ = 0;
};

}  // namespace quoralt
