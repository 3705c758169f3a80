#pragma once

// The encoder-setting sheets as a parameter page opens and answers them: the row a
// sheet marks for a parameter, the sheet for each setting (remembering the resolution
// and frame rate chosen before it opened), its presentation (a success haptic, then
// the sheet as the root of a navigation controller with its own bottom-sheet
// transition), and what a sheet's OK changes in the parameter set: the codec, and the
// bit-rate recommendation whenever the codec, resolution or frame rate changed. The
// advanced compress page and the speed screen share it. Main thread only.

#include "compression/engine/ZKCompressVideoEmslFactory.h"
#include "compression/engine/ZKCompressVideoEmslParameter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tov {
class ViewController;
}
class ZKOSBaseActionEmslSheet;
class ZKOSBaseActionSheetEmslDelegate;

class ZKParameterSheetsEmsl {
public:
    enum class Setting {
        OutputFormat,
        Codec,
        Resolution,
        FrameRate,
        BitRate,
    };
    // The choices a parameter's sheet was opened with.
    struct Previous {
        std::string resolution;
        std::string frameRate;
    };
    // The page's row titles of the settings.
    struct Titles {
        std::string outputFormat;
        std::string codec;
        std::string resolution;
        std::string frameRate;
        std::string bitRate;
    };

    // The setting a row stands for, none for any other row.
    static std::optional<Setting> settingForTitle(const std::string& title, const Titles& titles);
    // The sheet of the row titled title (makeSheet, then present), recording the choices
    // it opens with; nothing for a row that is no setting.
    static void openSheetForTitle(tov::ViewController& presenter, const std::string& title, const Titles& titles,
        const ZKCompressVideoEmslFactory& parameters, std::string& previousResolution, std::string& previousFrameRate,
        std::weak_ptr<ZKOSBaseActionSheetEmslDelegate> delegate);

    // The sheets list Original first, Customize next, then the options: the custom
    // value's row (for the frame rate, whose sheet has no Original row, 0) wins over the
    // Original row for the source's value; -1 (nothing marked) when the selected option
    // is none of these.
    static int64_t getSelectedIndexForParameter(const ZKCompressVideoEmslParameter& parameter);

    // The setting's sheet over the parameter set, its row marked; records the choice it
    // opens with into previous.
    static std::shared_ptr<ZKOSBaseActionEmslSheet> makeSheet(Setting setting, const ZKCompressVideoEmslFactory& parameters, Previous& previous);
    static void present(tov::ViewController& presenter, const std::shared_ptr<ZKOSBaseActionEmslSheet>& sheet, const std::string& title,
        std::weak_ptr<ZKOSBaseActionSheetEmslDelegate> delegate);

    // What the sheet's OK changes in the parameter set (the sheet has stored its choice).
    static void applySheetResult(ZKCompressVideoEmslFactory& parameters, int64_t action, ZKOSBaseActionEmslSheet& sheet, const Previous& previous);
    // The bit-rate options and recommendation anew for the chosen resolution and frame rate.
    static void reloadBitRateRecommendation(ZKCompressVideoEmslFactory& parameters);
};
