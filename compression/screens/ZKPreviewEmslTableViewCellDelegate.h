#pragma once

// The receiver of the compress list row's two taps, each with the row: play the
// source, and play a short compressed preview. Both optional. Main thread.

class ZKPreviewEmslTableViewCell;

class ZKPreviewEmslTableViewCellDelegate {
public:
    virtual ~ZKPreviewEmslTableViewCellDelegate() = default;
    virtual void compressVideoTableViewCellBrimvaleBeforePreviewTouched(ZKPreviewEmslTableViewCell&) { }
    virtual void compressVideoTableViewCellBrimvaleAfterPreviewTouched(ZKPreviewEmslTableViewCell&) { }
};
