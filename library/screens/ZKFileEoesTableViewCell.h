#pragma once

// One row of the library list: the item's thumbnail or type icon, name, size (or entry
// count), relative date, a media box with duration and pixel size, and the last
// playback position as a thin bar. The row observes its item's five background-filled
// properties and redraws the part that changed, so a thumbnail or a duration that
// arrives later shows without a reload of the list. Laid out in code, with a larger
// tablet layout. Main thread only; the table holds the row, the row holds its item and
// observes it (weakly) until it is handed another item or none.

#include "platform/ui/TableViewCell.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace tov {
class ImageView;
class Label;
class ProgressView;
class ActivityIndicatorView;
}

class ZKFileEoesModel;

class ZKFileEoesTableViewCell : public tov::TableViewCell {
public:
    static std::shared_ptr<ZKFileEoesTableViewCell> create(const std::string& reuseIdentifier, bool tabletLayout);
    std::string className() const override { return "ZKFileEoesTableViewCell"; }

    void prepareForReuse() override;
    void setSelected(bool selected, bool animated = false) override;
    void layoutSubviews() override;

    const std::shared_ptr<ZKFileEoesModel>& fileModel() const { return m_fileModel; }
    // A different item (or none) ends the observation of the current one (its didHide),
    // then the new one is observed (its willDisplay); the row is refreshed in any case.
    void setFileModel(const std::shared_ptr<ZKFileEoesModel>& fileModel);

    // A key path of the item, or none for everything.
    void updatedDisplayedInformationForKeyPath(const std::optional<std::string>& keyPath);
    void configForFileModel();
    bool needShowMeidaInfoView() const;
    static std::string dateDisplayStringForDate(std::chrono::system_clock::time_point date);

    const std::shared_ptr<tov::ImageView>& iconImageView() const { return m_iconImageView; }
    const std::shared_ptr<tov::Label>& filenameLabel() const { return m_filenameLabel; }
    const std::shared_ptr<tov::Label>& filesizeLabel() const { return m_filesizeLabel; }
    const std::shared_ptr<tov::Label>& createTimeLabel() const { return m_createTimeLabel; }
    const std::shared_ptr<tov::View>& mediaInfoView() const { return m_mediaInfoView; }
    const std::shared_ptr<tov::Label>& videoSizeLabel() const { return m_videoSizeLabel; }
    const std::shared_ptr<tov::Label>& timeLengthLabel() const { return m_timeLengthLabel; }
    const std::shared_ptr<tov::ProgressView>& progressView() const { return m_progressView; }
    const std::shared_ptr<tov::ImageView>& selectStateImageView() const { return m_selectStateImageView; }

protected:
    friend class tov::View;
    ZKFileEoesTableViewCell(const std::string& reuseIdentifier, bool tabletLayout);

private:
    void awakeFromNib();
    void addObserver();
    void removeObserver();
    void showIcon();
    void showDuration();
    void showVideoSize();

    const bool m_tabletLayout;
    std::shared_ptr<tov::ImageView> m_iconImageView;
    std::shared_ptr<tov::Label> m_filenameLabel;
    std::shared_ptr<tov::Label> m_filesizeLabel;
    std::shared_ptr<tov::Label> m_createTimeLabel;
    std::shared_ptr<tov::View> m_mediaInfoView;
    std::shared_ptr<tov::Label> m_videoSizeLabel;
    std::shared_ptr<tov::Label> m_timeLengthLabel;
    std::shared_ptr<tov::ProgressView> m_progressView;
    std::shared_ptr<tov::ImageView> m_selectStateImageView;
    std::shared_ptr<tov::ActivityIndicatorView> m_activityIndicatorView;
    std::shared_ptr<ZKFileEoesModel> m_fileModel;
};
