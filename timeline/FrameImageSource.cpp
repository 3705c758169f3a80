#include "timeline/FrameImageSource.h"

#include "platform/media/AssetImageGenerator.h"

namespace {

class GeneratorSource final : public FrameImageSource {
public:
    GeneratorSource(const std::shared_ptr<tov::Asset>& asset, const Settings& settings)
        : m_generator(tov::AssetImageGenerator::create(asset))
    {
        m_generator->appliesPreferredTrackTransform = true;
        m_generator->maximumSize = settings.maximumSize;
        m_generator->requestedTimeToleranceBefore = settings.tolerance;
        m_generator->requestedTimeToleranceAfter = settings.tolerance;
    }

    void generate(std::vector<tov::MediaTime> times, Answer answer) override
    {
        m_generator->generateCGImagesAsynchronouslyForTimes(std::move(times),
            [answer = std::move(answer)](tov::MediaTime requested, std::shared_ptr<tov::Image> image, tov::MediaTime,
                tov::AssetImageGeneratorResult result, std::optional<tov::Error>) {
                answer(requested, result == tov::AssetImageGeneratorResult::Succeeded ? std::move(image) : nullptr);
            });
    }

    void cancel() override { m_generator->cancelAllCGImageGeneration(); }

private:
    std::shared_ptr<tov::AssetImageGenerator> m_generator;
};

}

std::shared_ptr<FrameImageSource> FrameImageSource::makeGenerator(const std::shared_ptr<tov::Asset>& asset, const Settings& settings)
{
    return std::make_shared<GeneratorSource>(asset, settings);
}
