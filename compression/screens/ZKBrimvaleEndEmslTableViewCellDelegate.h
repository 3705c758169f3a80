#pragma once

// The receiver of the video result row's five taps, each with the row: play, share
// and save the written file; play the source and remove it from Photos. The
// receiver reads the row's assetModel (and afterSaveButton, to anchor a share sheet).
// Main thread.

class ZKBrimvaleEndEmslTableViewCell;

class ZKBrimvaleEndEmslTableViewCellDelegate {
public:
    virtual ~ZKBrimvaleEndEmslTableViewCellDelegate() = default;
    virtual void onAfterPreviewButtonTouchedWithCell(ZKBrimvaleEndEmslTableViewCell& cell) = 0;
    virtual void onAfterShareButtonTouchedWithCell(ZKBrimvaleEndEmslTableViewCell& cell) = 0;
    virtual void onAfterSaveButtonTouchedWithCell(ZKBrimvaleEndEmslTableViewCell& cell) = 0;
    virtual void onBeforePreviewButtonTouchedWithCell(ZKBrimvaleEndEmslTableViewCell& cell) = 0;
    virtual void onBeforeDeleteButtonTouchedWithCell(ZKBrimvaleEndEmslTableViewCell& cell) = 0;
};
