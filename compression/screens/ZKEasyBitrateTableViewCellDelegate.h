#pragma once

// Told after the quality row's segment changed, once the factory holds the new
// index. Main thread.

class ZKEasyBitrateTableViewCellDelegate {
public:
    virtual ~ZKEasyBitrateTableViewCellDelegate() = default;
    virtual void easyBitrateTableViewCellBitRateValueChanged() = 0;
};
