// SPDX-License-Identifier: GPL-3.0-or-later
#include "BeaconDecoder.h"

#include "BeaconPipeline.h"

// Forwards every call to one BeaconPipeline, built at the sample rate given and owned for the
// decoder's lifetime, so the header needs only a declaration of the pipeline.
BeaconDecoder::BeaconDecoder(double sampleRateHz)
    : pipeline(std::make_unique<BeaconPipeline>(sampleRateHz))
{
}

// Defaulted here, where BeaconPipeline is a complete type, because the unique_ptr must see the
// full type to delete it.
BeaconDecoder::~BeaconDecoder() = default;

void BeaconDecoder::setFrameHandler(std::function<void(const HeardFrame&)> handler)
{
    pipeline->setFrameHandler(std::move(handler));
}

void BeaconDecoder::push(std::span<const float> monoSamples)
{
    pipeline->push(monoSamples);
}

void BeaconDecoder::finish()
{
    pipeline->finish();
}

BeaconDecoder::Status BeaconDecoder::status() const
{
    return pipeline->status();
}

void BeaconDecoder::pinTone(std::optional<double> toneHz)
{
    pipeline->pinTone(toneHz);
}

double BeaconDecoder::secondsPushed() const
{
    return pipeline->secondsPushed();
}
