#pragma once

// Help page Two, "Why didn't the storage space increase after deleting the original
// video?": page One's text and pictures under its own title. Main thread only; the
// navigation stack holds it.

#include "settings/shared/ZKQuestionOneEsmoViewController.h"

class ZKQuestionTwoEsmoViewController : public ZKQuestionOneEsmoViewController {
public:
    static std::shared_ptr<ZKQuestionTwoEsmoViewController> create();
    std::string className() const override { return "ZKQuestionTwoEsmoViewController"; }

protected:
    ZKQuestionTwoEsmoViewController() = default;
    std::string pageTitle() const override;
};
