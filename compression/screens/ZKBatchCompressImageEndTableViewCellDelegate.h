#pragma once

// The receiver of the image result row's five taps: the same five as the video
// result row's (preview, share and save the written file; preview the source and
// remove it from Photos), each with the row.

#include "compression/screens/ZKBrimvaleEndEmslTableViewCellDelegate.h"

using ZKBatchCompressImageEndTableViewCellDelegate = ZKBrimvaleEndEmslTableViewCellDelegate;
