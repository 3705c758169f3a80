/*
 * Carries a parameter page from a tapped row to its sheet and back. openSheetForTitle matches the
 * title to a setting, has makeSheet build the sheet over the shared parameter objects, and
 * presents it. The resolution or frame rate in force is copied out at that moment, because the
 * sheet shares the parameter that its choice goes into. When a result comes back, applySheetResult
 * compares against those copies and reloads the bit-rate recommendation only on a real change.
 */
#include "compression/sheets/ZKParameterSheetsEmsl.h"

#include "compression/engine/ZKCompressVideoBitRateEmslParameter.h"
#include "compression/engine/ZKCompressVideoFrameRateEmslParameter.h"
#include "compression/engine/ZKCompressVideoOutputFormatParameter.h"
#include "compression/engine/ZKCompressVideoResolutionEmslParameter.h"
#include "compression/sheets/ZKOSOutputFormatActionEmslSheet.h"
#include "compression/sheets/ZKOSVideoBitRateActionEmslSheet.h"
#include "compression/sheets/ZKOSVideoCodecSheetViewController.h"
#include "compression/sheets/ZKOSVideoFrameRateActionEmslSheet.h"
#include "compression/sheets/ZKOSVideoResolutionActionEmslSheet.h"

#include "platform/foundation/MainThread.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NotificationFeedbackGenerator.h"

#include <algorithm>

namespace {

constexpr int64_t kCodecH264 = 0;
constexpr int64_t kCodecHEVC = 1;

}

int64_t ZKParameterSheetsEmsl::getSelectedIndexForParameter(const ZKCompressVideoEmslParameter& parameter)
{
    const bool isFrameRate = dynamic_cast<const ZKCompressVideoFrameRateEmslParameter*>(&parameter) != nullptr;
    // An empty custom value is no custom choice at all.
    const bool isCustom = !parameter.customOption.empty() && parameter.selectedOption == parameter.customOption;
    // Tested before the presets, so a typed size that equals one, say "1280*720", marks the
    // Customize row and not the preset's.
    if (isCustom)
        return isFrameRate ? 0 : 1;
    // The frame rate skips this test, so its source value is looked up among the options like any
    // other.
    if (!isFrameRate && parameter.selectedOption == parameter.originalOption)
        return 0;
    const auto& options = parameter.supportOptions;
    const auto found = std::find(options.begin(), options.end(), parameter.selectedOption);
    if (found == options.end())
        return -1;
    // Each flag that is set moves the options down one row: with both the first option is row 2,
    // with Customize alone it is row 1. Of equal options the first one counts.
    return static_cast<int64_t>(found - options.begin()) + int64_t(parameter.isContainOriginalValue) + int64_t(parameter.isContainCustom);
}

std::optional<ZKParameterSheetsEmsl::Setting> ZKParameterSheetsEmsl::settingForTitle(const std::string& title, const Titles& titles)
{
    if (title == titles.outputFormat)
        return Setting::OutputFormat;
    if (title == titles.codec)
        return Setting::Codec;
    if (title == titles.resolution)
        return Setting::Resolution;
    if (title == titles.frameRate)
        return Setting::FrameRate;
    if (title == titles.bitRate)
        return Setting::BitRate;
    return std::nullopt;
}

void ZKParameterSheetsEmsl::openSheetForTitle(tov::ViewController& presenter, const std::string& title, const Titles& titles,
    const ZKCompressVideoEmslFactory& parameters, std::string& previousResolution, std::string& previousFrameRate,
    std::weak_ptr<ZKOSBaseActionSheetEmslDelegate> delegate)
{
    TOV_ASSERT_MAIN_THREAD("ZKParameterSheetsEmsl::openSheetForTitle");
    const auto setting = settingForTitle(title, titles);
    if (!setting)
        return;
    // Starts from the caller's strings because makeSheet fills in at most one of the two. The
    // other is then copied back unchanged, and opening the codec sheet, for example, leaves both
    // as they were.
    Previous previous { previousResolution, previousFrameRate };
    auto sheet = makeSheet(*setting, parameters, previous);
    previousResolution = previous.resolution;
    previousFrameRate = previous.frameRate;
    present(presenter, sheet, title, std::move(delegate));
}

std::shared_ptr<ZKOSBaseActionEmslSheet> ZKParameterSheetsEmsl::makeSheet(Setting setting, const ZKCompressVideoEmslFactory& parameters, Previous& previous)
{
    switch (setting) {
    case Setting::OutputFormat: {
        auto format = ZKOSOutputFormatActionEmslSheet::create();
        format->setSelectedIndex(getSelectedIndexForParameter(*parameters.formatParameter));
        format->setFormatParameter(parameters.formatParameter);
        return format;
    }
    case Setting::Codec: {
        auto codec = ZKOSVideoCodecSheetViewController::create();
        // The codec number serves directly as the row, 0 for H.264 and 1 for HEVC. This sheet gets
        // no parameter object, so its choice comes back as the action in applySheetResult.
        codec->setSelectedIndex(parameters.videoCodecType);
        return codec;
    }
    case Setting::Resolution: {
        auto resolution = ZKOSVideoResolutionActionEmslSheet::create();
        // The index goes in before the parameter because setResolutionParameter reloads the table,
        // and the row to mark should be known by then.
        resolution->setSelectedIndex(getSelectedIndexForParameter(*parameters.resolutionParameter));
        resolution->setResolutionParameter(parameters.resolutionParameter);
        // A copy of the string, not a reference: the sheet's OK overwrites selectedOption in this
        // same object, and the old value would be lost for the later comparison.
        previous.resolution = parameters.resolutionParameter->selectedOption;
        return resolution;
    }
    case Setting::FrameRate: {
        auto frameRate = ZKOSVideoFrameRateActionEmslSheet::create();
        frameRate->setSelectedIndex(getSelectedIndexForParameter(*parameters.frameRateParameter));
        frameRate->setFrameRateParameter(parameters.frameRateParameter);
        frameRate->setExpertMode(true);
        previous.frameRate = parameters.frameRateParameter->selectedOption;
        return frameRate;
    }
    case Setting::BitRate: {
        auto bitRate = ZKOSVideoBitRateActionEmslSheet::create();
        bitRate->setSelectedIndex(getSelectedIndexForParameter(*parameters.bitRateParameter));
        bitRate->setBitRateParameter(parameters.bitRateParameter);
        return bitRate;
    }
    }
    // Reached only with a value outside the enum; present ignores a null sheet.
    return nullptr;
}

void ZKParameterSheetsEmsl::present(tov::ViewController& presenter, const std::shared_ptr<ZKOSBaseActionEmslSheet>& sheet, const std::string& title,
    std::weak_ptr<ZKOSBaseActionSheetEmslDelegate> delegate)
{
    TOV_ASSERT_MAIN_THREAD("ZKParameterSheetsEmsl::present");
    // Returns before the haptic, so nothing is felt when no sheet opens.
    if (!sheet)
        return;
    auto haptic = tov::NotificationFeedbackGenerator::create();
    haptic->prepare();
    haptic->notificationOccurred(tov::NotificationFeedbackType::Success);
    sheet->setTitleText(title);
    sheet->setDelegate(std::move(delegate));
    auto navigation = tov::NavigationController::create(sheet);
    navigation->modalPresentationStyle = tov::ModalPresentationStyle::Custom;
    presenter.presentViewController(navigation, true);
}

void ZKParameterSheetsEmsl::reloadBitRateRecommendation(ZKCompressVideoEmslFactory& parameters)
{
    TOV_ASSERT_MAIN_THREAD("ZKParameterSheetsEmsl::reloadBitRateRecommendation");
    auto& bitRate = *parameters.bitRateParameter;
    // Drops the value worked out for the earlier choices, so it cannot linger if the load sets
    // none. The load starts from the source's own bit rate, not the one chosen.
    bitRate.recommendedValue.reset();
    bitRate.loadCommonRecommandValuesWithVideoResolutionFrameRate(bitRate.originalOption, parameters.resolutionParameter->selectedOption,
        parameters.frameRateParameter->selectedOption);
}

void ZKParameterSheetsEmsl::applySheetResult(ZKCompressVideoEmslFactory& parameters, int64_t action, ZKOSBaseActionEmslSheet& sheet, const Previous& previous)
{
    TOV_ASSERT_MAIN_THREAD("ZKParameterSheetsEmsl::applySheetResult");
    // The sheet's class decides what its result means. Output format and bit-rate sheets match no
    // branch and change nothing here.
    if (dynamic_cast<ZKOSVideoCodecSheetViewController*>(&sheet)) {
        // Any action other than 0 or 1, such as -1, leaves the codec alone, and so does choosing
        // the current codec again.
        if (action != parameters.videoCodecType && (action == kCodecH264 || action == kCodecHEVC)) {
            parameters.videoCodecType = action;
            // HEVC brings its own recommendation; H.264 goes back to the built-in table.
            if (action == kCodecHEVC)
                parameters.bitRateParameter->customRecommendedBitrate = &ZKCompressVideoBitRateEmslParameter::hevcRecommendedBitrate;
            else
                parameters.bitRateParameter->customRecommendedBitrate = nullptr;
            // Comes after the switch of customRecommendedBitrate, so that the load finds the new
            // codec's setting in place.
            reloadBitRateRecommendation(parameters);
        }
    } else if (dynamic_cast<ZKOSVideoResolutionActionEmslSheet*>(&sheet)) {
        // The action is not looked at, since the choice is already in the parameter. Pressing OK
        // on an unchanged "1920*1080" therefore keeps the present recommendation.
        if (parameters.resolutionParameter->selectedOption != previous.resolution)
            reloadBitRateRecommendation(parameters);
    } else if (dynamic_cast<ZKOSVideoFrameRateActionEmslSheet*>(&sheet)) {
        if (parameters.frameRateParameter->selectedOption != previous.frameRate)
            reloadBitRateRecommendation(parameters);
    }
}
