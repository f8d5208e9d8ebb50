// SPDX-License-Identifier: GPL-3.0-or-later
#include "BeaconPipeline.h"

BeaconPipeline::BeaconPipeline(double sampleRateHz) : rateHz(sampleRateHz) {}

BeaconPipeline::~BeaconPipeline() = default;

void BeaconPipeline::push(std::span<const float> monoSamples)
{
    samplesPushed += std::int64_t(monoSamples.size());
}

void BeaconPipeline::finish() {}

BeaconDecoder::Status BeaconPipeline::status() const
{
    return {};
}

void BeaconPipeline::pinTone(std::optional<double>) {}
