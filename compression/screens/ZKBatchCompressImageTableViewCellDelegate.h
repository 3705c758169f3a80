#pragma once

// Told when the user taps the batch image row's thumbnail (to see the source photo).
// Main thread.

class ZKBatchCompressImageTableViewCell;

class ZKBatchCompressImageTableViewCellDelegate {
public:
    virtual ~ZKBatchCompressImageTableViewCellDelegate() = default;
    virtual void batchCompressImageTableViewCellBeforePreviewTouched(ZKBatchCompressImageTableViewCell& cell) = 0;
};
