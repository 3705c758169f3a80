#include "ads/ZKAdsEnvironment.h"

#include "platform/foundation/MainThread.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Screen.h"

#include <mutex>
#include <random>

namespace {

// Ads off, offline, no screens: what the ad layer sees before the hub exists.
class EmptyEnvironment final : public ZKAdsEnvironment {
public:
    EmptyEnvironment() { m_configuration.adsEnabled = false; }
    ZKAdsConfiguration& adsConfiguration() override { return m_configuration; }
    bool isInternetConnected() const override { return false; }
    std::shared_ptr<tov::ViewController> topMostController() const override { return nullptr; }
    std::shared_ptr<tov::ViewController> topMostFullScreenViewController() const override { return nullptr; }
    int64_t currentStatusBarOrientation() const override { return 0; }

private:
    ZKAdsConfiguration m_configuration;
};

// The hub installs itself when it is made, and it may be made on any thread (its
// shareInstance is), so the slot is read and written under a lock: a weak pointer
// copied while another thread assigns it can pair one object with another's counts.
std::mutex s_installedMutex;
std::weak_ptr<ZKAdsEnvironment> s_installed;

std::function<uint32_t()>& randomSource()
{
    static std::function<uint32_t()> source;
    return source;
}

}

void ZKAdsEnvironment::setCurrent(std::weak_ptr<ZKAdsEnvironment> environment)
{
    std::lock_guard lock(s_installedMutex);
    s_installed.swap(environment);
}

std::shared_ptr<ZKAdsEnvironment> ZKAdsEnvironment::current()
{
    std::shared_ptr<ZKAdsEnvironment> environment;
    {
        std::lock_guard lock(s_installedMutex);
        environment = s_installed.lock();
    }
    if (environment)
        return environment;
    // One for the process, so that references into it stay valid; it keeps ads off
    // whatever a caller writes into it.
    static auto empty = std::make_shared<EmptyEnvironment>();
    empty->adsConfiguration().adsEnabled = false;
    return empty;
}

double ZKAdsEnvironment::now()
{
    TOV_ASSERT_MAIN_THREAD("ZKAdsEnvironment::now");
    return tov::RunLoop::main().now();
}

uint32_t ZKAdsEnvironment::random()
{
    TOV_ASSERT_MAIN_THREAD("ZKAdsEnvironment::random");
    if (auto& source = randomSource())
        return source();
    static std::mt19937 generator { std::random_device {}() };
    return static_cast<uint32_t>(generator());
}

void ZKAdsEnvironment::setRandomSource(std::function<uint32_t()> source)
{
    TOV_ASSERT_MAIN_THREAD("ZKAdsEnvironment::setRandomSource");
    randomSource() = std::move(source);
}

std::string ZKAdsEnvironment::chooseIdentifier(const std::string& single, const std::vector<std::string>& list)
{
    TOV_ASSERT_MAIN_THREAD("ZKAdsEnvironment::chooseIdentifier");
    if (list.empty())
        return single;
    return list[random() % list.size()];
}

bool ZKAdsEnvironment::isTablet()
{
    return tov::Screen::main().traits().idiom == tov::UserInterfaceIdiom::Pad;
}

bool ZKAdsEnvironment::isScreenWiderThanTall()
{
    const auto size = tov::Screen::main().bounds().size;
    // The main screen keeps its portrait bounds; a turned scene makes it wide.
    return size.width > size.height || isLandscapeOrientation(current()->currentStatusBarOrientation());
}
