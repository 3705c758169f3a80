#pragma once

// What the compress screen's two parameter pages share: the parameter set and the
// video list the compress screen hands them, the grouped table of rows told apart by
// title, the trim row (one video only) with the trim screen it opens and the trim it
// takes back, recomputing every model's estimate, and the spatial-audio probe that
// marks the videos whose six-channel sound is to be kept.
// Main thread only. The compress screen owns the pages (through its paged container);
// their delegates are weak. They are plain screens (no banner): the compress screen
// around them carries it. The probe's and the trim request's answers hop to main
// before they touch a model or a view.

#include "compression/engine/ZKAssetEmslModel.h"
#include "compression/engine/ZKCompressVideoEmslFactory.h"
#include "frame/screen/ZKTrimVideoEserViewControllerDelegate.h"
#include "platform/photos/ImageManager.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ZKParameterEsrtPageViewController : public tov::ViewController,
                                          public tov::TableViewDataSource,
                                          public tov::TableViewDelegate,
                                          public ZKTrimVideoEserViewControllerDelegate {
public:
    using Models = std::vector<std::shared_ptr<ZKAssetEmslModel>>;
    using RequestVideo = std::function<tov::ImageRequestID(const tov::PhotoAsset&, const tov::VideoRequestOptions&,
        tov::ImageManager::VideoResultHandler)>;

    // The user's choice to keep six-channel sound (default NO).
    static constexpr const char* kPreserveSpatialAudioKey = "Key_Preserve_Spatial_Audio";
    // The probe waits this long after the page loads, so that it does not compete
    // with the list's first thumbnails.
    static constexpr double kSpatialAudioProbeDelay = 0.25;

    // A trim as the models keep it: the start in single precision, a length of 0 for none.
    struct Trim {
        float begin { 0 };
        double length { 0 };
        bool operator==(const Trim&) const = default;
    };
    // The trim for a range the trim screen reports on a video of duration seconds: none
    // unless 0 <= start < stop <= duration, where a stop up to kTrimEndTolerance past the
    // duration counts as the end (the trim screen measures the file, the model the
    // library: they may differ by a frame); a length that would run past the duration
    // from the stored start is shortened to end there.
    static Trim trimForRange(double start, double stop, double duration);
    static constexpr double kTrimEndTolerance = 0.1;

    const std::shared_ptr<ZKCompressVideoEmslFactory>& factory() const { return m_factory; }
    void setFactory(std::shared_ptr<ZKCompressVideoEmslFactory> factory) { m_factory = std::move(factory); }
    const Models& videoAssetModels() const { return m_videoAssetModels; }
    void setVideoAssetModels(Models models) { m_videoAssetModels = std::move(models); }
    const std::vector<std::string>& parameterSectionItems() const { return m_parameterSectionItems; }
    const std::shared_ptr<tov::TableView>& tableView() const { return m_tableView; }

    // Rebuilds the rows and reloads the table (also after the compress screen removed a video).
    void reloadTableViewData();
    // The trim row's text: the first model's trim length, else its whole duration, in
    // minutes and seconds.
    std::string trimRowDetailText() const;
    // Opens the trim screen for the only video (through the router).
    void onShowTrimVideoViewController();
    void trimVideoViewControllerDoneButtonTouched(ZKTrimRangeScreen& trimScreen) override;

    // How the page asks the library for playable videos (tests count or fake it).
    RequestVideo requestVideo;

    void viewDidLoad() override;
    void traitCollectionDidChange(const tov::TraitCollection& previous) override;

    // The page's rows show the trim row for a single video only.
    static bool showsTrimRow(size_t videoCount) { return videoCount == 1; }
    // What the page's one section takes for a list of videoCount videos: its header,
    // its rows and its footer. Known before the view loads, so that the compress
    // screen can give the page the room for all of its rows.
    virtual double rowsHeightForVideoCount(size_t videoCount) const = 0;

    int64_t tableViewNumberOfRowsInSection(tov::TableView&, int64_t) override;
    std::optional<double> tableViewHeightForHeaderInSection(tov::TableView&, int64_t) override { return kSectionHeaderHeight; }
    std::optional<double> tableViewHeightForFooterInSection(tov::TableView&, int64_t) override { return kSectionFooterHeight; }
    std::shared_ptr<tov::View> tableViewViewForHeaderInSection(tov::TableView&, int64_t) override;
    std::shared_ptr<tov::View> tableViewViewForFooterInSection(tov::TableView&, int64_t) override;

protected:
    ZKParameterEsrtPageViewController();

    // A clear gap over the rows, and next to no footer under them.
    static constexpr double kSectionHeaderHeight = 10;
    static constexpr double kSectionFooterHeight = 0.1;

    // The page's rows, in order.
    virtual void setupParameterSectionItems() = 0;
    // Asks the compress screen to recompute and redraw its list.
    virtual void tellDelegateToRefresh() = 0;
    virtual void registerRows(tov::TableView&) { }
    // A style change reached the page.
    virtual void styleDidChange(tov::UserInterfaceStyle) { }

    std::vector<std::string>& mutableParameterSectionItems() { return m_parameterSectionItems; }
    // Every model's estimate from the current parameters.
    void recomputeAllModels();
    // The reused value-1 row with the pages' title and detail fonts.
    std::shared_ptr<tov::TableViewCell> valueRow(tov::TableView& table, const std::string& title, const std::string& detail);
    static std::string appText(const std::string& english);

private:
    void startSpatialAudioProbe();
    void openTrimScreen(const std::shared_ptr<tov::Asset>& video, const std::string& sourceFileName,
        const std::shared_ptr<const tov::PhotoAsset>& asset);

    // Main thread only.
    std::shared_ptr<ZKCompressVideoEmslFactory> m_factory;
    Models m_videoAssetModels;
    std::vector<std::string> m_parameterSectionItems;
    std::shared_ptr<tov::TableView> m_tableView;
};
