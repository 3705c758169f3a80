#pragma once

// One page of the preview: the file of one item, shown by its content (a picture, a
// PDF, text, a player, or the empty preview). load() reads and decodes the file on a
// global queue and builds the content on the main thread; unload() lets the content
// go (pictures, players), and a load still running for it is dropped when it
// arrives. A page that plays media starts it the first time it is the shown page and
// pauses it when it stops being that page.
// Main thread only; the preview controller holds its pages.

#include "platform/services/PreviewContent.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tov {

class ActivityIndicatorView;
class PreviewMediaView;

class PreviewPageView : public View {
public:
    enum class State {
        Unloaded,
        Loading,
        Loaded,
    };

    static std::shared_ptr<PreviewPageView> create(std::string path, const Rect& frame = {});
    ~PreviewPageView() override;
    std::string className() const override { return "PreviewPageView"; }

    const std::string& path() const { return m_path; }
    State state() const { return m_state; }
    // The kind shown, once loaded.
    std::optional<PreviewContent::Kind> contentKind() const { return m_kind; }
    const std::shared_ptr<View>& contentView() const { return m_content; }
    std::shared_ptr<PreviewMediaView> mediaView() const;

    void load();
    void unload();
    // Whether this page is the one on screen (and the preview itself is).
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    // Pauses media; the preview calls it when it goes away.
    void pauseMedia();

    void layoutSubviews() override;

protected:
    friend class View;
    explicit PreviewPageView(std::string path);

private:
    void contentDidLoad(PreviewContent content);
    void startMediaIfShown();

    const std::string m_path;
    State m_state { State::Unloaded };
    // Loads carry the generation they were started in; unload() moves it on.
    uint64_t m_generation { 0 };
    std::optional<PreviewContent::Kind> m_kind;
    std::shared_ptr<View> m_content;
    std::shared_ptr<ActivityIndicatorView> m_spinner;
    bool m_shown { false };
    // Media starts by itself only the first time its page is shown.
    bool m_mediaStarted { false };
};

} // namespace tov
