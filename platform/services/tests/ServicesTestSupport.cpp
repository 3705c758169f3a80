/*
 * Gives the services tests their device settings and a presenter that shows nothing. Requests are
 * kept in order of arrival, and each one stays open until it is answered or dismissed.
 */
#include "ServicesTestSupport.h"

#include "platform/foundation/DeviceSettings.h"

#include <gtest/gtest.h>

namespace tov::test {

void setDeviceSettings(const std::map<std::string, std::string>& values)
{
    // The path names no file, so the settings come from the values passed in.
    auto settings = DeviceSettings::load("/nonexistent/device.json", {}, values);
    ASSERT_FALSE(settings.isError()) << settings.error().toString();
    DeviceSettings::setCurrent(settings.releaseValue());
}

ErrorOr<void> RecordingPresenter::present(const PromptRequest& request, std::shared_ptr<ViewController> from, Answer answer)
{
    // A refused request is not recorded, and its answer callback is dropped uncalled.
    if (!failure.empty())
        return Error::make("RecordingPresenter", 1, failure);
    shown.push_back({ request, std::move(from), std::move(answer) });
    return {};
}

void RecordingPresenter::dismiss(const PromptRequest& request)
{
    // Closes the oldest open request of the same service, one per call, without calling its
    // answer.
    for (auto& entry : shown) {
        if (!entry.answered && !entry.dismissed && entry.request.service == request.service) {
            entry.dismissed = true;
            return;
        }
    }
}

void RecordingPresenter::choose(const std::string& title)
{
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].answered || shown[i].dismissed)
            continue;
        const auto& buttons = shown[i].request.buttons;
        for (size_t b = 0; b < buttons.size(); ++b) {
            if (buttons[b].title == title) {
                // Marked before the answer runs, so a nested choose() or openCount() no longer
                // sees this request as open.
                shown[i].answered = true;
                // The answer may present again, which may move the vector.
                auto answer = shown[i].answer;
                answer(b);
                return;
            }
        }
        ADD_FAILURE() << "the open request \"" << shown[i].request.title << "\" has no button \"" << title << "\"";
        return;
    }
    ADD_FAILURE() << "no open request to answer with \"" << title << "\"";
}

size_t RecordingPresenter::openCount() const
{
    size_t count = 0;
    for (const auto& entry : shown)
        count += !entry.answered && !entry.dismissed;
    return count;
}

} // namespace tov::test
