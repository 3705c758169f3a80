#pragma once

// What the free-space header tells the settings tab: a tap anywhere on it. Called on
// the main thread from the tap; the header holds its delegate weakly.

class ZKToolsMemoryEsmoView;

class ZKToolsMemoryEsmoViewDelegate {
public:
    virtual ~ZKToolsMemoryEsmoViewDelegate() = default;
    virtual void toolsMemoryViewFreeUpLabelTapped(ZKToolsMemoryEsmoView& view) = 0;
};
