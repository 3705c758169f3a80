#pragma once

// The compress screen, as the normal parameter page's delegate: recompute every
// model and reload the list. Optional. Main thread.

class ZKEasyParameterEsrtViewControllerDelegate {
public:
    virtual ~ZKEasyParameterEsrtViewControllerDelegate() = default;
    virtual void easyParameterViewControllerNeedRefreshPreviewTableView() { }
};
