#pragma once

// The compress screen, as the advanced parameter page's delegate: recompute every
// model and reload the list. Optional. Main thread.

class ZKExpertParameterEsrtViewControllerDelegate {
public:
    virtual ~ZKExpertParameterEsrtViewControllerDelegate() = default;
    virtual void expertParameterViewControllerNeedRefreshPreviewTableView() { }
};
