#pragma once

// The trim screen's timeline: a video shown as a scrolling, zoomable thumbnail strip
// under a fixed play-head, with a band above that names the trim start, length and
// end. The screen drives it through these messages and hears back through its
// ZKTimelinePlayStatusTrrmmReceiver (held weakly). Main thread only; made with
// create(), never from an archive.

#include "timeline/VideoTimelineCore.h"
#include "timeline/ZKTimelinePlayStatusTrrmmReceiver.h"

#include "platform/ui/Label.h"

#include <memory>
#include <string>

class ZKTimelineTrrmmView;

class ZKVideoTimelineTrrmmView final : public VideoTimelineCore {
public:
    static std::shared_ptr<ZKVideoTimelineTrrmmView> create(const tov::Rect& frame = {});
    std::string className() const override { return "ZKVideoTimelineTrrmmView"; }

    std::weak_ptr<ZKTimelinePlayStatusTrrmmReceiver> playStatusReceiver;
    ZKTimelineTrrmmView& container() const;
    const std::shared_ptr<tov::View>& topView() const { return m_topView; }
    const std::shared_ptr<tov::Label>& exportLabel() const { return m_exportLabel; }
    const std::shared_ptr<tov::Label>& leftLabel() const { return m_leftLabel; }
    const std::shared_ptr<tov::Label>& middleLabel() const { return m_middleLabel; }
    const std::shared_ptr<tov::Label>& rightLabel() const { return m_rightLabel; }

    // "--:--" below 0, else minutes (no leading zero) and two-digit seconds.
    static std::string formatMinutesSeconds(long seconds);
    void setTrimWithStartEnd(double start, double end);
    // Each refreshes the band labels from the knobs first.
    double currentTrimStart();
    double currentTrimEnd();
    void updateTrimLabels(double start, double end);

    void sendVideoTimelineStopped() override;
    void sendVideoTimelineMoved() override;
    void sendVideoTimelineTrimChanged() override;
    bool hasPlayStatusReceiver() const override { return !playStatusReceiver.expired(); }
    void layoutLabelBand() override;

private:
    friend class tov::View;
    ZKVideoTimelineTrrmmView();

    const std::shared_ptr<tov::View> m_topView;
    const std::shared_ptr<tov::Label> m_exportLabel;
    const std::shared_ptr<tov::Label> m_leftLabel;
    const std::shared_ptr<tov::Label> m_middleLabel;
    const std::shared_ptr<tov::Label> m_rightLabel;
};
