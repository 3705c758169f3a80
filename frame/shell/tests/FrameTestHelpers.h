#pragma once

// Helpers of the frame's tests: device settings for one test, a colour comparison for
// screenshots, and a presenter that records what the service stand-ins ask to show and
// answers by button title.

#include "platform/foundation/DeviceSettings.h"
#include "platform/graphics/Color.h"
#include "platform/services/PromptPresenter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace frametest {

// Whether two colours match within two percent per channel (alpha ignored).
inline bool near(const tov::Color& a, const tov::Color& b)
{
    double ar, ag, ab, aa, br, bg, bb, ba;
    a.getRed(&ar, &ag, &ab, &aa);
    b.getRed(&br, &bg, &bb, &ba);
    return std::abs(ar - br) < 0.02 && std::abs(ag - bg) < 0.02 && std::abs(ab - bb) < 0.02;
}

inline void setDeviceSettings(const std::map<std::string, std::string>& values)
{
    auto settings = tov::DeviceSettings::load("/nonexistent/device.json", {}, values);
    ASSERT_FALSE(settings.isError()) << settings.error().toString();
    tov::DeviceSettings::setCurrent(settings.releaseValue());
}

class RecordingPresenter : public tov::PromptPresenter {
public:
    struct Shown {
        tov::PromptRequest request;
        std::shared_ptr<tov::ViewController> from;
        Answer answer;
        bool open { true };
    };

    tov::ErrorOr<void> present(const tov::PromptRequest& request, std::shared_ptr<tov::ViewController> from, Answer answer) override
    {
        shown.push_back({ request, std::move(from), std::move(answer) });
        return {};
    }
    void dismiss(const tov::PromptRequest& request) override
    {
        for (auto& entry : shown) {
            if (entry.open && entry.request.service == request.service) {
                entry.open = false;
                return;
            }
        }
    }

    size_t countFor(const std::string& service) const
    {
        size_t count = 0;
        for (const auto& entry : shown)
            count += entry.request.service == service;
        return count;
    }
    // Answers the oldest open request of the service with the button titled title.
    void choose(const std::string& service, const std::string& title)
    {
        for (auto& entry : shown) {
            if (!entry.open || entry.request.service != service)
                continue;
            for (size_t b = 0; b < entry.request.buttons.size(); ++b) {
                if (entry.request.buttons[b].title == title) {
                    entry.open = false;
                    auto answer = entry.answer;
                    answer(b);
                    return;
                }
            }
        }
        ADD_FAILURE() << "no open \"" << service << "\" request with a button \"" << title << "\"";
    }

    std::vector<Shown> shown;
};

}
